// The globals the automation bridge and the window use to drive the page.
import type { DocumentInfo } from "../ipc/records";

export interface AutomationHandlers {
  invoke: (name: string, args?: Record<string, unknown>) => Promise<unknown>;
  openFile: (path: string) => Promise<DocumentInfo | null>;
  reloadStamps: () => Promise<void>;
  openAtStart: (path: string) => Promise<void>;
}

type HookWindow = Window & {
  __tutorial_invoke?: AutomationHandlers["invoke"];
  __tutorial_open_file?: AutomationHandlers["openFile"];
  __tutorial_reload_stamps?: AutomationHandlers["reloadStamps"];
  __vellumark_open_at_start?: AutomationHandlers["openAtStart"];
};

/** Publishes the hooks on `window`; returns a function that withdraws them. */
export function publishAutomationHooks(handlers: AutomationHandlers, target: Window = window): () => void {
  const w = target as HookWindow;
  w.__tutorial_invoke = handlers.invoke;
  w.__tutorial_open_file = handlers.openFile;
  w.__tutorial_reload_stamps = handlers.reloadStamps;
  w.__vellumark_open_at_start = handlers.openAtStart;
  return () => {
    if (w.__tutorial_invoke === handlers.invoke) delete w.__tutorial_invoke;
    if (w.__tutorial_open_file === handlers.openFile) delete w.__tutorial_open_file;
    if (w.__tutorial_reload_stamps === handlers.reloadStamps) delete w.__tutorial_reload_stamps;
    if (w.__vellumark_open_at_start === handlers.openAtStart) delete w.__vellumark_open_at_start;
  };
}
