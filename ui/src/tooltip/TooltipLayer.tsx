import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { placeTooltip, type TipPlace } from "./placement";
import "./tooltip.css";

/** How long the pointer rests on a control before its tooltip shows. */
export const TIP_DELAY_MS = 500;

/** The control carrying a tooltip that `target` is in, if any. */
function tipAnchor(target: EventTarget | null): HTMLElement | null {
  return target instanceof Element ? target.closest<HTMLElement>("[data-tip]") : null;
}

/** The keyboard brought the focus there (a click's focus shows no tooltip). */
function focusVisible(el: Element): boolean {
  try {
    return el.matches(":focus-visible");
  } catch {
    return false;
  }
}

/**
 * Something else stands over the control's middle now (a dialog, a menu, the editor): its
 * tooltip would hang over that. Without a way to ask what is on top, nothing is.
 */
function covered(anchor: HTMLElement, tip: HTMLElement | null): boolean {
  if (typeof document.elementFromPoint !== "function") return false;
  const r = anchor.getBoundingClientRect();
  if (r.width === 0 && r.height === 0) return true;
  const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return top !== null && !anchor.contains(top) && !(tip?.contains(top) ?? false);
}

/**
 * The tooltips of every control that has a `data-tip` text, drawn by the page itself instead
 * of the web view's native ones (which stay over a dialog opened meanwhile and are cut at the
 * window's edge). Mounted once beside the frame.
 *
 * A tooltip shows when the pointer has rested on its control for TIP_DELAY_MS, or at once when
 * the keyboard moves the focus there. It goes as soon as the pointer leaves, a button or key
 * is pressed (and stays away until the pointer has left that control), the page scrolls, the
 * window loses the focus or changes size, or the control is gone or covered by something
 * drawn over it. It stands inside the window (placement.ts) and never takes the pointer.
 */
export function TooltipLayer() {
  const [tip, setTip] = useState<{ anchor: HTMLElement; text: string } | null>(null);
  const [place, setPlace] = useState<TipPlace | null>(null);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    let hovered: HTMLElement | null = null; // the control under the pointer
    let shown: HTMLElement | null = null; // the control whose tooltip is up
    let quiet: HTMLElement | null = null; // pressed: no tooltip until the pointer leaves it
    const cancel = () => {
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
    };
    const hide = () => {
      cancel();
      if (shown === null) return;
      shown = null;
      setTip(null);
    };
    const show = (el: HTMLElement) => {
      const text = el.dataset.tip;
      if (!text || !el.isConnected || covered(el, box.current)) return;
      shown = el;
      setTip({ anchor: el, text });
    };

    const over = (e: MouseEvent) => {
      const el = tipAnchor(e.target);
      if (el === hovered) return;
      hovered = el;
      if (quiet !== el) quiet = null;
      hide();
      if (el && el !== quiet) {
        timer = setTimeout(() => {
          timer = undefined;
          if (hovered === el) show(el);
        }, TIP_DELAY_MS);
      }
    };
    const out = (e: MouseEvent) => {
      if (e.relatedTarget !== null) return; // moving on inside the page: "over" follows
      hovered = null;
      quiet = null;
      hide();
    };
    const press = () => {
      quiet = hovered;
      hide();
    };
    const focusIn = (e: FocusEvent) => {
      const el = tipAnchor(e.target);
      if (el && el === e.target && focusVisible(el)) {
        cancel();
        show(el);
      }
    };
    const focusOut = (e: FocusEvent) => {
      if (shown !== null && shown === e.target) hide();
    };
    const changed = () => {
      if (shown !== null && (!shown.isConnected || covered(shown, box.current))) hide();
    };

    const doc = document;
    doc.addEventListener("mouseover", over, true);
    doc.addEventListener("mouseout", out, true);
    doc.addEventListener("mousedown", press, true);
    doc.addEventListener("pointerdown", press, true);
    doc.addEventListener("keydown", press, true);
    doc.addEventListener("wheel", hide, true);
    doc.addEventListener("scroll", hide, true);
    doc.addEventListener("focusin", focusIn, true);
    doc.addEventListener("focusout", focusOut, true);
    window.addEventListener("blur", hide);
    window.addEventListener("resize", hide);
    const watch = new MutationObserver(changed);
    watch.observe(doc.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["class", "style", "hidden"] });
    return () => {
      cancel();
      watch.disconnect();
      doc.removeEventListener("mouseover", over, true);
      doc.removeEventListener("mouseout", out, true);
      doc.removeEventListener("mousedown", press, true);
      doc.removeEventListener("pointerdown", press, true);
      doc.removeEventListener("keydown", press, true);
      doc.removeEventListener("wheel", hide, true);
      doc.removeEventListener("scroll", hide, true);
      doc.removeEventListener("focusin", focusIn, true);
      doc.removeEventListener("focusout", focusOut, true);
      window.removeEventListener("blur", hide);
      window.removeEventListener("resize", hide);
    };
  }, []);

  useLayoutEffect(() => {
    if (!tip || !box.current) {
      setPlace(null);
      return;
    }
    const a = tip.anchor.getBoundingClientRect();
    const t = box.current.getBoundingClientRect();
    setPlace(
      placeTooltip(
        { left: a.left, top: a.top, width: a.width, height: a.height },
        { width: t.width, height: t.height },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, [tip]);

  if (!tip) return null;
  return (
    <div
      ref={box}
      className={place ? `tooltip tooltip-${place.side}` : "tooltip"}
      role="tooltip"
      data-testid="tooltip"
      style={{ pointerEvents: "none", ...(place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: "hidden" }) }}
    >
      {tip.text}
    </div>
  );
}
