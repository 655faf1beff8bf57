import { useEffect, useRef } from "react";
import { pageEscapeStack } from "./escapeStack";

let listening = false;

function listenOnce() {
  if (listening || typeof document === "undefined") return;
  listening = true;
  // Capturing: a focused control that keeps Escape for itself (a select, say) must not stop
  // the topmost dialog or menu from closing.
  document.addEventListener(
    "keydown",
    (e) => {
      if (e.key !== "Escape") return;
      if (pageEscapeStack.escape()) {
        e.preventDefault();
        e.stopPropagation();
      }
    },
    true,
  );
}

/** While `active`, Escape runs `close` unless a dialog or menu opened later is on top. */
export function useEscape(close: () => void, active = true): void {
  const latest = useRef(close);
  latest.current = close;
  useEffect(() => {
    if (!active) return;
    listenOnce();
    return pageEscapeStack.push(() => latest.current());
  }, [active]);
}
