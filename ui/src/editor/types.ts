// The records the editor and the palette work on (their JSON form as the core reads it).

export interface StampField {
  key: string;
  label: string;
  field_type: string;
  default_value: string;
}

interface ElementCommon {
  opacity?: number | null;
  rotation?: number | null;
}

export interface RectElement extends ElementCommon {
  type: "rect";
  x: number;
  y: number;
  w: number;
  h: number;
  fill?: string | null;
  stroke?: string | null;
  strokeWidth?: number | null;
  cornerRadius?: number | null;
}

export interface TextElement extends ElementCommon {
  type: "text";
  x: number;
  y: number;
  content: string;
  fontSize?: number | null;
  fontFamily?: string | null;
  color?: string | null;
  align?: string | null;
}

export interface LineElement extends ElementCommon {
  type: "line";
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  stroke?: string | null;
  strokeWidth?: number | null;
}

export interface EllipseElement extends ElementCommon {
  type: "ellipse";
  cx: number;
  cy: number;
  rx: number;
  ry: number;
  fill?: string | null;
  stroke?: string | null;
  strokeWidth?: number | null;
}

export interface ImageElement extends ElementCommon {
  type: "image";
  x: number;
  y: number;
  w: number;
  h: number;
  src: string;
}

export interface PathElement extends ElementCommon {
  type: "path";
  d: string;
  fill?: string | null;
  stroke?: string | null;
  strokeWidth?: number | null;
}

export type StampElement =
  | RectElement
  | TextElement
  | LineElement
  | EllipseElement
  | ImageElement
  | PathElement;

export type ElementType = StampElement["type"];

/** A partial element as the property panel and the canvas write it back. */
export type ElementPatch = Record<string, unknown>;

export interface StampTemplate {
  id: string;
  name: string;
  fields: StampField[];
  color: string;
  width?: number | null;
  height?: number | null;
  elements?: StampElement[] | null;
  rotation?: number | null;
}
