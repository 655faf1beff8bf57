// The native menu bar and what its items do.
#include <stdexcept>

#include "app/settings.h"
#include "shell/app_icon.h"
#include "shell/window.h"

namespace shell {

namespace {

using MenuAction = void (*)(Window&);

struct MenuEntry {
  const char* label;  // nullptr: separator
  MenuAction action;
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
};

void add_menu(GtkWidget* bar, GtkAccelGroup* accel, Window& window, const char* title,
              std::initializer_list<MenuEntry> entries) {
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accel);
  for (const MenuEntry& e : entries) {
    if (!e.label) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(e.label);
    if (e.key) gtk_widget_add_accelerator(item, "activate", accel, e.key, e.mods, GTK_ACCEL_VISIBLE);
    g_object_set_data(G_OBJECT(item), "vm-action", reinterpret_cast<gpointer>(e.action));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* it, gpointer w) {
                       auto action =
                           reinterpret_cast<MenuAction>(g_object_get_data(G_OBJECT(it), "vm-action"));
                       action(*static_cast<Window*>(w));
                     }),
                     &window);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  GtkWidget* top = gtk_menu_item_new_with_mnemonic(title);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
}

WebKitWebView* find_view(Window& w) {
  // The view is the last child of the window's box.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(w.gtk_window()));
  GList* children = gtk_container_get_children(GTK_CONTAINER(child));
  WebKitWebView* view = nullptr;
  for (GList* l = children; l; l = l->next) {
    if (WEBKIT_IS_WEB_VIEW(l->data)) view = WEBKIT_WEB_VIEW(l->data);
  }
  g_list_free(children);
  return view;
}

void editing(Window& w, const char* command) {
  if (WebKitWebView* v = find_view(w)) webkit_web_view_execute_editing_command(v, command);
}

}  // namespace

void Window::build_menu() {
  if (!window_) throw std::runtime_error("no window for the menu");
  GtkWidget* bar = gtk_menu_bar_new();
  const auto ctrl = GDK_CONTROL_MASK;
  // Services, Hide, Hide Others and Show All have no equivalent on this desktop.
  add_menu(bar, accel_, *this, "_Vellumark",
           {{"_About Vellumark",
             [](Window& w) {
               gtk_show_about_dialog(w.gtk_window(), "program-name", app::kProductName,
                                     "version", app::kVersion, "comments", app::kProductTagline,
                                     "copyright", app::kCopyright, "website",
                                     app::kProductSiteUrl, "logo", app_icon(), nullptr);
             }},
            {nullptr, nullptr},
            {"_Quit", [](Window&) { gtk_main_quit(); }, GDK_KEY_q, ctrl}});
  add_menu(bar, accel_, *this, "_Edit",
           {{"_Undo", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_UNDO); }},
            {"_Redo", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_REDO); }},
            {nullptr, nullptr},
            {"Cu_t", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_CUT); }},
            {"_Copy", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_COPY); }},
            {"_Paste", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_PASTE); }},
            {"Select _All", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_SELECT_ALL); }}});
  add_menu(bar, accel_, *this, "_Window",
           {{"_Minimize", [](Window& w) { gtk_window_iconify(w.gtk_window()); }, GDK_KEY_m, ctrl},
            {"_Full Screen",
             [](Window& w) {
               GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()));
               const bool full = g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_FULLSCREEN);
               if (full) {
                 gtk_window_unfullscreen(w.gtk_window());
               } else {
                 gtk_window_fullscreen(w.gtk_window());
               }
             },
             GDK_KEY_F11},
            {nullptr, nullptr},
            {"_Close Window", [](Window& w) { gtk_window_close(w.gtk_window()); }, GDK_KEY_w, ctrl}});
  add_menu(bar, accel_, *this, "_Help",
           {{"Contact Support", [](Window& w) { w.on_menu_event("contact_support"); }}});
  gtk_box_pack_start(GTK_BOX(box_), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
}

void Window::on_menu_event(std::string_view id) {
  if (id == "contact_support" && window_) emit("menu-contact-support");
}

}  // namespace shell
