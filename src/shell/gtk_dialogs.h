// The native file dialogs: GTK's native file chooser, shown by the main loop while the calling
// pool thread blocks. The pool thread holds no lock while it waits, so a dialog can never stall
// the main loop or a page render.
#pragma once

#include <gtk/gtk.h>

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/dialogs.h"

namespace shell {

class GtkDialogs final : public commands::Dialogs {
 public:
  // `parent` is the window the dialogs are modal for; it must outlive this object or be
  // cleared with set_parent(nullptr).
  GtkDialogs() = default;
  ~GtkDialogs() override;
  void set_parent(GtkWindow* parent);  // main thread only

  std::optional<std::string> open_file(const commands::DialogOptions& options) override;
  std::optional<std::string> save_file(const commands::DialogOptions& options) override;
  std::optional<std::string> pick_folder(const commands::DialogOptions& options) override;
  std::optional<std::vector<std::string>> open_files(const commands::DialogOptions& options) override;

  // Answers every waiting call with "cancelled" and makes later calls cancel at once (the
  // window is going away).
  void shutdown();

  struct Wait;

 private:
  // The chosen paths (one unless `multiple`), or nullopt when cancelled.
  std::optional<std::vector<std::string>> show(GtkFileChooserAction action,
                                               const commands::DialogOptions& options,
                                               bool multiple = false);

  std::mutex mutex_;
  bool closed_ = false;
  std::list<std::shared_ptr<Wait>> waits_;
  GtkWindow* parent_ = nullptr;  // touched on the main thread only
};

// GTK file-filter pattern matching an extension in any letter case: "pdf" -> "*.[pP][dD][fF]".
std::string case_insensitive_pattern(const std::string& extension);

}  // namespace shell
