import { automationTitle, type AutomationStatus } from "./automationStatus";

/** A small mark in the header while the automation bridge listens; nothing otherwise. */
export function AutomationIndicator({ status }: { status: AutomationStatus }) {
  if (!status.listening) return null;
  return (
    <span className="automation-indicator" data-testid="automation-indicator" role="note" tabIndex={0} data-tip={automationTitle(status)}>
      Automation on
    </span>
  );
}
