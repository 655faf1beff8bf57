#include "shell/main_thread.h"

#include <glib.h>

namespace shell {

void post_to_main(Task task) {
  auto* owned = new Task(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned, [](gpointer data) { delete static_cast<Task*>(data); });
}

}  // namespace shell
