import { useEffect, useRef } from "react";
import { useEscape } from "../dialogs/useEscape";

export interface SettingsMenuProps {
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onSettings: () => void;
  onAbout: () => void;
  onFeedback: () => void;
}

/** The "⚙" button and its dropdown; a press anywhere outside both, or Escape, closes it. */
export function SettingsMenu({ open, onToggle, onClose, onSettings, onAbout, onFeedback }: SettingsMenuProps) {
  const wrapper = useRef<HTMLDivElement>(null);
  useEscape(onClose, open);

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (wrapper.current && !wrapper.current.contains(e.target as Node)) onClose();
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [open, onClose]);

  return (
    <div className="settings" ref={wrapper}>
      <button
        type="button"
        className="btn settings-btn"
        data-tip="Settings"
        aria-label="Settings"
        data-testid="settings"
        onClick={onToggle}
      >
        ⚙
      </button>
      {open && (
        <div className="settings-menu" role="menu">
          <button type="button" className="settings-item" data-testid="open-settings" onClick={onSettings}>
            Settings…
          </button>
          <button type="button" className="settings-item" onClick={onAbout}>
            About Vellumark
          </button>
          <button type="button" className="settings-item" onClick={onFeedback}>
            Send Feedback
          </button>
        </div>
      )}
    </div>
  );
}
