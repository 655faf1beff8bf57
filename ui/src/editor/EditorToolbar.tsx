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

const ADD_BUTTONS: { kind: AddKind; label: string; title: string }[] = [
  { kind: "rect", label: "▭ Rect", title: "Add Rectangle" },
  { kind: "text", label: "T Text", title: "Add Text" },
  { kind: "line", label: "⎯ Line", title: "Add Line" },
  { kind: "ellipse", label: "○ Ellipse", title: "Add Ellipse" },
];

/** Undo, redo and the add buttons. */
export function EditorToolbar(p: EditorToolbarProps) {
  return (
    <div className="editor-toolbar">
      <button type="button" title="Undo" data-testid="editor-undo" disabled={!p.canUndo} onClick={p.onUndo}>
        ↩
      </button>
      <button type="button" title="Redo" data-testid="editor-redo" disabled={!p.canRedo} onClick={p.onRedo}>
        ↪
      </button>
      <span className="editor-toolbar-separator" />
      {ADD_BUTTONS.map((b) => (
        <button
          key={b.kind}
          type="button"
          title={b.title}
          data-testid={`add-${b.kind}`}
          onClick={() => p.onAddElement(newElement(b.kind, p.canvasWidth, p.canvasHeight))}
        >
          {b.label}
        </button>
      ))}
      <button type="button" title="Add Image" data-testid="add-image" onClick={p.onImportImage}>
        🖼 Image
      </button>
    </div>
  );
}
