import { Circle, Image, Minus, Redo2, Square, Type, Undo2, type LucideIcon } from "lucide-react";
import type { AddKind } from "./newElements";
import { newElement } from "./newElements";
import type { StampElement } from "./types";

export interface EditorToolbarProps {
  onAddElement: (element: StampElement) => void;
  onUndo: () => void;
  onRedo: () => void;
  canUndo: boolean;
  canRedo: boolean;
  onImportImage: () => void;
  canvasWidth: number;
  canvasHeight: number;
}

const ADD_BUTTONS: { kind: AddKind; icon: LucideIcon; label: string; title: string }[] = [
  { kind: "rect", icon: Square, label: "Rect", title: "Add Rectangle" },
  { kind: "text", icon: Type, label: "Text", title: "Add Text" },
  { kind: "line", icon: Minus, label: "Line", title: "Add Line" },
  { kind: "ellipse", icon: Circle, label: "Ellipse", title: "Add Ellipse" },
];

const ICON = { size: 14, "aria-hidden": true } as const;

/** Undo, redo and the add buttons. */
export function EditorToolbar(p: EditorToolbarProps) {
  return (
    <div className="editor-toolbar">
      <button type="button" data-tip="Undo" aria-label="Undo" data-testid="editor-undo" disabled={!p.canUndo} onClick={p.onUndo}>
        <Undo2 {...ICON} />
      </button>
      <button type="button" data-tip="Redo" aria-label="Redo" data-testid="editor-redo" disabled={!p.canRedo} onClick={p.onRedo}>
        <Redo2 {...ICON} />
      </button>
      <span className="editor-toolbar-separator" />
      {ADD_BUTTONS.map((b) => (
        <button
          key={b.kind}
          type="button"
          data-tip={b.title}
          data-testid={`add-${b.kind}`}
          onClick={() => p.onAddElement(newElement(b.kind, p.canvasWidth, p.canvasHeight))}
        >
          <b.icon {...ICON} />
          {b.label}
        </button>
      ))}
      <button type="button" data-tip="Add Image" data-testid="add-image" onClick={p.onImportImage}>
        <Image {...ICON} />
        Image
      </button>
    </div>
  );
}
