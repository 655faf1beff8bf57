// The records exchanged with the core, in their JSON form.

export interface StampField {
  key: string;
  label: string;
  field_type: string;
  default_value: string;
}

interface ElementStyle {
  opacity?: number | null;
  rotation?: number | null;
}

export interface RectElement extends ElementStyle {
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

export interface TextElement extends ElementStyle {
  type: "text";
  x: number;
  y: number;
  content: string;
  fontSize?: number | null;
  fontFamily?: string | null;
  color?: string | null;
  align?: string | null;
}

export interface LineElement extends ElementStyle {
  type: "line";
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  stroke?: string | null;
  strokeWidth?: number | null;
}

export interface EllipseElement extends ElementStyle {
  type: "ellipse";
  cx: number;
  cy: number;
  rx: number;
  ry: number;
  fill?: string | null;
  stroke?: string | null;
  strokeWidth?: number | null;
}

export interface ImageElement extends ElementStyle {
  type: "image";
  x: number;
  y: number;
  w: number;
  h: number;
  src: string;
}

export interface PathElement extends ElementStyle {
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

export type FieldValues = Record<string, string>;

export interface SaveStamp {
  template_id: string;
  template_name: string;
  page_index: number;
  x: number;
  y: number;
  width: number;
  height: number;
  fields: FieldValues;
  color?: string | null;
  elements?: StampElement[] | null;
  rotation?: number | null;
}

export interface PageInfo {
  index: number;
  width: number;
  height: number;
}

export interface DocumentInfo {
  path: string;
  page_count: number;
  pages: PageInfo[];
  has_digital_signatures: boolean;
  /** A certification of the document allows no annotations: stamps break it. */
  stamps_break_certification?: boolean;
  /** Save As cannot add an update and rewrites the whole file (damaged or encrypted). */
  save_rewrites_file?: boolean;
  /** Stamps this program saved into the document before, in page order. */
  stamps?: SaveStamp[];
}
