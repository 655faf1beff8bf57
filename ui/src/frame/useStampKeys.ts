import { useCallback, useRef, type Dispatch } from "react";
import type { StampKeyAction } from "../viewer/stampKeys";
import { nextBurst, type KeyBurst } from "./keyBursts";
import type { PlacedStamp } from "./placedStamps";
import type { FrameAction } from "./state";

let bursts = 0;

/**
 * What a key pressed on a selected stamp does to the frame. Nudges and size and turn steps
 * that follow one another quickly on the same stamp are one undo step.
 */
export function useStampKeys(dispatch: Dispatch<FrameAction>) {
  const burst = useRef<KeyBurst | null>(null);
  return useCallback(
    (stamp: PlacedStamp, action: StampKeyAction) => {
      const gestureOf = (kind: string) => {
        burst.current = nextBurst(burst.current, `${stamp.id}:${kind}`, Date.now(), () => `keys-${++bursts}`);
        return burst.current.gesture;
      };
      switch (action.kind) {
        case "nudge":
          dispatch({ type: "nudgeStamp", id: stamp.id, dx: action.dx, dy: action.dy, gesture: gestureOf("nudge") });
          return;
        case "resize":
          dispatch({ type: "resizeStampBy", id: stamp.id, step: action.step, large: action.large, gesture: gestureOf("resize") });
          return;
        case "turn":
          dispatch({ type: "turnStampBy", id: stamp.id, step: action.step, large: action.large, gesture: gestureOf("turn") });
          return;
        case "delete":
          dispatch({ type: "deleteStamp", id: stamp.id });
          return;
        case "refill":
          dispatch({ type: "refillStamp", id: stamp.id });
          return;
        case "deselect":
          dispatch({ type: "selectStamp", id: null });
      }
    },
    [dispatch],
  );
}
