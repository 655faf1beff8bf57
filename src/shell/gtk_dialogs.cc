/*
 * Turns a blocking file-dialog call into work for the GTK main loop. show() registers a shared
 * Wait, posts a closure that builds the chooser, and sleeps until finish() is called by the
 * response handler, by the destruction of a Showing or by shutdown(). One mutex guards the list of
 * waits and the closed flag; each Wait has its own for its answer. Calls must come from a thread
 * other than the main loop's, which would otherwise block the very closure it waits for.
 */
#include "shell/gtk_dialogs.h"

#include <condition_variable>
#include <optional>

#include "shell/gobject.h"
#include "shell/main_thread.h"

namespace shell {

// One blocking call: the pool thread waits on `done`; the main thread fills `result`.
struct GtkDialogs::Wait {
  std::mutex m;
  std::condition_variable done;
  bool finished = false;
  std::optional<std::vector<std::string>> result;

  // The first answer wins: after on_response has delivered the paths, ~Showing calls this again
  // with nullopt, and that second call changes nothing.
  void finish(std::optional<std::vector<std::string>> r) {
    {
      std::lock_guard lock(m);
      if (finished) return;
      finished = true;
      result = std::move(r);
    }
    done.notify_all();
  }
};

namespace {

// Lives as long as the dialog is shown; owned by the "response" handler's closure.
struct Showing {
  GRef<GtkFileChooserNative> dialog;
  std::shared_ptr<GtkDialogs::Wait> wait;
  ~Showing() {
    if (wait) wait->finish(std::nullopt);  // destroyed without an answer: a cancel
  }
};

// Each chosen file as a native path, or as its URI when it is not a local file (the command
// then refuses it: "Invalid file URL").
std::vector<std::string> chosen_files(GtkFileChooser* chooser) {
  std::vector<std::string> chosen;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* l = files; l; l = l->next) {
    GFile* file = G_FILE(l->data);
    if (GChars path{g_file_get_path(file)}; path) {
      chosen.emplace_back(path.get());
    } else if (GChars uri{g_file_get_uri(file)}; uri) {
      chosen.emplace_back(uri.get());
    }
  }
  // The chooser hands over both the list and a reference to each file, so both are released here.
  g_slist_free_full(files, g_object_unref);
  return chosen;
}

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
  auto* showing = static_cast<Showing*>(data);
  std::optional<std::vector<std::string>> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    auto files = chosen_files(GTK_FILE_CHOOSER(native));
    // Accepting with no file selected leaves `chosen` unset, so the caller sees a cancel rather
    // than an empty list.
    if (!files.empty()) chosen = std::move(files);
  }
  // Must come before the handler is dropped, or ~Showing would answer first with a cancel.
  showing->wait->finish(std::move(chosen));
  gtk_native_dialog_destroy(native);
  // Dropping the handler destroys `showing` and with it the last reference to the dialog
  // (GLib keeps the dialog alive until this emission ends). `showing` is not touched after.
  g_signal_handlers_disconnect_by_data(native, data);
}

}  // namespace

std::string case_insensitive_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    // The conversion is ASCII-only and byte by byte, so digits and the bytes of other UTF-8
    // letters pass through unchanged: "mp3" gives "*.[mM][pP]3".
    const char lo = static_cast<char>(g_ascii_tolower(c)), up = static_cast<char>(g_ascii_toupper(c));
    if (lo != up) {
      pattern += '[';
      pattern += lo;
      pattern += up;
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[') {
      // A wildcard character in brackets matches only itself: "a*" gives "*.[aA][*]".
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

GtkDialogs::~GtkDialogs() { shutdown(); }

void GtkDialogs::set_parent(GtkWindow* parent) { parent_ = parent; }

void GtkDialogs::shutdown() {
  std::list<std::shared_ptr<Wait>> waits;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Taking the list out under the lock lets the waits be answered without holding it; a second
    // call, such as the destructor's, finds the list empty.
    waits.swap(waits_);
  }
  for (auto& w : waits) w->finish(std::nullopt);
}

namespace {

std::optional<std::string> first(std::optional<std::vector<std::string>> chosen) {
  if (!chosen || chosen->empty()) return std::nullopt;
  return std::move(chosen->front());
}

}  // namespace

std::optional<std::string> GtkDialogs::open_file(const commands::DialogOptions& o) {
  return first(show(GTK_FILE_CHOOSER_ACTION_OPEN, o));
}
std::optional<std::string> GtkDialogs::save_file(const commands::DialogOptions& o) {
  return first(show(GTK_FILE_CHOOSER_ACTION_SAVE, o));
}
std::optional<std::string> GtkDialogs::pick_folder(const commands::DialogOptions& o) {
  return first(show(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, o));
}
std::optional<std::vector<std::string>> GtkDialogs::open_files(const commands::DialogOptions& o) {
  return show(GTK_FILE_CHOOSER_ACTION_OPEN, o, /*multiple=*/true);
}

std::optional<std::vector<std::string>> GtkDialogs::show(GtkFileChooserAction action,
                                                         const commands::DialogOptions& options,
                                                         bool multiple) {
  auto wait = std::make_shared<Wait>();
  {
    std::lock_guard lock(mutex_);
    // Checked and registered under one lock, so shutdown() either finds this wait in the list or
    // has set closed_ before it could be added; no call is missed by it.
    if (closed_) return std::nullopt;
    waits_.push_back(wait);
  }
  post_to_main([this, action, options, multiple, wait]() {
    {
      std::lock_guard lock(mutex_);
      // shutdown() may have run while the closure was queued; it has answered the wait already, so
      // no dialog appears.
      if (closed_) return;
    }
    const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save"
                         : action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "_Select"
                                                                           : "_Open";
    auto* showing = new Showing{
        GRef<GtkFileChooserNative>::adopt(
            gtk_file_chooser_native_new(nullptr, parent_, action, accept, "_Cancel")),
        wait};
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(showing->dialog.get());
    for (const auto& f : options.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser sinks it
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const auto& ext : f.extensions) {
        gtk_file_filter_add_pattern(filter, case_insensitive_pattern(ext).c_str());
      }
      gtk_file_chooser_add_filter(chooser, filter);
    }
    gtk_file_chooser_set_select_multiple(chooser, multiple ? TRUE : FALSE);
    if (options.start_directory) {
      gtk_file_chooser_set_current_folder(chooser, options.start_directory->c_str());
    }
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      if (options.suggested_name) {
        gtk_file_chooser_set_current_name(chooser, options.suggested_name->c_str());
      }
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(showing->dialog.get()), TRUE);
    // The Showing holds the dialog and the dialog's handler owns the Showing. This ring keeps both
    // alive after the closure returns, until on_response disconnects the handler.
    g_signal_connect_data(showing->dialog.get(), "response", G_CALLBACK(on_response), showing,
                          [](gpointer data, GClosure*) { delete static_cast<Showing*>(data); },
                          GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(showing->dialog.get()));
  });

  std::optional<std::vector<std::string>> result;
  {
    std::unique_lock lock(wait->m);
    // The predicate covers spurious wake-ups and an answer that came before the wait began.
    wait->done.wait(lock, [&] { return wait->finished; });
    result = std::move(wait->result);
  }
  std::lock_guard lock(mutex_);
  // Does nothing after shutdown(), which has emptied the list.
  waits_.remove(wait);
  return result;
}

}  // namespace shell
