import { ChevronDown, ChevronUp, TextCursorInput, X } from "lucide-react";
import { useState } from "react";
import { isTodayDefault, TODAY, type FieldRow } from "./fields";
import type { StampField } from "./types";

export interface FieldsSectionProps {
  rows: FieldRow[];
  /** a text element is selected: new and existing fields can be put into it */
  canInsert: boolean;
  /** the key check of a new field (see `keyProblem`) */
  problemOf: (key: string) => string | null;
  onUpdate: (key: string, patch: Partial<Omit<StampField, "key">>) => void;
  onRemove: (key: string) => void;
  onMove: (key: string, by: -1 | 1) => void;
  onAdd: (key: string) => void;
  onInsert: (key: string) => void;
}

function DefaultInput({ field, onUpdate }: { field: StampField; onUpdate: FieldsSectionProps["onUpdate"] }) {
  const id = `field-default-${field.key}`;
  const today = isTodayDefault(field.default_value);
  const [fixed, setFixed] = useState(!today);
  if (field.field_type === "date") {
    return (
      <div className="field-default">
        <label className="field-today">
          <input
            type="checkbox"
            checked={!fixed}
            data-testid={`field-today-${field.key}`}
            onChange={(e) => {
              setFixed(!e.target.checked);
              onUpdate(field.key, { default_value: e.target.checked ? TODAY : "" });
            }}
          />
          Today
        </label>
        {fixed && (
          <input
            id={id}
            type="text"
            data-testid={id}
            value={today ? "" : field.default_value}
            placeholder="A date (empty: today)"
            onChange={(e) => onUpdate(field.key, { default_value: e.target.value })}
          />
        )}
      </div>
    );
  }
  return (
    <input
      id={id}
      type="text"
      data-testid={id}
      value={field.default_value}
      placeholder="Default value"
      onChange={(e) => onUpdate(field.key, { default_value: e.target.value })}
    />
  );
}

function FieldEditor({ row, first, last, canInsert, p }: { row: FieldRow; first: boolean; last: boolean; canInsert: boolean; p: FieldsSectionProps }) {
  const { field } = row;
  return (
    <div className={row.used ? "field-row" : "field-row unused"} data-testid={`field-row-${field.key}`}>
      <div className="field-row-head">
        <code className="field-key" data-tip={row.used ? "Used in a text" : "Not used in any text"}>{"{{" + field.key + "}}"}</code>
        {!row.used && <span className="field-unused">unused</span>}
        <span className="field-row-buttons">
          <button type="button" data-tip="Ask earlier" disabled={first} aria-label="Ask earlier" onClick={() => p.onMove(field.key, -1)}>
            <ChevronUp size={12} aria-hidden />
          </button>
          <button type="button" data-tip="Ask later" disabled={last} aria-label="Ask later" onClick={() => p.onMove(field.key, 1)}>
            <ChevronDown size={12} aria-hidden />
          </button>
          <button type="button" data-tip="Insert into the selected text" disabled={!canInsert} data-testid={`field-insert-${field.key}`} aria-label="Insert into the selected text" onClick={() => p.onInsert(field.key)}>
            <TextCursorInput size={12} aria-hidden />
          </button>
          {!row.used && (
            <button type="button" data-tip="Remove field" className="danger" data-testid={`field-remove-${field.key}`} aria-label="Remove field" onClick={() => p.onRemove(field.key)}>
              <X size={12} aria-hidden />
            </button>
          )}
        </span>
      </div>
      <div className="prop-row">
        <label htmlFor={`field-label-${field.key}`}>Label</label>
        <input
          id={`field-label-${field.key}`}
          type="text"
          data-testid={`field-label-${field.key}`}
          value={field.label}
          onChange={(e) => p.onUpdate(field.key, { label: e.target.value })}
        />
      </div>
      <div className="prop-row">
        <label htmlFor={`field-type-${field.key}`}>Type</label>
        <select
          id={`field-type-${field.key}`}
          data-testid={`field-type-${field.key}`}
          value={field.field_type === "date" ? "date" : "text"}
          onChange={(e) => p.onUpdate(field.key, { field_type: e.target.value, default_value: e.target.value === "date" ? TODAY : "" })}
        >
          <option value="text">Text</option>
          <option value="date">Date</option>
        </select>
      </div>
      <div className="prop-row">
        <label htmlFor={`field-default-${field.key}`}>Default</label>
        <DefaultInput field={field} onUpdate={p.onUpdate} />
      </div>
    </div>
  );
}

/** The stamp's fields: one per "{{key}}" in its texts, asked for when the stamp is placed. */
export function FieldsSection(p: FieldsSectionProps) {
  const [newKey, setNewKey] = useState("");
  const problem = newKey === "" ? null : p.problemOf(newKey);
  const add = () => {
    if (newKey === "" || problem) return;
    p.onAdd(newKey);
    setNewKey("");
  };
  return (
    <div className="fields-section" data-testid="fields-section">
      <div className="editor-section-title">Fields</div>
      <div className="template-section-hint">Asked for when the stamp is placed; write {"{{key}}"} in a text to use one</div>
      {p.rows.length === 0 && <div className="fields-empty">No fields</div>}
      {p.rows.map((row, i) => (
        <FieldEditor key={row.field.key} row={row} first={i === 0} last={i === p.rows.length - 1} canInsert={p.canInsert} p={p} />
      ))}
      <form
        className="field-add"
        onSubmit={(e) => {
          e.preventDefault();
          add();
        }}
      >
        <input
          type="text"
          value={newKey}
          placeholder="new_key"
          aria-label="New field key"
          data-testid="field-new-key"
          onChange={(e) => setNewKey(e.target.value.trim())}
        />
        <button type="submit" disabled={newKey === "" || problem !== null} data-testid="field-add" data-tip={p.canInsert ? "Add the field and insert it into the selected text" : "Add the field"}>
          {p.canInsert ? "Add & insert" : "Add"}
        </button>
      </form>
      {problem && <div className="field-problem">{problem}</div>}
    </div>
  );
}
