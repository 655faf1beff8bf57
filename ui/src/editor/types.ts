// The records the editor and the palette work on, as exchanged with the core.

export type {
  EllipseElement,
  ImageElement,
  LineElement,
  PathElement,
  RectElement,
  StampElement,
  StampField,
  StampTemplate,
  TextElement,
} from "../ipc/records";

import type { StampElement } from "../ipc/records";

export type ElementType = StampElement["type"];

/** A partial element as the property panel and the canvas write it back. */
export type ElementPatch = Record<string, unknown>;
