import { errorText } from "../ipc/invoke";

/** The core's words when a document cannot be opened without (the right) password. */
export const PASSWORD_ERROR_TEXT = "Password required or incorrect password";

/**
 * True when opening failed for want of a password. The core has then already asked for one
 * (the password dialog is open), so the failure is not shown a second time as a message.
 */
export function needsPassword(error: unknown): boolean {
  return errorText(error).includes(PASSWORD_ERROR_TEXT);
}
