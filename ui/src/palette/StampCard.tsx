import { FileOutput, Pencil } from "lucide-react";
import type { KeyboardEvent, MouseEvent } from "react";
import type { StampTemplate } from "../editor/types";
import { templateFields } from "../editor/fields";
import { stampTestId } from "./testIds";

export interface StampCardProps {
  template: StampTemplate;
  armed: boolean;
  onPress: (template: StampTemplate, x: number, y: number) => void;
  onClick: (template: StampTemplate) => void;
  onEdit: (template: StampTemplate) => void;
  onExport: (template: StampTemplate) => void;
  /** just imported: drawn out for a moment */
  fresh?: boolean;
  onContextMenu: (template: StampTemplate, x: number, y: number) => void;
  /** Enter on the focused card (Space arms it, as a click does) */
  onPlace?: (template: StampTemplate) => void;
}

/** The armed look in the template's colour: its border, and its colour at "15" alpha behind. */
export function armedStyle(template: StampTemplate, armed: boolean) {
  if (!armed || !template.color) return undefined;
  return { borderColor: template.color, background: template.color + "15" };
}

/** One template in the palette: name, field labels, the edit button. */
export function StampCard({ template, armed, onPress, onClick, onEdit, onExport, fresh = false, onContextMenu, onPlace }: StampCardProps) {
  const labels = templateFields(template).map((f) => f.label).join(", ");
  const press = (e: MouseEvent) => {
    if (e.button !== 0) return;
    if ((e.target as HTMLElement).closest(".stamp-card-actions")) return;
    e.preventDefault();
    onPress(template, e.clientX, e.clientY);
  };
  const key = (e: KeyboardEvent) => {
    if (e.target !== e.currentTarget) return; // the card's own buttons keep their keys
    if (e.key === "Enter" && onPlace) {
      e.preventDefault();
      onPlace(template);
    } else if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      onClick(template);
    }
  };
  return (
    <div
      tabIndex={0}
      role="button"
      aria-pressed={armed}
      onKeyDown={key}
      className={["stamp-card", armed ? "armed" : "", fresh ? "fresh" : ""].filter(Boolean).join(" ")}
      data-template-id={template.id}
      style={armedStyle(template, armed)}
      data-testid={stampTestId(template.name)}
      onMouseDown={press}
      onClick={() => onClick(template)}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
        onContextMenu(template, e.clientX, e.clientY);
      }}
    >
      <div className="stamp-card-name" style={template.color ? { color: template.color } : undefined}>
        {template.name}
      </div>
      {labels && <div className="stamp-card-fields">{labels}</div>}
      <span className="stamp-card-actions">
        <button
          type="button"
          className="stamp-card-edit"
          data-tip="Edit stamp"
          aria-label="Edit stamp"
          onClick={(e) => {
            e.stopPropagation();
            onEdit(template);
          }}
        >
          <Pencil size={12} aria-hidden />
        </button>
        <button
          type="button"
          className="stamp-card-export"
          data-tip="Export stamp to a file"
          aria-label="Export stamp to a file"
          data-testid="export-stamp"
          onClick={(e) => {
            e.stopPropagation();
            onExport(template);
          }}
        >
          <FileOutput size={12} aria-hidden />
        </button>
      </span>
    </div>
  );
}
