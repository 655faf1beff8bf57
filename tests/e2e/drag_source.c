/* A file manager's part in a drag: a small window at X Y whose one widget drags the URI given
 * (text/uri-list), as a file manager drags a file. Prints "drag-data-get" on standard output
 * when the drop target asks for the data, then "drag-end".
 *
 *   e2e_drag_source URI X Y */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

static const char* the_uri;

static void on_get(GtkWidget* w, GdkDragContext* c, GtkSelectionData* data, guint info, guint t,
                   gpointer user) {
  (void)w, (void)c, (void)info, (void)t, (void)user;
  gchar* uris[] = {(gchar*)the_uri, NULL};
  gtk_selection_data_set_uris(data, uris);
  printf("drag-data-get\n");
  fflush(stdout);
}

static void on_end(GtkWidget* w, GdkDragContext* c, gpointer user) {
  (void)w, (void)c, (void)user;
  printf("drag-end\n");
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: e2e_drag_source URI X Y\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  the_uri = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_move(GTK_WINDOW(window), atoi(argv[2]), atoi(argv[3]));
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("file"));
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry targets[] = {{(gchar*)"text/uri-list", 0, 0}};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_get), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_end), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  printf("ready\n");
  fflush(stdout);
  gtk_main();
  return 0;
}
