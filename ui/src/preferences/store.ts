// The settings held for the running page: loaded once at start, replaced when the Settings
// dialog saves. Components read them through `usePreferences`.

import { useSyncExternalStore } from "react";
import { DEFAULT_PREFERENCES, readPreferences, type Preferences, type Theme } from "./preferences";

import type { Invoke } from "../ipc/commands";

let current: Preferences = DEFAULT_PREFERENCES;
const listeners = new Set<() => void>();

function publish(next: Preferences) {
  current = next;
  applyTheme(next.theme);
  for (const l of listeners) l();
}

export function getPreferences(): Preferences {
  return current;
}

export function usePreferences(): Preferences {
  return useSyncExternalStore(
    (l) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
    () => current,
  );
}

/** The page's colour theme: "system" follows the desktop; light and dark are forced. */
export function applyTheme(theme: Theme) {
  if (typeof document === "undefined") return;
  if (theme === "system") delete document.documentElement.dataset.theme;
  else document.documentElement.dataset.theme = theme;
}

/** Reads the stored settings; a failure keeps the defaults. */
export async function loadPreferences(invoke: Invoke): Promise<Preferences> {
  try {
    publish(readPreferences(await invoke("get_settings", {})));
  } catch {
    publish(readPreferences(null));
  }
  return current;
}

/** Stores the settings and, once stored, uses them. */
export async function savePreferences(invoke: Invoke, next: Preferences): Promise<void> {
  await invoke("save_settings", { dateFormat: next.date_format, defaultZoom: next.default_zoom, theme: next.theme });
  publish(next);
}

/** For tests: back to the defaults. */
export function resetPreferencesForTest() {
  publish(DEFAULT_PREFERENCES);
}
