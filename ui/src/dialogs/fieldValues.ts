import { isTodayDefault } from "../editor/fields";
import { formatDate, type DateFormat } from "../preferences/preferences";
import { getPreferences } from "../preferences/store";
import type { FieldValues, StampField } from "../ipc/records";

/** Today's date in the date format of the settings (the locale's short numeric form unless set). */
export function todayText(now: Date = new Date(), format: DateFormat = getPreferences().date_format, locale?: string): string {
  return formatDate(now, format, locale);
}

/**
 * The values the inputs start with: the field's default, where a date field whose default is
 * "today" (or empty) starts at today.
 */
export function initialFieldValues(fields: StampField[], today: string): FieldValues {
  const values: FieldValues = {};
  for (const field of fields) {
    values[field.key] = field.field_type === "date" && isTodayDefault(field.default_value) ? today : field.default_value;
  }
  return values;
}

/** Remembered values replace the shown ones, except for dates and empty remembered texts. */
export function withRemembered(
  fields: StampField[],
  current: FieldValues,
  remembered: Record<string, unknown> | null | undefined,
): FieldValues {
  const next = { ...current };
  if (!remembered || typeof remembered !== "object") return next;
  for (const field of fields) {
    if (field.field_type === "date") continue;
    const value = remembered[field.key];
    if (typeof value === "string" && value !== "") next[field.key] = value;
  }
  return next;
}
