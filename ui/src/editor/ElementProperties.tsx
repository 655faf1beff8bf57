import { ArrowDown, ArrowUp, Trash2 } from "lucide-react";
import { ColourInput } from "./ColourInput";
import { NumberInput } from "./NumberInput";
import { propertyInputs, type PropertyInput } from "./propertyFields";
import type { ElementPatch, StampElement } from "./types";

export interface ElementPropertiesProps {
  element: StampElement;
  index: number;
  /** `typing` names the input: its changes in a row are one undo step */
  onUpdate: (index: number, patch: ElementPatch, typing?: string) => void;
  /** the user left an input */
  onEndTyping?: () => void;
  onDelete: (index: number) => void;
  onMoveUp: (index: number) => void;
  onMoveDown: (index: number) => void;
  /** where the caret stands in a text input, as the user moves it */
  onCaret?: (prop: string, at: number) => void;
}

/** The side panel for the selected element: one input per property, each change one update. */
export function ElementProperties({ element, index, onUpdate, onEndTyping, onDelete, onMoveUp, onMoveDown, onCaret }: ElementPropertiesProps) {
  const values = element as unknown as Record<string, unknown>;
  const set = (prop: string, v: unknown) => onUpdate(index, { [prop]: v });
  const type = (prop: string, v: unknown) => onUpdate(index, { [prop]: v }, prop);

  const row = (input: PropertyInput, key: number) => {
    switch (input.kind) {
      case "separator":
        return <div key={key} className="prop-separator" />;
      case "hint":
        return (
          <div key={key} className="prop-hint">
            {input.text}
          </div>
        );
      case "imagePreview":
        return element.type === "image" && element.src ? (
          <div key={key} className="prop-row">
            <img className="prop-image-preview" src={element.src} alt="" />
          </div>
        ) : null;
      default: {
        const id = `prop-${input.prop}`;
        let control;
        if (input.kind === "number") {
          control = (
            <NumberInput
              id={id}
              data-testid={id}
              step={input.step ?? 1}
              rule={input.rule}
              value={values[input.prop]}
              onValue={(v) => type(input.prop, v)}
              onCommit={onEndTyping}
            />
          );
        } else if (input.kind === "colour") {
          control = <ColourInput id={id} value={values[input.prop]} clearable={input.clearable} onValue={(v) => type(input.prop, v)} onCommit={onEndTyping} />;
        } else if (input.kind === "text") {
          const v = values[input.prop];
          const prop = input.prop;
          control = (
            <input
              id={id}
              data-testid={id}
              type="text"
              value={typeof v === "string" ? v : ""}
              onChange={(e) => type(prop, e.target.value)}
              onBlur={onEndTyping}
              onSelect={(e) => onCaret?.(prop, e.currentTarget.selectionStart ?? e.currentTarget.value.length)}
            />
          );
        } else {
          const v = values[input.prop];
          const current = typeof v === "string" && input.options.some((o) => o.value === v) ? v : input.fallback;
          control = (
            <select id={id} data-testid={id} value={current} onChange={(e) => set(input.prop, e.target.value)}>
              {input.options.map((o) => (
                <option key={o.value} value={o.value}>
                  {o.label}
                </option>
              ))}
            </select>
          );
        }
        return (
          <div key={key} className="prop-row">
            <label htmlFor={id}>{input.label}</label>
            {control}
          </div>
        );
      }
    }
  };

  return (
    <div className="element-properties">
      <div className="editor-section-title">Element Properties</div>
      <div className="prop-header">
        <span className="prop-type">{element.type.toUpperCase()}</span>
        <span className="prop-header-buttons">
          <button type="button" data-tip="Move back" data-testid="element-move-back" aria-label="Move back" onClick={() => onMoveDown(index)}>
            <ArrowDown size={13} aria-hidden />
          </button>
          <button type="button" data-tip="Move forward" data-testid="element-move-forward" aria-label="Move forward" onClick={() => onMoveUp(index)}>
            <ArrowUp size={13} aria-hidden />
          </button>
          <button type="button" data-tip="Delete" className="danger" data-testid="element-delete" aria-label="Delete" onClick={() => onDelete(index)}>
            <Trash2 size={13} aria-hidden />
          </button>
        </span>
      </div>
      {propertyInputs(element.type).map(row)}
    </div>
  );
}
