// The native menu bar and what its items do. Document items reach the page as "menu-<action>"
// events; the page enables Undo, Redo, Duplicate to Pages, the selected stamp's size and turn
// items and the save items (window_ops.cc, "menu_state").
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/settings.h"
#include "shell/app_icon.h"
#include "shell/page_reply.h"
#include "shell/window.h"

namespace shell {

namespace {

using MenuAction = void (*)(Window&);

// A key of 0 means no shortcut.
struct Accel {
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
};

// Filled by position, so an entry that needs only a later field writes {} for those before it. The
// actions are lambdas without captures, which is what lets them convert to a plain function
// pointer; they get the window as an argument instead.
struct MenuEntry {
  const char* label;  // nullptr: separator
  MenuAction action;
  Accel accel = {};
  const char* id = nullptr;  // recorded for enabling from the page
  Accel extra = {};          // a second, unlisted shortcut
  Accel shown = {};          // a key the page handles itself: listed, not bound here
};

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kCtrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
constexpr auto kAlt = GDK_MOD1_MASK;

// Builds one drop-down from the entries and hangs it under `title` in the bar. The result is the
// inner menu, not the title item, so that the caller can insert further items. Widgets with an id
// are recorded in `items`, which does not own them: the menu does.
GtkWidget* add_menu(GtkWidget* bar, GtkAccelGroup* accel, Window& window, const char* title,
                    std::initializer_list<MenuEntry> entries,
                    std::map<std::string, GtkWidget*>& items) {
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accel);
  for (const MenuEntry& e : entries) {
    if (!e.label) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(e.label);
    if (e.accel.key) {
      gtk_widget_add_accelerator(item, "activate", accel, e.accel.key, e.accel.mods, GTK_ACCEL_VISIBLE);
    }
    // Flags of 0 leave the key out of the label: Redo lists Ctrl+Shift+Z and also answers to
    // Ctrl+Y.
    if (e.extra.key) {
      gtk_widget_add_accelerator(item, "activate", accel, e.extra.key, e.extra.mods, GtkAccelFlags(0));
    }
    // Only writes the key into the label. Binding it as well could let the accelerator group take
    // Alt+Up and the like from the page.
    if (e.shown.key) {
      if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); label && GTK_IS_ACCEL_LABEL(label)) {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), e.shown.key, e.shown.mods);
      }
    }
    // The entries live only until add_menu returns, so the handler cannot point at `e`; the
    // function pointer itself is stored on the item.
    g_object_set_data(G_OBJECT(item), "vm-action", reinterpret_cast<gpointer>(e.action));
    // The plus sign turns the lambda into a function pointer, which G_CALLBACK can cast. `window`
    // is passed by address and must outlive the item.
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* it, gpointer w) {
                       auto action =
                           reinterpret_cast<MenuAction>(g_object_get_data(G_OBJECT(it), "vm-action"));
                       action(*static_cast<Window*>(w));
                     }),
                     &window);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    if (e.id) items[e.id] = item;
  }
  GtkWidget* top = gtk_menu_item_new_with_mnemonic(title);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  return menu;
}

// Returns a borrowed pointer, or null when the box has no web view among its direct children; if
// there were several, the last would win.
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

// Cut, Copy, Paste and Select All run inside the web view and so act on its focus and selection;
// without a view nothing happens.
void editing(Window& w, const char* command) {
  if (WebKitWebView* v = find_view(w)) webkit_web_view_execute_editing_command(v, command);
}

void on_recent_activated(GtkRecentChooser* chooser, gpointer window) {
  GChars uri{gtk_recent_chooser_get_current_uri(chooser)};
  if (!uri) return;
  // Null for a URI that is not a local file. Otherwise escapes are decoded, so a URI ending in
  // "a%20b.pdf" gives a path ending in "a b.pdf".
  GChars path{g_filename_from_uri(uri.get(), nullptr, nullptr)};
  if (!path) return;
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["path"] = path.get();
  static_cast<Window*>(window)->emit("menu-open-recent", json_text(payload));
}

// "Open Recent": the desktop's recently used PDF files, newest first.
GtkWidget* recent_menu_item(Window& window) {
  GtkWidget* recent = gtk_recent_chooser_menu_new_for_manager(gtk_recent_manager_get_default());
  GtkRecentChooser* chooser = GTK_RECENT_CHOOSER(recent);
  GtkRecentFilter* filter = gtk_recent_filter_new();
  // One matching rule is enough, so a file recorded under another type still appears through its
  // name. Patterns are case-sensitive, hence both spellings.
  gtk_recent_filter_add_mime_type(filter, "application/pdf");
  gtk_recent_filter_add_pattern(filter, "*.pdf");
  gtk_recent_filter_add_pattern(filter, "*.PDF");
  gtk_recent_chooser_add_filter(chooser, filter);  // the chooser takes the floating reference
  // on_recent_activated can only use entries with a local path.
  gtk_recent_chooser_set_local_only(chooser, TRUE);
  gtk_recent_chooser_set_show_not_found(chooser, FALSE);
  gtk_recent_chooser_set_sort_type(chooser, GTK_RECENT_SORT_MRU);
  gtk_recent_chooser_set_limit(chooser, 10);
  g_signal_connect(recent, "item-activated", G_CALLBACK(on_recent_activated), &window);
  GtkWidget* item = gtk_menu_item_new_with_mnemonic("Open _Recent");
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), recent);
  return item;
}

}  // namespace

void Window::build_menu() {
  if (!window_) throw std::runtime_error("no window for the menu");
  GtkWidget* bar = gtk_menu_bar_new();
  GtkWidget* file = add_menu(
      bar, accel_, *this, "_File",
      {{"_Open…", [](Window& w) { w.emit("menu-open"); }, {GDK_KEY_o, kCtrl}, "open"},
       {nullptr, nullptr},
       {"_Save", [](Window& w) { w.emit("menu-save"); }, {GDK_KEY_s, kCtrl}, "save"},
       {"Save _As…", [](Window& w) { w.emit("menu-save-as"); }, {GDK_KEY_s, kCtrlShift}, "save-as"},
       {"_Flatten & Save…", [](Window& w) { w.emit("menu-flatten"); }, {}, "flatten"},
       {"Stamp O_ther Files…", [](Window& w) { w.emit("menu-stamp-other-files"); }, {}, "stamp-others"},
       {nullptr, nullptr},
       {"_Close", [](Window& w) { w.request_close(); }, {GDK_KEY_w, kCtrl}, "close"},
       {"_Quit", [](Window& w) { w.request_close(); }, {GDK_KEY_q, kCtrl}, "quit"}},
      menu_items_);
  // Position 1 is right after Open, which is at 0; the separator and the items below it move down
  // by one. A submenu has no form in MenuEntry, so it is added by hand.
  gtk_menu_shell_insert(GTK_MENU_SHELL(file), recent_menu_item(*this), 1);
  add_menu(bar, accel_, *this, "_Edit",
           {{"_Undo", [](Window& w) { w.emit("menu-undo"); }, {GDK_KEY_z, kCtrl}, "undo"},
            {"_Redo", [](Window& w) { w.emit("menu-redo"); }, {GDK_KEY_z, kCtrlShift}, "redo",
             {GDK_KEY_y, kCtrl}},
            {nullptr, nullptr},
            {"_Duplicate to Pages…", [](Window& w) { w.emit("menu-duplicate"); }, {GDK_KEY_d, kCtrl},
             "duplicate"},
            // The selected stamp has these keys while it has the focus; the items do one step.
            {"Make Stamp _Larger", [](Window& w) { w.emit("menu-stamp-larger"); }, {}, "stamp-larger", {},
             {GDK_KEY_Up, kAlt}},
            {"Make Stamp S_maller", [](Window& w) { w.emit("menu-stamp-smaller"); }, {}, "stamp-smaller", {},
             {GDK_KEY_Down, kAlt}},
            {"Turn Stamp Ri_ght", [](Window& w) { w.emit("menu-stamp-turn-right"); }, {}, "stamp-turn-right", {},
             {GDK_KEY_Right, kAlt}},
            {"Turn Stamp Le_ft", [](Window& w) { w.emit("menu-stamp-turn-left"); }, {}, "stamp-turn-left", {},
             {GDK_KEY_Left, kAlt}},
            {nullptr, nullptr},
            {"Cu_t", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_CUT); }},
            {"_Copy", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_COPY); }},
            {"_Paste", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_PASTE); }},
            {"Select _All", [](Window& w) { editing(w, WEBKIT_EDITING_COMMAND_SELECT_ALL); }}},
           menu_items_);
  add_menu(bar, accel_, *this, "_Window",
           {{"_Minimize", [](Window& w) { gtk_window_iconify(w.gtk_window()); }, {GDK_KEY_m, kCtrl}},
            {"_Full Screen",
             [](Window& w) {
               GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()));
               // Asks GDK for the current state instead of keeping a flag, so a change made by the
               // window manager counts too. An unrealized window has no GdkWindow and is treated
               // as not full screen.
               const bool full = g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_FULLSCREEN);
               if (full) {
                 gtk_window_unfullscreen(w.gtk_window());
               } else {
                 gtk_window_fullscreen(w.gtk_window());
               }
             },
             {GDK_KEY_F11}},
            {nullptr, nullptr},
            {"Close _Window", [](Window& w) { w.request_close(); }}},
           menu_items_);
  // "Contact Support" stays the first item of the last menu.
  add_menu(bar, accel_, *this, "_Help",
           {{"Contact Support", [](Window& w) { w.on_menu_event("contact_support"); }},
            {nullptr, nullptr},
            {"_About Vellumark",
             [](Window& w) {
               // Property names and values alternate up to the closing nullptr; a missing value
               // would shift the pairs after it.
               gtk_show_about_dialog(w.gtk_window(), "program-name", app::kProductName,
                                     "version", app::kVersion, "comments", app::kProductTagline,
                                     "copyright", app::kCopyright, "website",
                                     app::kProductSiteUrl, "logo", app_icon(), nullptr);
             }}},
           menu_items_);
  // Until the page says otherwise: nothing to undo, no document to save.
  for (const char* id : {"undo", "redo", "duplicate", "stamp-larger", "stamp-smaller", "stamp-turn-right",
                         "stamp-turn-left", "save", "save-as", "flatten"}) {
    // Comes after the add_menu calls, which record these ids. Open, Close and Quit are not in the
    // list and stay enabled.
    set_menu_item_enabled(id, false);
  }
  // The box places such children in packing order, so the bar sits above whatever is packed this
  // way later; without expand and fill it keeps its natural height.
  gtk_box_pack_start(GTK_BOX(box_), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
}

// Translates an item id into the page's event; other ids, or a call without a window, do nothing.
void Window::on_menu_event(std::string_view id) {
  if (id == "contact_support" && window_) emit("menu-contact-support");
}

}  // namespace shell
