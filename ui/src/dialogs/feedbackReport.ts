export type FeedbackCategory = "bug" | "feature" | "general";

export const MIN_DESCRIPTION_LENGTH = 10;
export const TOO_SHORT_MESSAGE = "Please provide at least 10 characters of description.";
export const SEND_FAILED_MESSAGE = "Failed to send feedback";
/** Said when the computer has no network connection. */
export const OFFLINE_MESSAGE =
  "No network connection: your feedback was not sent. It is still here; send it again once this computer is online.";
/** Said when the request found no way to the feedback service (fetch fails with a TypeError). */
export const UNREACHABLE_MESSAGE =
  "The feedback service could not be reached (no network connection, or the service is down): your feedback was not sent. It is still here; try again later.";

export interface FeedbackInput {
  category: FeedbackCategory;
  description: string;
  email: string;
  version: string;
  platform: string;
  screenshot?: { dataUrl: string } | null;
  now: Date;
}

/** The message that refuses the form, or null when it can be sent. */
export function validateFeedback(description: string): string | null {
  return description.trim().length < MIN_DESCRIPTION_LENGTH ? TOO_SHORT_MESSAGE : null;
}

/** The report, with its keys in their fixed order; optional keys only when given. */
export function buildFeedbackReport(input: FeedbackInput): Record<string, string> {
  const report: Record<string, string> = {
    category: input.category,
    description: input.description.trim(),
  };
  const email = input.email.trim();
  if (email) report.email = email;
  report.version = input.version;
  report.platform = input.platform;
  report.timestamp = input.now.toISOString();
  if (input.screenshot) report.screenshot = input.screenshot.dataUrl;
  return report;
}

/** The paste hint names the platform's modifier key. */
export function pasteHint(platform: string): string {
  const key = platform.includes("Mac") ? "Cmd" : "Ctrl";
  return `Paste an image with ${key}+V or attach a file (PNG, JPG, GIF, WebP)`;
}

/** The name of a pasted image: "pasted-image." and the subtype ("png" when empty). */
export function pastedImageName(mimeType: string): string {
  const sub = mimeType.split("/")[1] ?? "";
  return `pasted-image.${sub || "png"}`;
}

/**
 * The text of a send failure. A request that never reached the service (the page's fetch fails
 * with a TypeError, whatever the engine's wording) is said plainly, and more plainly still when
 * the computer knows it is offline.
 */
export function sendFailureText(error: unknown, online = true): string {
  if (!online) return OFFLINE_MESSAGE;
  if (error instanceof TypeError) return UNREACHABLE_MESSAGE;
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "string" && error) return error;
  return SEND_FAILED_MESSAGE;
}
