#include "shell/main_thread.h"

#include <glib.h>

namespace shell {

void post_to_main(Task task) {
  auto* owned = new Task(std::move(task));
  // Always a source of the default context, run by the thread that runs the main loop. Not
  // g_main_context_invoke: when no loop owns the context (before gtk_main starts, after it
  // returns) it runs the closure at once on the calling pool or bridge thread.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned, [](gpointer data) { delete static_cast<Task*>(data); });
}

}  // namespace shell
