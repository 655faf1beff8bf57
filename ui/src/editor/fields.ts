// The template's fields as the editor shows them: every "{{key}}" written in a text element is a
// field, whether or not the template lists it yet. Pure functions over the field list and the
// elements; the editor keeps the listed fields and derives the rest on every change.

import { normalizeTemplate } from "../preview/defaults";
import type { StampElement, StampField, StampTemplate } from "./types";

/** The template-name placeholder: a key of its own only when a field is named so. */
export const NAME_KEY = "name";

/** What a date field's default holds to start at the day the stamp is placed. */
export const TODAY = "today";

/** A date field's default that means the day of placing: "today", or nothing (as older templates have it). */
export function isTodayDefault(value: string | null | undefined): boolean {
  return !value || value.trim() === "" || value.trim().toLowerCase() === TODAY;
}

const PLACEHOLDER = /\{\{([^{}]+)\}\}/g;

/** The keys of the "{{key}}" placeholders in one text, in order of first appearance. */
export function placeholderKeys(text: string): string[] {
  const keys: string[] = [];
  for (const m of text.matchAll(PLACEHOLDER)) {
    if (!keys.includes(m[1])) keys.push(m[1]);
  }
  return keys;
}

/** The placeholder keys of every text element, in element order, each once. */
export function usedKeys(elements: readonly StampElement[]): string[] {
  const keys: string[] = [];
  for (const el of elements) {
    if (el.type !== "text") continue;
    for (const k of placeholderKeys(el.content ?? "")) if (!keys.includes(k)) keys.push(k);
  }
  return keys;
}

/** A readable label for a key: "inspector" → "Inspector", "due_date" → "Due date", "checkedBy" → "Checked by". */
export function labelForKey(key: string): string {
  const words = key
    .replace(/([a-z0-9])([A-Z])/g, "$1 $2")
    .split(/[\s_\-.]+/)
    .filter((w) => w !== "");
  if (words.length === 0) return key;
  const text = words.map((w) => w.toLowerCase()).join(" ");
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** A key that names a date ("date", "due_date", "dateSigned", "signed-date") makes a date field. */
export function typeForKey(key: string): "text" | "date" {
  return /(^|[_\-.\s])date($|[_\-.\s])|^date[A-Z]|[a-z]Date$/.test(key) || key.toLowerCase() === "date" ? "date" : "text";
}

/** The field a new placeholder stands for, until the user says otherwise. */
export function fieldForKey(key: string): StampField {
  const field_type = typeForKey(key);
  return { key, label: labelForKey(key), field_type, default_value: field_type === "date" ? TODAY : "" };
}

export interface FieldRow {
  field: StampField;
  /** some text element holds its placeholder */
  used: boolean;
  /** not listed by the template yet: derived from a placeholder */
  derived: boolean;
}

/**
 * The Fields section: the listed fields in their order, then a derived field for every other
 * placeholder key in order of first use. "{{name}}" is the template's name, not a field, unless
 * a field is listed under that key.
 */
export function fieldRows(fields: readonly StampField[], elements: readonly StampElement[]): FieldRow[] {
  const used = usedKeys(elements);
  const listed = new Set(fields.map((f) => f.key));
  const rows: FieldRow[] = fields.map((field) => ({ field, used: used.includes(field.key), derived: false }));
  for (const key of used) {
    if (listed.has(key) || key === NAME_KEY) continue;
    rows.push({ field: fieldForKey(key), used: true, derived: true });
  }
  return rows;
}

/** The fields the template is saved with: exactly the rows the Fields section shows. */
export function effectiveFields(fields: readonly StampField[], elements: readonly StampElement[]): StampField[] {
  return fieldRows(fields, elements).map((r) => ({ ...r.field }));
}

/**
 * The fields a template asks for when placed: its listed fields and one for every other
 * placeholder in its texts (a template saved before the editor listed them still asks).
 */
export function templateFields(t: StampTemplate): StampField[] {
  return effectiveFields(t.fields ?? [], normalizeTemplate(t).elements ?? []);
}

/** Replaces one field (found by key) with the given properties; derived rows become listed. */
export function updateField(
  fields: readonly StampField[],
  elements: readonly StampElement[],
  key: string,
  patch: Partial<Omit<StampField, "key">>,
): StampField[] {
  return effectiveFields(fields, elements).map((f) => (f.key === key ? { ...f, ...patch } : f));
}

/** Removes a field; a field whose placeholder is still used comes back as a derived row. */
export function removeField(fields: readonly StampField[], elements: readonly StampElement[], key: string): StampField[] {
  return effectiveFields(fields, elements).filter((f) => f.key !== key);
}

/** Moves a field one place up (-1) or down (+1) in the order the placement dialog asks. */
export function moveField(fields: readonly StampField[], elements: readonly StampElement[], key: string, by: -1 | 1): StampField[] {
  const list = effectiveFields(fields, elements);
  const i = list.findIndex((f) => f.key === key);
  const j = i + by;
  if (i < 0 || j < 0 || j >= list.length) return list;
  [list[i], list[j]] = [list[j], list[i]];
  return list;
}

/** Why a typed key cannot be a new field, or null when it can. */
export function keyProblem(key: string, fields: readonly StampField[], elements: readonly StampElement[]): string | null {
  if (key === "") return "Type a key";
  if (/[{}\s]/.test(key)) return "A key has no spaces or braces";
  if (key === NAME_KEY) return "{{name}} is the stamp's name";
  if (effectiveFields(fields, elements).some((f) => f.key === key)) return "This field exists";
  return null;
}

/** Adds a new field for the key (listed at the end). */
export function addField(fields: readonly StampField[], elements: readonly StampElement[], key: string): StampField[] {
  return [...effectiveFields(fields, elements), fieldForKey(key)];
}

/** The text with "{{key}}" put in at `caret` (the end when absent), a space apart from a word before it. */
export function insertPlaceholder(text: string, key: string, caret?: number | null): { text: string; caret: number } {
  const at = caret === undefined || caret === null || caret < 0 || caret > text.length ? text.length : caret;
  const before = text.slice(0, at);
  const token = (before === "" || /\s$/.test(before) ? "" : " ") + "{{" + key + "}}";
  return { text: before + token + text.slice(at), caret: at + token.length };
}
