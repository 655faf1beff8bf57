// Handing work to the GTK main thread. Bridge and pool threads never touch GTK or WebKit; they
// post an owned closure here and the main loop runs it.
#pragma once

#include "shell/task.h"

namespace shell {

// Runs `task` on the main thread's default main context, from its loop, never on the calling
// thread (also when no loop is running yet or any more: the task then waits, or never runs).
// The closure is owned by the source: it is destroyed after it ran, or with the source.
void post_to_main(Task task);

}  // namespace shell
