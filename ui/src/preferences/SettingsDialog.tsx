import "./settings.css";
import { useEffect, useState } from "react";
import { DialogFrame } from "../dialogs/DialogFrame";
import { formatDate, THEMES, ZOOM_CHOICES, type Preferences, type Theme } from "./preferences";

import type { Invoke } from "../ipc/commands";

export interface SettingsDialogProps {
  initial: Preferences;
  invoke: Invoke;
  /** stores the settings; a failure is shown in the dialog */
  onSave: (next: Preferences) => Promise<void>;
  onClose: () => void;
}

type FormatChoice = "locale" | "iso" | "pattern";

const choiceOf = (format: string): FormatChoice => (format === "locale" || format === "iso" ? format : "pattern");
const THEME_LABELS: Record<Theme, string> = { system: "As the system", light: "Light", dark: "Dark" };

/** The remembered automation switch, when this build has one (`get_automation`); null otherwise. */
function useAutomationSetting(invoke: Invoke) {
  const [remembered, setRemembered] = useState<boolean | null>(null);
  useEffect(() => {
    let live = true;
    invoke("get_automation", {})
      .then((v) => {
        const r = v && typeof v === "object" ? (v as { remembered?: unknown }).remembered : undefined;
        if (live && typeof r === "boolean") setRemembered(r);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [invoke]);
  return remembered;
}

/** The Settings dialog: date format, default zoom, theme and the automation switch. */
export function SettingsDialog({ initial, invoke, onSave, onClose }: SettingsDialogProps) {
  const [choice, setChoice] = useState<FormatChoice>(choiceOf(initial.date_format));
  const [pattern, setPattern] = useState(choiceOf(initial.date_format) === "pattern" ? initial.date_format : "DD.MM.YYYY");
  const [zoom, setZoom] = useState(initial.default_zoom);
  const [theme, setTheme] = useState<Theme>(initial.theme);
  const automationStored = useAutomationSetting(invoke);
  const [automation, setAutomation] = useState<boolean | null>(null);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  const format = choice === "pattern" ? pattern.trim() || "YYYY-MM-DD" : choice;
  const example = formatDate(new Date(), format);

  const save = async (e: React.FormEvent) => {
    e.preventDefault();
    setBusy(true);
    setError("");
    try {
      await onSave({ date_format: format, default_zoom: zoom, theme });
      if (automation !== null && automation !== automationStored) await invoke("set_automation", { enabled: automation });
      onClose();
    } catch (err) {
      setError(err instanceof Error ? err.message : String(err));
      setBusy(false);
    }
  };

  return (
    <DialogFrame title="Settings" onDismiss={onClose} testId="settings-dialog" className="settings-dialog">
      <form onSubmit={save}>
        <div className="dialog-field">
          <label htmlFor="settings-date-format">Date format</label>
          <select id="settings-date-format" data-testid="settings-date-format" value={choice} onChange={(e) => setChoice(e.target.value as FormatChoice)}>
            <option value="locale">As the system writes dates</option>
            <option value="iso">ISO 8601 (YYYY-MM-DD)</option>
            <option value="pattern">Pattern…</option>
          </select>
          {choice === "pattern" && (
            <input
              type="text"
              aria-label="Date pattern"
              data-testid="settings-date-pattern"
              value={pattern}
              onChange={(e) => setPattern(e.target.value)}
              className="settings-pattern"
            />
          )}
          <div className="settings-hint" data-testid="settings-date-example">
            {choice === "pattern" ? "YYYY, YY, MM, M, DD, D · " : ""}Today: {example}
          </div>
        </div>
        <div className="dialog-field">
          <label htmlFor="settings-zoom">Zoom when a document opens</label>
          <select id="settings-zoom" data-testid="settings-zoom" value={String(zoom)} onChange={(e) => setZoom(Number(e.target.value))}>
            {(ZOOM_CHOICES.includes(zoom as (typeof ZOOM_CHOICES)[number]) ? ZOOM_CHOICES : [...ZOOM_CHOICES, zoom].sort((a, b) => a - b)).map((z) => (
              <option key={z} value={String(z)}>
                {Math.round(z * 100)} %
              </option>
            ))}
          </select>
        </div>
        <div className="dialog-field">
          <label htmlFor="settings-theme">Theme</label>
          <select id="settings-theme" data-testid="settings-theme" value={theme} onChange={(e) => setTheme(e.target.value as Theme)}>
            {THEMES.map((t) => (
              <option key={t} value={t}>
                {THEME_LABELS[t]}
              </option>
            ))}
          </select>
        </div>
        {automationStored !== null && (
          <div className="dialog-field settings-check">
            <label>
              <input
                type="checkbox"
                data-testid="settings-automation"
                checked={automation ?? automationStored}
                onChange={(e) => setAutomation(e.target.checked)}
              />
              Let programs on this computer drive the app (automation)
            </label>
          </div>
        )}
        {error && <div className="settings-error">{error}</div>}
        <div className="dialog-actions">
          <button type="button" className="btn" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="btn btn-primary" data-testid="settings-save" disabled={busy}>
            Save
          </button>
        </div>
      </form>
    </DialogFrame>
  );
}
