import { useEffect, useRef } from "react";
import { pageEscapeStack } from "./escapeStack";

let listening = false;

function listenOnce() {
  if (listening || typeof document === "undefined") return;
  listening = true;
  document.addEventListener("keydown", (e) => {
    if (e.key !== "Escape" || e.defaultPrevented) return;
    if (pageEscapeStack.escape()) {
      e.preventDefault();
      e.stopPropagation();
    }
  });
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
