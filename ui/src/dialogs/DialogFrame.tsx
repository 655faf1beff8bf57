import type { CSSProperties, ReactNode } from "react";

export interface DialogFrameProps {
  title?: ReactNode;
  onDismiss: () => void;
  children: ReactNode;
  className?: string;
  boxStyle?: CSSProperties;
  testId?: string;
}

/** The shared dialog frame: a dim overlay (a click on it dismisses) around a box. */
export function DialogFrame({ title, onDismiss, children, className, boxStyle, testId }: DialogFrameProps) {
  return (
    <div
      className="dialog-overlay"
      onClick={(e) => {
        if (e.target === e.currentTarget) onDismiss();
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
