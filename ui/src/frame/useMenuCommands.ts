import { useEffect, useRef } from "react";
import { listenEvent } from "../ipc/invoke";
import { MENU_EVENTS, isTextEditing, menuCommand, type MenuCommand } from "./menuEvents";
import type { FrameAction } from "./state";
import type { DocumentFlow } from "./useDocumentFlow";

/**
 * Carries out the native menu's commands. Undo and Redo act on the text being edited when an
 * input has the focus, else on the placed stamps.
 */
export function runMenuCommand(
  command: MenuCommand,
  flow: DocumentFlow,
  dispatch: (action: FrameAction) => void,
  hasDocument: boolean,
  selectedStampId: () => string | null = () => null,
): void {
  switch (command.kind) {
    case "open":
      flow.requestLeave({ kind: "open" });
      return;
    case "openPath":
      flow.requestLeave({ kind: "openPath", path: command.path });
      return;
    case "close":
      flow.requestLeave({ kind: "close" });
      return;
    case "save":
      if (hasDocument) void flow.save();
      return;
    case "saveAs":
      if (hasDocument) void flow.saveAs();
      return;
    case "flatten":
      if (hasDocument) void flow.flatten();
      return;
    case "undo":
    case "redo":
      if (isTextEditing(document.activeElement)) document.execCommand(command.kind);
      else dispatch({ type: command.kind });
      return;
    case "duplicate": {
      // Duplicate to Pages… for the selected stamp (the menu item is off without one).
      const id = selectedStampId();
      if (id) dispatch({ type: "askDuplicate", id });
      return;
    }
    case "reshape": {
      // A size or turn step of the selected stamp (the items are off without one).
      const id = selectedStampId();
      if (!id) return;
      const type = command.what === "resize" ? "resizeStampBy" : "turnStampBy";
      dispatch({ type, id, step: command.step, large: false });
      return;
    }
    case "contactSupport":
      dispatch({ type: "setFeedbackOpen", open: true });
      return;
  }
}

/** Subscribes to every menu event for the frame's life. */
export function useMenuCommands(run: (command: MenuCommand) => void): void {
  const latest = useRef(run);
  latest.current = run;
  useEffect(() => {
    const unlisten: (() => void)[] = [];
    for (const event of MENU_EVENTS) {
      try {
        unlisten.push(
          listenEvent(event, (payload) => {
            const command = menuCommand(event, payload);
            if (command) latest.current(command);
          }),
        );
      } catch (error) {
        console.warn(`${event}:`, error);
      }
    }
    return () => unlisten.forEach((u) => u());
  }, []);
}
