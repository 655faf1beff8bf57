// The page<->native contract the window provides on `window`. Every access goes through
// `nativeHook`, which fails with a clear error when the window did not provide the function.

export interface HttpResponse {
  status: number;
  body: string;
}

export interface NativeHooks {
  __vellumark_invoke: (name: string, args: Record<string, unknown>) => Promise<unknown>;
  __vellumark_listen: (event: string, handler: (payload: unknown) => void) => () => void;
  __vellumark_ready: () => void;
  __vellumark_open_url: (url: string) => void;
  __vellumark_http_get: (url: string) => Promise<HttpResponse>;
}

export function nativeHook<K extends keyof NativeHooks>(name: K): NativeHooks[K] {
  const fn = (window as unknown as Partial<NativeHooks>)[name];
  if (typeof fn !== "function") {
    throw new Error(`The native window does not provide ${name}`);
  }
  return fn as NativeHooks[K];
}
