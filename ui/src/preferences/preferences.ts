// The user's settings as the interface reads them from "settings.json" (through `get_settings`):
// how dates are written, the zoom a document opens at, and the colour theme. Reading is lenient:
// a missing or unusable value is the default, so a damaged file never stops the interface.

export type Theme = "system" | "light" | "dark";

/** "locale": the locale's short numeric date; "iso": ISO 8601 (2026-12-15); anything else a pattern. */
export type DateFormat = string;

export interface Preferences {
  date_format: DateFormat;
  default_zoom: number;
  theme: Theme;
}

export const DEFAULT_PREFERENCES: Preferences = { date_format: "locale", default_zoom: 1, theme: "system" };

export const ZOOM_CHOICES = [0.5, 0.75, 1, 1.25, 1.5, 2, 3] as const;
export const THEMES: readonly Theme[] = ["system", "light", "dark"];

/** The settings from the stored object; every key that is missing or not usable takes its default. */
export function readPreferences(stored: unknown): Preferences {
  const o = stored && typeof stored === "object" && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  const format = typeof o.date_format === "string" && o.date_format.trim() !== "" ? o.date_format : DEFAULT_PREFERENCES.date_format;
  const zoom = typeof o.default_zoom === "number" && Number.isFinite(o.default_zoom) && o.default_zoom >= 0.25 && o.default_zoom <= 4 ? o.default_zoom : DEFAULT_PREFERENCES.default_zoom;
  const theme = THEMES.includes(o.theme as Theme) ? (o.theme as Theme) : DEFAULT_PREFERENCES.theme;
  return { date_format: format, default_zoom: zoom, theme };
}

const two = (n: number) => String(n).padStart(2, "0");

/**
 * The pattern letters: YYYY (2026), YY (26), MM (07), M (7), DD (05), D (5); anything else is
 * written as it stands ("DD.MM.YYYY" gives 05.07.2026).
 */
export function formatWithPattern(date: Date, pattern: string): string {
  const tokens: [string, () => string][] = [
    ["YYYY", () => String(date.getFullYear()).padStart(4, "0")],
    ["YY", () => two(date.getFullYear() % 100)],
    ["MM", () => two(date.getMonth() + 1)],
    ["M", () => String(date.getMonth() + 1)],
    ["DD", () => two(date.getDate())],
    ["D", () => String(date.getDate())],
  ];
  let out = "";
  let i = 0;
  outer: while (i < pattern.length) {
    for (const [token, value] of tokens) {
      if (pattern.startsWith(token, i)) {
        out += value();
        i += token.length;
        continue outer;
      }
    }
    out += pattern[i];
    i += 1;
  }
  return out;
}

/** A date written in the chosen format (the local calendar day). */
export function formatDate(date: Date, format: DateFormat, locale?: string): string {
  if (format === "locale") return date.toLocaleDateString(locale, { year: "numeric", month: "numeric", day: "numeric" });
  if (format === "iso") return formatWithPattern(date, "YYYY-MM-DD");
  return formatWithPattern(date, format);
}

/** What a date input shows as its hint: the pattern, or an example for the locale's form. */
export function dateHint(format: DateFormat, locale?: string): string {
  if (format === "locale") return formatDate(new Date(2026, 11, 31), "locale", locale);
  if (format === "iso") return "YYYY-MM-DD";
  return format;
}
