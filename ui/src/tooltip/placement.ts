// Where a tooltip stands: under its control, centred on it, or above it when there is no room
// below; always whole inside the window.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface TipPlace {
  left: number;
  top: number;
  side: "below" | "above";
}

/** Space between the control and its tooltip. */
export const TIP_GAP = 6;
/** Space kept between the tooltip and the window's edges. */
export const TIP_MARGIN = 4;

const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(v, Math.max(lo, hi)));

/**
 * The tooltip's top-left corner for a control at `anchor` in a `view`-sized window. Below the
 * control when it fits there, else above when it fits there, else on whichever side has more
 * room; moved sideways and, as a last resort, up or down so that it never crosses the window's
 * edge (a tooltip wider or taller than the window starts at the margin).
 */
export function placeTooltip(anchor: Box, tip: Size, view: Size): TipPlace {
  const below = anchor.top + anchor.height + TIP_GAP;
  const above = anchor.top - TIP_GAP - tip.height;
  const roomBelow = view.height - TIP_MARGIN - below;
  const roomAbove = anchor.top - TIP_GAP - TIP_MARGIN;
  const side: TipPlace["side"] =
    roomBelow >= tip.height ? "below" : roomAbove >= tip.height ? "above" : roomBelow >= roomAbove ? "below" : "above";
  const left = clamp(anchor.left + anchor.width / 2 - tip.width / 2, TIP_MARGIN, view.width - TIP_MARGIN - tip.width);
  const top = clamp(side === "below" ? below : above, TIP_MARGIN, view.height - TIP_MARGIN - tip.height);
  return { left, top, side };
}
