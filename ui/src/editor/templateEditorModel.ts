// The template editor's working copy and its undo history, as immutable state with pure
// operations: each operation takes a model and returns the next one.

import { effectiveFields } from "./fields";
import { recolourElements } from "./markColour";
import type { ElementPatch, StampElement, StampField, StampTemplate } from "./types";

export const HISTORY_LIMIT = 50;
export const DEFAULT_CANVAS_WIDTH = 200;
export const DEFAULT_CANVAS_HEIGHT = 80;

export interface TemplateEditorModel {
  readonly template: StampTemplate;
  readonly elements: readonly StampElement[];
  readonly selectedIndex: number | null;
  readonly canvasWidth: number;
  readonly canvasHeight: number;
  readonly undoStack: readonly (readonly StampElement[])[];
  readonly redoStack: readonly (readonly StampElement[])[];
  /**
   * The input being typed into ("3:x"): further changes from it join the change already
   * recorded, so that typing "24.5" is one undo step. Cleared when the input is left.
   */
  readonly typing: string | null;
}

function deepCopy(list: readonly StampElement[]): StampElement[] {
  return list.map((e) => JSON.parse(JSON.stringify(e)) as StampElement);
}

function sizeOr(value: number | null | undefined, fallback: number): number {
  return value ? value : fallback;
}

/** Opens the editor on a template, completed by `normalize` (generated drawing for a bare template). */
export function createTemplateEditorModel(
  t: StampTemplate,
  normalize: (t: StampTemplate) => StampTemplate,
): TemplateEditorModel {
  const template = normalize(t);
  return {
    template,
    elements: deepCopy(template.elements ?? []),
    selectedIndex: null,
    canvasWidth: sizeOr(template.width, DEFAULT_CANVAS_WIDTH),
    canvasHeight: sizeOr(template.height, DEFAULT_CANVAS_HEIGHT),
    undoStack: [],
    redoStack: [],
    typing: null,
  };
}

/** A recorded change: the current list goes onto the undo stack (oldest dropped past the limit). */
function record(
  m: TemplateEditorModel,
  elements: StampElement[],
  selectedIndex = m.selectedIndex,
  typing: string | null = null,
): TemplateEditorModel {
  if (typing !== null && m.typing === typing) return { ...m, elements, selectedIndex };
  const undoStack = [...m.undoStack, deepCopy(m.elements)];
  while (undoStack.length > HISTORY_LIMIT) undoStack.shift();
  return { ...m, elements, selectedIndex, undoStack, redoStack: [], typing };
}

export function setElements(
  m: TemplateEditorModel,
  next: readonly StampElement[] | ((current: readonly StampElement[]) => readonly StampElement[]),
): TemplateEditorModel {
  const list = typeof next === "function" ? next(m.elements) : next;
  return record(m, [...list]);
}

export function addElement(m: TemplateEditorModel, element: StampElement): TemplateEditorModel {
  return record(m, [...m.elements, element], m.elements.length);
}

/**
 * Merges `patch` into the element. With `typing` (the input's name), changes from the same input
 * one after another are one undo step, until `endTyping`.
 */
export function updateElement(m: TemplateEditorModel, index: number, patch: ElementPatch, typing?: string): TemplateEditorModel {
  if (index < 0 || index >= m.elements.length) return m;
  const elements = m.elements.map((e, i) => (i === index ? ({ ...e, ...patch } as StampElement) : e));
  return record(m, elements, m.selectedIndex, typing === undefined ? null : `${index}:${typing}`);
}

/** The user left the input: the next change is a step of its own. */
export function endTyping(m: TemplateEditorModel): TemplateEditorModel {
  return m.typing === null ? m : { ...m, typing: null };
}

export function deleteElement(m: TemplateEditorModel, index: number): TemplateEditorModel {
  if (index < 0 || index >= m.elements.length) return m;
  return record(m, m.elements.filter((_, i) => i !== index), null);
}

function swap(list: readonly StampElement[], a: number, b: number): StampElement[] {
  const copy = [...list];
  [copy[a], copy[b]] = [copy[b], copy[a]];
  return copy;
}

/** Swaps the element with the next one (drawn later, so above); nothing for the last. */
export function moveElementUp(m: TemplateEditorModel, index: number): TemplateEditorModel {
  if (index < 0 || index >= m.elements.length - 1) return m;
  return record(m, swap(m.elements, index, index + 1), index + 1);
}

/** Swaps the element with the previous one; nothing for the first. */
export function moveElementDown(m: TemplateEditorModel, index: number): TemplateEditorModel {
  if (index <= 0 || index >= m.elements.length) return m;
  return record(m, swap(m.elements, index, index - 1), index - 1);
}

export function setSelectedIndex(m: TemplateEditorModel, index: number | null): TemplateEditorModel {
  return { ...m, selectedIndex: index, typing: null };
}

export function setCanvasSize(m: TemplateEditorModel, width: number, height: number): TemplateEditorModel {
  return { ...m, canvasWidth: width, canvasHeight: height };
}

export function setTemplateName(m: TemplateEditorModel, name: string): TemplateEditorModel {
  return { ...m, template: { ...m.template, name } };
}

/**
 * Sets the mark colour. With `recolour`, the elements painted in the old mark colour or a shade
 * of it follow to the new one; that change of the elements is recorded, and the picker's moves
 * one after another are one undo step (until `endTyping`). The colour itself is not undone.
 */
export function setTemplateColor(m: TemplateEditorModel, color: string, recolour = false): TemplateEditorModel {
  const next = { ...m, template: { ...m.template, color } };
  if (!recolour) return next;
  const elements = recolourElements(m.elements, m.template.color, color);
  if (elements.every((el, i) => el === m.elements[i])) return next;
  return record(next, elements, m.selectedIndex, "template:color");
}

export function setTemplateRotation(m: TemplateEditorModel, rotation: number): TemplateEditorModel {
  return { ...m, template: { ...m.template, rotation } };
}

/** The listed fields (placeholders in texts add derived ones; see fields.ts). Not recorded for undo. */
export function setFields(m: TemplateEditorModel, fields: readonly StampField[]): TemplateEditorModel {
  return { ...m, template: { ...m.template, fields: fields.map((f) => ({ ...f })) } };
}

export function undo(m: TemplateEditorModel): TemplateEditorModel {
  if (m.undoStack.length === 0) return m;
  const undoStack = m.undoStack.slice(0, -1);
  const elements = deepCopy(m.undoStack[m.undoStack.length - 1]);
  return { ...m, elements, undoStack, redoStack: [...m.redoStack, deepCopy(m.elements)], selectedIndex: null, typing: null };
}

export function redo(m: TemplateEditorModel): TemplateEditorModel {
  if (m.redoStack.length === 0) return m;
  const redoStack = m.redoStack.slice(0, -1);
  const elements = deepCopy(m.redoStack[m.redoStack.length - 1]);
  return { ...m, elements, redoStack, undoStack: [...m.undoStack, deepCopy(m.elements)], selectedIndex: null, typing: null };
}

export function canUndo(m: TemplateEditorModel): boolean {
  return m.undoStack.length > 0;
}

export function canRedo(m: TemplateEditorModel): boolean {
  return m.redoStack.length > 0;
}

/**
 * The edited template: canvas size, element list and the fields the Fields section shows (the
 * listed ones and one for every other placeholder), every other property as held.
 */
export function getTemplate(m: TemplateEditorModel): StampTemplate {
  return {
    ...m.template,
    fields: effectiveFields(m.template.fields ?? [], m.elements),
    width: m.canvasWidth,
    height: m.canvasHeight,
    elements: deepCopy(m.elements),
  };
}

/** Something would be lost by closing without saving: the template differs from `opened`. */
export function hasUnsavedChanges(m: TemplateEditorModel, opened: StampTemplate): boolean {
  return JSON.stringify(getTemplate(m)) !== JSON.stringify(opened);
}
