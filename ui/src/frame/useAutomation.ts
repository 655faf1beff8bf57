import { useEffect, useState } from "react";

import { commands } from "../ipc/commands";
import { listenEvent } from "../ipc/invoke";
import { AUTOMATION_OFF, parseAutomationStatus, type AutomationStatus } from "./automationStatus";

/**
 * The automation bridge's state, kept current by the "automation-changed" event (the Settings
 * dialog's switch changes it through set_automation).
 */
export function useAutomation() {
  const [status, setStatus] = useState<AutomationStatus>(AUTOMATION_OFF);

  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | undefined;
    try {
      unlisten = listenEvent("automation-changed", (payload) => {
        if (live) setStatus(parseAutomationStatus(payload));
      });
    } catch {
      // No native side (tests, a plain browser): automation stays off.
    }
    commands.get_automation()
      .then((value) => {
        if (live) setStatus(parseAutomationStatus(value));
      })
      .catch(() => {});
    return () => {
      live = false;
      unlisten?.();
    };
  }, []);

  return { status };
}
