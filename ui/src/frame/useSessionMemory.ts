import { useEffect, useRef, useState } from "react";
import { commands } from "../ipc/commands";
import { errorText } from "../ipc/invoke";
import { fileName } from "./documentName";
import { readSession, sessionOf } from "./sessionMemory";
import { initialFrameState } from "./state";
import type { FrameApi } from "./useFrame";

/** How long the frame waits after a change before it remembers the session (a drag is many). */
export const REMEMBER_DELAY_MS = 150;

function sessionKey(session: { documentPath: string; state: string }): string {
  return `${session.documentPath}\n${session.state}`;
}

/**
 * Keeps the working session in the core's memory (sessionMemory.ts): at start the page recalls
 * it and opens the remembered document with its stamps (the page was reloaded); afterwards each
 * change of the document or its placed stamps is remembered.
 */
export function useSessionMemory(frame: FrameApi): void {
  const { state, dispatch, latest, showError } = frame;
  const [recalled, setRecalled] = useState(false);
  // Nothing is sent until a document is open.
  const lastSent = useRef(sessionKey(sessionOf(initialFrameState)));

  useEffect(() => {
    let live = true;
    const recall = async () => {
      let found: ReturnType<typeof readSession> = null;
      try {
        found = readSession(await commands.recall_session());
      } catch {
        return;  // no native side (tests, a plain browser)
      }
      if (!found || !live || latest().doc) return;
      dispatch({ type: "setBusy", busy: true });
      try {
        const doc = await commands.open_pdf_direct({ path: found.documentPath });
        if (live && !latest().doc) dispatch({ type: "restoreSession", doc, work: found.work });
      } catch (error) {
        if (live) showError(`Could not open ${fileName(found.documentPath)} again: ${errorText(error)}`);
      } finally {
        dispatch({ type: "setBusy", busy: false });
      }
    };
    void recall().finally(() => {
      if (live) setRecalled(true);
    });
    return () => {
      live = false;
    };
  }, [dispatch, latest, showError]);

  const { doc, placedStamps, savedStamps, savedPath, readOnly, currentPage } = state;
  useEffect(() => {
    if (!recalled) return;  // the remembered session is not replaced before it is read
    const timer = setTimeout(() => {
      const session = sessionOf(latest());
      const key = sessionKey(session);
      if (key === lastSent.current) return;
      lastSent.current = key;
      commands.remember_session(session).catch((error) => console.warn("remember_session:", error));
    }, REMEMBER_DELAY_MS);
    return () => clearTimeout(timer);
  }, [recalled, doc, placedStamps, savedStamps, savedPath, readOnly, currentPage, latest]);
}
