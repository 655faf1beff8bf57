/*
 * Shows at most one warning dialog and runs the reload callback if the user accepts. The dialog_
 * pointer is the whole state: show() sets it, and withdraw() or the dialog's own destruction
 * clears it. A response goes through answered(), which takes the dialog down before it calls back.
 */
#include "shell/reload_offer.h"

namespace shell {
namespace {

constexpr int kKeepWaiting = GTK_RESPONSE_CANCEL;
constexpr int kReload = GTK_RESPONSE_ACCEPT;

}  // namespace

ReloadOffer::~ReloadOffer() { withdraw(); }

// Clearing dialog_ and disconnecting both handlers before the destroy keeps the "destroy" handler
// from calling back into this object, which matters when the destructor is the caller. A second
// call finds null and returns.
void ReloadOffer::withdraw() {
  if (!dialog_) return;
  GtkWidget* dialog = dialog_;
  dialog_ = nullptr;
  g_signal_handlers_disconnect_by_data(dialog, this);
  gtk_widget_destroy(dialog);
}

void ReloadOffer::show(GtkWindow* parent) {
  if (dialog_) {
    gtk_window_present(GTK_WINDOW(dialog_));
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT,
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE,
                                             "The page has stopped answering.");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "A script is still running in it. Reload the page to use the window again: the open "
      "document and its placed stamps are kept.");
  gtk_window_set_title(GTK_WINDOW(dialog), kReloadOfferTitle);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Keep Waiting", kKeepWaiting, "_Reload", kReload,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kReload);
  // Return (and Space) choose Reload: the page is of no use until it is reloaded.
  if (GtkWidget* reload = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), kReload)) {
    gtk_widget_grab_focus(reload);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer self) {
                     static_cast<ReloadOffer*>(self)->answered(response);
                   }),
                   this);
  // Destroyed with its parent: forget it.
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<ReloadOffer*>(self)->dialog_ = nullptr;
                   }),
                   this);
  dialog_ = dialog;
  gtk_widget_show_all(dialog);
}

void ReloadOffer::answered(int response) {
  withdraw();
  // Any response but kReload counts as waiting, including the one GTK sends when the dialog is
  // closed from its title bar.
  if (response == kReload && reload_) reload_();
}

}  // namespace shell
