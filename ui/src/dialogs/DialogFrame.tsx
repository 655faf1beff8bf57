import { useRef, type CSSProperties, type ReactNode } from "react";
import { useEscape } from "./useEscape";

export interface DialogFrameProps {
  title?: ReactNode;
  onDismiss: () => void;
  children: ReactNode;
  className?: string;
  boxStyle?: CSSProperties;
  testId?: string;
  /** Drawn above the template editor (the editor is a window of its own below dialogs). */
  aboveEditor?: boolean;
}

/**
 * The shared dialog frame: a dim overlay (a click on it dismisses) around a box. A press that
 * began inside the box and was released over the overlay (selecting text in an input, say) is
 * not a click on the overlay, although the browser reports it there. Escape dismisses too,
 * when this is the topmost dialog or menu.
 */
export function DialogFrame({ title, onDismiss, children, className, boxStyle, testId, aboveEditor }: DialogFrameProps) {
  const pressedInside = useRef(false);
  useEscape(onDismiss);
  return (
    <div
      className={aboveEditor ? "dialog-overlay above-editor" : "dialog-overlay"}
      onMouseDown={(e) => {
        pressedInside.current = e.target !== e.currentTarget;
      }}
      onClick={(e) => {
        const fromInside = pressedInside.current;
        pressedInside.current = false;
        if (e.target === e.currentTarget && !fromInside) onDismiss();
      }}
    >
      <div
        className={className ? `dialog-box ${className}` : "dialog-box"}
        style={boxStyle}
        role="dialog"
        data-testid={testId}
        onClick={(e) => e.stopPropagation()}
      >
        {title !== undefined && <div className="dialog-title">{title}</div>}
        {children}
      </div>
    </div>
  );
}
