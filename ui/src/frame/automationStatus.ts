// The automation bridge's state as the core reports it (get_automation, set_automation and the
// "automation-changed" event).

export interface AutomationStatus {
  /** The bridge accepts connections now. */
  listening: boolean;
  /** The loopback port it listens on, when listening. */
  port: number | null;
  /** The remembered setting. */
  remembered: boolean;
  /** Asked for when the app started (--automation, VELLUMARK_AUTOMATION): the setting cannot turn it off. */
  required: boolean;
}

export const AUTOMATION_OFF: AutomationStatus = { listening: false, port: null, remembered: false, required: false };

/** Reads a status value; anything malformed counts as off. */
export function parseAutomationStatus(value: unknown): AutomationStatus {
  if (typeof value !== "object" || value === null) return AUTOMATION_OFF;
  const v = value as Record<string, unknown>;
  const port = typeof v.port === "number" && Number.isInteger(v.port) && v.port > 0 ? v.port : null;
  return {
    listening: v.listening === true,
    port: v.listening === true ? port : null,
    remembered: v.remembered === true,
    required: v.required === true,
  };
}

/** The tooltip of the indicator shown while the bridge listens. */
export function automationTitle(status: AutomationStatus): string {
  const where = status.port !== null ? `127.0.0.1:${status.port}` : "the loopback address";
  return `Automation is on: programs on this computer can drive this window through ${where}`;
}
