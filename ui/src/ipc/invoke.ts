import { nativeHook } from "./native";

/** The text of a failure, as shown to the user: a command's error text stays unchanged. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  try {
    return JSON.stringify(error);
  } catch {
    return String(error);
  }
}

/** Drops the keys whose value is undefined: a missing optional value is left out. */
function withoutUndefined(args: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    if (value !== undefined) out[key] = value;
  }
  return out;
}

/**
 * Sends a command to the core and yields its JSON result. A failure rejects with an Error
 * whose message is the command's error text, unchanged.
 */
export async function invokeCommand<T = unknown>(
  name: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const invoke = nativeHook("__vellumark_invoke");
  try {
    return (await invoke(name, withoutUndefined(args))) as T;
  } catch (error) {
    if (error instanceof Error) throw error;
    throw new Error(errorText(error));
  }
}

/** Subscribes to an application event of the core; returns the unsubscribe function. */
export function listenEvent(event: string, handler: (payload: unknown) => void): () => void {
  return nativeHook("__vellumark_listen")(event, handler);
}

/** Opens a web address in the system browser. */
export function openUrl(url: string): void {
  nativeHook("__vellumark_open_url")(url);
}

/** GET through the shell's HTTP client. */
export function httpGet(url: string) {
  return nativeHook("__vellumark_http_get")(url);
}

/** Tells the window that the automation hooks are published. */
export function signalReady(): void {
  nativeHook("__vellumark_ready")();
}
