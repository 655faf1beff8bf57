import { useCallback, useMemo, useReducer, useRef } from "react";
import { commands } from "../ipc/commands";
import { errorText } from "../ipc/invoke";
import type { DocumentInfo, StampTemplate } from "../ipc/records";
import { windowOp } from "../ipc/windowOps";
import { fileName } from "./documentName";
import { needsPassword } from "./openErrors";
import { frameReducer, initialFrameState, planOpen, type FrameAction, type FrameState } from "./state";
import { useErrorToast } from "./useErrorToast";
import { useNotice, type Notice } from "./useNotice";

/** What panels and frame actions get from the frame: its state and its operations. */
export interface FrameApi {
  state: FrameState;
  /** The state as of the last render, for callbacks that run later. */
  latest: () => FrameState;
  dispatch: (action: FrameAction) => void;
  errorMessage: string | null;
  showError: (text: string) => void;
  dismissError: () => void;
  notice: Notice | null;
  showNotice: (text: string, path?: string | null) => void;
  dismissNotice: () => void;
  refreshStamps: () => Promise<void>;
  setStamps: (stamps: StampTemplate[]) => void;
  loadDocument: (doc: DocumentInfo) => void;
  openPdf: () => Promise<void>;
  answerSignedWarning: (proceed: boolean) => void;
  openFile: (path: string) => Promise<DocumentInfo | null>;
  openAtStart: (path: string) => Promise<void>;
}

export function useFrame(): FrameApi {
  const [state, dispatch] = useReducer(frameReducer, initialFrameState);
  const { errorMessage, showError, dismissError } = useErrorToast();
  const { notice, showNotice, dismissNotice } = useNotice();
  const stateRef = useRef(state);
  stateRef.current = state;

  const refreshStamps = useCallback(async () => {
    try {
      const stamps = await commands.get_stamps();
      dispatch({ type: "setStamps", stamps: Array.isArray(stamps) ? stamps : [] });
    } catch (error) {
      showError(errorText(error));
    }
  }, [showError]);

  const loadDocument = useCallback(
    (doc: DocumentInfo) => {
      dispatch({ type: "loadDocument", doc });
      void refreshStamps();
    },
    [refreshStamps],
  );

  const applyOpened = useCallback(
    (result: DocumentInfo | null) => {
      const plan = planOpen(result);
      if (plan.kind !== "nothing") windowOp({ action: "add_recent", data: { path: plan.doc.path } });
      if (plan.kind === "warn") dispatch({ type: "signedDocument", doc: plan.doc });
      else if (plan.kind === "load") loadDocument(plan.doc);
    },
    [loadDocument],
  );

  /** Opens a file the user chose (dialog, command line, drop); a failure names the file. */
  const openChosen = useCallback(
    async (path: string) => {
      try {
        applyOpened(await commands.open_pdf_direct({ path }));
      } catch (error) {
        if (!needsPassword(error)) showError(`Could not open ${fileName(path)}: ${errorText(error)}`);
      }
    },
    [applyOpened, showError],
  );

  const openPdf = useCallback(async () => {
    dispatch({ type: "setBusy", busy: true });
    try {
      // The dialog alone, then the file as any other chosen file: the page knows its name.
      const path = await commands.choose_pdf();
      if (path) await openChosen(path);
    } catch (error) {
      showError(errorText(error));
    } finally {
      dispatch({ type: "setBusy", busy: false });
    }
  }, [openChosen, showError]);

  const answerSignedWarning = useCallback(
    (proceed: boolean) => {
      const pending = stateRef.current.signedDocPending;
      dispatch({ type: "signedAnswer", proceed });
      if (pending) void refreshStamps();
    },
    [refreshStamps],
  );

  const openFile = useCallback(
    async (path: string) => {
      const result = await commands.open_pdf_direct({ path });
      if (result) loadDocument(result);
      return result ?? null;
    },
    [loadDocument],
  );

  const openAtStart = useCallback(
    async (path: string) => {
      dispatch({ type: "setBusy", busy: true });
      try {
        await openChosen(path);
      } finally {
        dispatch({ type: "setBusy", busy: false });
      }
    },
    [openChosen],
  );

  const setStamps = useCallback((stamps: StampTemplate[]) => dispatch({ type: "setStamps", stamps }), []);
  const latest = useCallback(() => stateRef.current, []);

  return useMemo(
    () => ({
      state,
      latest,
      dispatch,
      errorMessage,
      showError,
      dismissError,
      notice,
      showNotice,
      dismissNotice,
      refreshStamps,
      setStamps,
      loadDocument,
      openPdf,
      answerSignedWarning,
      openFile,
      openAtStart,
    }),
    [
      state,
      latest,
      errorMessage,
      showError,
      dismissError,
      notice,
      showNotice,
      dismissNotice,
      refreshStamps,
      setStamps,
      loadDocument,
      openPdf,
      answerSignedWarning,
      openFile,
      openAtStart,
    ],
  );
}
