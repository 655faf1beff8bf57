// The offer made when the page has stopped answering (a script that never returns holds it):
// reload the page, which keeps the open document and its placed stamps (the page remembers them
// in the core and recalls them when it starts again), or keep waiting and leave the page as it
// is. A native, non-modal message dialog over the window; main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace shell {

// The dialog's title, by which tests and window managers find it.
inline constexpr const char* kReloadOfferTitle = "Page Not Answering";

class ReloadOffer {
 public:
  // `reload` runs on the main thread when the user chooses Reload, after the dialog is gone.
  explicit ReloadOffer(std::function<void()> reload) : reload_(std::move(reload)) {}
  ~ReloadOffer();  // a dialog still shown goes with the offer
  ReloadOffer(const ReloadOffer&) = delete;
  ReloadOffer& operator=(const ReloadOffer&) = delete;

  // Shows the dialog over `parent`; while it is shown, further calls do nothing.
  void show(GtkWindow* parent);
  bool showing() const { return dialog_ != nullptr; }
  // Withdraws the dialog without reloading.
  void withdraw();

 private:
  void answered(int response);

  std::function<void()> reload_;
  GtkWidget* dialog_ = nullptr;  // owned by GTK's toplevel list until destroyed
};

}  // namespace shell
