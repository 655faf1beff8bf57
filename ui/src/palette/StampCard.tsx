import type { MouseEvent } from "react";
import type { StampTemplate } from "../editor/types";
import { templateFields } from "../editor/fields";
import { stampTestId } from "./testIds";

export interface StampCardProps {
  template: StampTemplate;
  armed: boolean;
  onPress: (template: StampTemplate, x: number, y: number) => void;
  onClick: (template: StampTemplate) => void;
  onEdit: (template: StampTemplate) => void;
  onContextMenu: (template: StampTemplate, x: number, y: number) => void;
}

/** The armed look in the template's colour: its border, and its colour at "15" alpha behind. */
export function armedStyle(template: StampTemplate, armed: boolean) {
  if (!armed || !template.color) return undefined;
  return { borderColor: template.color, background: template.color + "15" };
}

/** One template in the palette: name, field labels, the edit button. */
export function StampCard({ template, armed, onPress, onClick, onEdit, onContextMenu }: StampCardProps) {
  const labels = templateFields(template).map((f) => f.label).join(", ");
  const press = (e: MouseEvent) => {
    if (e.button !== 0) return;
    if ((e.target as HTMLElement).closest(".stamp-card-edit")) return;
    e.preventDefault();
    onPress(template, e.clientX, e.clientY);
  };
  return (
    <div
      className={armed ? "stamp-card armed" : "stamp-card"}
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
      <button
        type="button"
        className="stamp-card-edit"
        title="Edit stamp"
        onClick={(e) => {
          e.stopPropagation();
          onEdit(template);
        }}
      >
        ✎
      </button>
    </div>
  );
}
