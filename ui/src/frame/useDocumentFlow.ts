import { useCallback, useRef } from "react";
import { commands } from "../ipc/commands";
import { errorText } from "../ipc/invoke";
import { windowOp } from "../ipc/windowOps";
import { fileName } from "./documentName";
import { afterAnswer, planLeave, type LeaveAnswer } from "./leavePlan";
import { toSaveStamp } from "./placedStamps";
import { afterSave, ownStampPages } from "./readBackStamps";
import { saveWarning } from "./signatureWarnings";
import { isDirty, type LeaveIntent } from "./state";
import type { FrameApi } from "./useFrame";

export interface DocumentFlow {
  /** Saves with the annotations: to the last place saved to, else through the save dialog. */
  save: () => Promise<boolean>;
  /** Saves with the annotations through the save dialog. */
  saveAs: () => Promise<boolean>;
  /** Saves a flattened copy through the save dialog. */
  flatten: () => Promise<boolean>;
  /** Closes the window, opens another document: asks first when there are unsaved stamps. */
  requestLeave: (intent: LeaveIntent) => void;
  answerLeave: (answer: LeaveAnswer) => Promise<void>;
  /** The answer to a warning about what a save does to the signatures (state.pendingSave). */
  answerSaveWarning: (proceed: boolean) => Promise<void>;
}

export function useDocumentFlow(frame: FrameApi): DocumentFlow {
  const { latest, dispatch, showError, showNotice, openPdf, openAtStart } = frame;
  const saving = useRef(false);

  const write = useCallback(
    async (flatten: boolean, destination: string, confirmed = false): Promise<boolean> => {
      const state = latest();
      const { doc, placedStamps } = state;
      if (!doc || state.readOnly || saving.current) return false;
      const warning = confirmed ? null : saveWarning(doc, flatten);
      if (warning) {
        dispatch({ type: "saveWarning", flatten, destination, warning });
        return false;
      }
      saving.current = true;
      dispatch({ type: "setBusy", busy: true });
      try {
        const reply = await commands.save_document({
          sourcePath: doc.path,
          stamps: placedStamps.map(toSaveStamp),
          flatten,
          destination,
          // The stamps on screen are all of ours: moved ones are updated, deleted ones removed
          // (looked for only on the pages that held ours when the document was opened).
          replaceStamps: true,
          stampPages: ownStampPages(doc),
        });
        if (!reply) return false;
        if (flatten) {
          dispatch({ type: "saved", stamps: placedStamps, path: null });
        } else {
          // The file just written becomes the open document, so the next save updates it.
          const saved = await commands.open_pdf_direct({ path: reply.path }).catch(() => null);
          if (saved) {
            const stamps = afterSave(placedStamps, saved.stamps ?? []);
            dispatch({ type: "saved", stamps, path: reply.path, doc: saved });
          } else {
            dispatch({ type: "saved", stamps: placedStamps, path: reply.path });
          }
        }
        windowOp({ action: "add_recent", data: { path: reply.path } });
        const notes = (reply.notices ?? []).map((n) => n.text).filter(Boolean);
        showNotice([`Saved to ${reply.path}`, ...notes].join("\n"), reply.path);
        return true;
      } catch (error) {
        showError(`Could not save ${fileName(doc.path)}: ${errorText(error)}`);
        return false;
      } finally {
        saving.current = false;
        dispatch({ type: "setBusy", busy: false });
      }
    },
    [latest, dispatch, showError, showNotice],
  );

  const save = useCallback(() => write(false, latest().savedPath ?? ""), [write, latest]);
  const saveAs = useCallback(() => write(false, ""), [write]);
  const flatten = useCallback(() => write(true, ""), [write]);

  const proceed = useCallback(
    (intent: LeaveIntent) => {
      if (intent.kind === "close") windowOp({ action: "close" });
      else if (intent.kind === "open") void openPdf();
      else void openAtStart(intent.path);
    },
    [openPdf, openAtStart],
  );

  const requestLeave = useCallback(
    (intent: LeaveIntent) => {
      const state = latest();
      if (planLeave(isDirty(state)).kind === "proceed") {
        proceed(intent);
        return;
      }
      if (intent.kind === "close") windowOp({ action: "hold_close" });
      dispatch({ type: "askLeave", intent });
    },
    [latest, dispatch, proceed],
  );

  const answerLeave = useCallback(
    async (answer: LeaveAnswer) => {
      const intent = latest().leave;
      dispatch({ type: "leaveAnswered" });
      if (!intent) return;
      const saved = answer === "save" ? await save() : false;
      if (afterAnswer(answer, saved) === "proceed") proceed(intent);
      else if (intent.kind === "close") windowOp({ action: "close_cancelled" });
    },
    [latest, dispatch, save, proceed],
  );

  const answerSaveWarning = useCallback(
    async (proceed: boolean) => {
      const pending = latest().pendingSave;
      dispatch({ type: "saveWarningAnswered" });
      if (proceed && pending) await write(pending.flatten, pending.destination, true);
    },
    [latest, dispatch, write],
  );

  return { save, saveAs, flatten, requestLeave, answerLeave, answerSaveWarning };
}
