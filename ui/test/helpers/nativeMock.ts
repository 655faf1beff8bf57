// A stand-in for the native window's page<->native functions, for DOM tests.
import { vi } from "vitest";
import { callProblem } from "../../src/ipc/contractCheck";

// Calls that broke the generated contract since the last check (test/setup.ts fails the test).
const violations: string[] = [];

/** The contract violations seen since the last call, which clears them. */
export function takeContractViolations(): string[] {
  return violations.splice(0);
}

export type Handler = (args: Record<string, unknown>) => unknown;

export interface NativeMock {
  invoke: ReturnType<typeof vi.fn>;
  calls: (name: string) => Record<string, unknown>[];
  emit: (event: string, payload?: unknown) => void;
  listeners: Map<string, Set<(payload: unknown) => void>>;
  openUrl: ReturnType<typeof vi.fn>;
  httpGet: ReturnType<typeof vi.fn>;
  ready: ReturnType<typeof vi.fn>;
  /** The requests to the native window, as (action, data). */
  windowOps: ReturnType<typeof vi.fn>;
  restore: () => void;
}

const KEYS = [
  "__vellumark_invoke",
  "__vellumark_listen",
  "__vellumark_ready",
  "__vellumark_open_url",
  "__vellumark_http_get",
  "__vellumark_window",
];

/**
 * Installs the native functions on `window`. A handler's value is the command's result; a
 * thrown Error (or a rejected promise) is its error text. Every call is checked against the
 * generated contract first: an unknown command, a missing, ill-typed or unknown argument is
 * rejected and fails the test, whether or not the caller looks at the error.
 */
export function installNative(handlers: Record<string, Handler>): NativeMock {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const invoke = vi.fn(async (name: string, args: Record<string, unknown>) => {
    const problem = callProblem(name, args);
    if (problem) {
      violations.push(problem);
      throw new Error(`contract: ${problem}`);
    }
    const h = handlers[name];
    if (!h) throw new Error(`unknown command ${name}`);
    return await h(args);
  });
  const w = window as unknown as Record<string, unknown>;
  const openUrl = vi.fn();
  const httpGet = vi.fn(async () => ({ status: 200, body: '{"version":"0.6.15"}' }));
  const ready = vi.fn();
  const windowOps = vi.fn(async () => null);
  w.__vellumark_window = windowOps;
  w.__vellumark_invoke = invoke;
  w.__vellumark_listen = (event: string, handler: (payload: unknown) => void) => {
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event)!.add(handler);
    return () => listeners.get(event)!.delete(handler);
  };
  w.__vellumark_ready = ready;
  w.__vellumark_open_url = openUrl;
  w.__vellumark_http_get = httpGet;
  return {
    invoke,
    calls: (name) => invoke.mock.calls.filter((c) => c[0] === name).map((c) => c[1] as Record<string, unknown>),
    emit: (event, payload?: unknown) => listeners.get(event)?.forEach((h) => h(payload)),
    listeners,
    openUrl,
    httpGet,
    ready,
    windowOps,
    restore: () => KEYS.forEach((k) => delete w[k]),
  };
}

/** A promise whose settling the test controls. */
export function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
