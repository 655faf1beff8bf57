import type { StampElement, StampField, StampTemplate } from "../ipc/records";
import { darkenColor, isHexColor, lightenColor } from "./colors";

export const DEFAULT_STAMP_WIDTH = 200;
export const DEFAULT_STAMP_COLOR = "#5533cc";

/** Height of a generated drawing (tests/shared_cases/default_sizes.json): 40 without fields, else 36 + 18 per field + 10. */
export function defaultStampHeight(fields: StampField[]): number {
  if (fields.length === 0) return 40;
  return 36 + 18 * fields.length + 10;
}

/**
 * The drawing generated for a template that has none of its own, as the PDF writer draws it
 * (tests/shared_cases/generated_looks.json): a see-through tint of the colour under a border in
 * the colour; the name centred in bold, or a title over one line per field.
 */
export function defaultElements(template: StampTemplate): StampElement[] {
  const fields = template.fields ?? [];
  const w = template.width || DEFAULT_STAMP_WIDTH;
  const h = template.height || defaultStampHeight(fields);
  const base = isHexColor(template.color) ? template.color : DEFAULT_STAMP_COLOR;
  const text = darkenColor(base, 0.6);
  const elements: StampElement[] = [
    { type: "rect", x: 0, y: 0, w, h, fill: lightenColor(base, 0.7), opacity: 0.35 },
    { type: "rect", x: 0, y: 0, w, h, stroke: base, strokeWidth: 2.5 },
  ];
  if (fields.length === 0) {
    elements.push({
      type: "text",
      x: w / 2,
      y: h / 2 - 8,
      content: template.name,
      fontSize: 22,
      fontFamily: "Helvetica-Bold",
      color: text,
      align: "center",
    });
    return elements;
  }
  elements.push({
    type: "text",
    x: 10,
    y: 14,
    content: template.name,
    fontSize: 16,
    fontFamily: "Helvetica-Bold",
    color: text,
  });
  fields.forEach((field, i) => {
    elements.push({
      type: "text",
      x: 10,
      y: 34 + 18 * i,
      content: `${field.label}: {{${field.key}}}`,
      fontSize: 9,
      fontFamily: "Helvetica",
      color: text,
    });
  });
  return elements;
}

/** A template with a drawing is returned as it is; otherwise a copy with size and drawing. */
export function normalizeTemplate(template: StampTemplate): StampTemplate {
  if (template.elements && template.elements.length > 0) return template;
  return {
    ...template,
    width: template.width || DEFAULT_STAMP_WIDTH,
    height: template.height || defaultStampHeight(template.fields ?? []),
    elements: defaultElements(template),
  };
}
