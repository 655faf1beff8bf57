// The records exchanged with the core, in their JSON form: as the generated contract declares
// them (made from the core's records when the program is built).
export type {
  BatchFailed,
  BatchOutcome,
  BatchWritten,
  DocumentInfo,
  EllipseElement,
  ImageElement,
  LineElement,
  Notice,
  PageInfo,
  PathElement,
  RectElement,
  SaveResult,
  SaveStamp,
  StampElement,
  StampField,
  StampTemplate,
  TextElement,
  AutomationStatus,
  WorkSession,
} from "@vellumark/contract";

export type FieldValues = Record<string, string>;
