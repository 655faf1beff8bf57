import { useEffect, useRef, useState } from "react";
import { commands } from "../ipc/commands";
import type { FieldValues, StampTemplate } from "../ipc/records";
import { templateFields } from "../editor/fields";
import { dateHint } from "../preferences/preferences";
import { usePreferences } from "../preferences/store";
import { DialogFrame } from "./DialogFrame";
import { initialFieldValues, todayText, withRemembered } from "./fieldValues";

/** How long the dialog waits for the remembered values before it goes on without them (ms). */
export const REMEMBERED_WAIT_MS = 2000;

export interface FieldValuesDialogProps {
  template: StampTemplate;
  onSubmit: (values: FieldValues) => void;
  onCancel: () => void;
  /** A placed stamp's own values, when the dialog changes them instead of placing a new stamp. */
  initialValues?: FieldValues;
}

/**
 * Asks for a stamp's field values before it is placed and remembers them; with
 * `initialValues`, changes the values of a placed stamp.
 */
export function FieldValuesDialog({ template, onSubmit, onCancel, initialValues }: FieldValuesDialogProps) {
  const fields = templateFields(template);
  const prefs = usePreferences();
  const start = () => ({ ...initialFieldValues(fields, todayText()), ...(initialValues ?? {}) });
  const [values, setValues] = useState<FieldValues>(start);
  const refilling = initialValues !== undefined;
  // The remembered values are asked for as the dialog opens: until they are in (or could not
  // be had), the inputs take no typing and Enter waits for them, so nothing is placed empty.
  const [ready, setReady] = useState(refilling);
  const submitWaiting = useRef(false);
  const firstInput = useRef<HTMLInputElement>(null);
  const fieldsKey = JSON.stringify(fields);

  useEffect(() => {
    firstInput.current?.focus();
  }, []);

  useEffect(() => {
    if (refilling) return;
    let live = true;
    const current = JSON.parse(fieldsKey) as typeof fields;
    setValues(initialFieldValues(current, todayText()));
    const done = (remembered: Record<string, unknown> | null) => {
      if (!live) return;
      live = false;
      setValues((shown) => withRemembered(current, shown, remembered));
      setReady(true);
    };
    // A core that does not answer leaves the defaults after a while rather than no dialog.
    const giveUp = setTimeout(() => done(null), REMEMBERED_WAIT_MS);
    commands.get_field_values().then(done, () => done(null));
    return () => {
      live = false;
      clearTimeout(giveUp);
    };
  }, [fieldsKey, refilling, prefs.date_format]);

  const finish = () => {
    commands.save_field_values({ values }).catch(() => {});
    onSubmit(values);
  };

  useEffect(() => {
    if (!ready || !submitWaiting.current) return;
    submitWaiting.current = false;
    finish();
  });

  const submit = (e: React.FormEvent) => {
    e.preventDefault();
    if (ready) finish();
    else submitWaiting.current = true;
  };

  return (
    <DialogFrame title={template.name} onDismiss={onCancel} testId="field-values-dialog">
      <form onSubmit={submit}>
        {fields.map((field, i) => (
          <div className="dialog-field" key={field.key}>
            <label htmlFor={`field-input-${i}`}>{field.label}</label>
            <input
              id={`field-input-${i}`}
              type="text"
              data-testid={`field-${field.key}`}
              ref={i === 0 ? firstInput : undefined}
              value={values[field.key] ?? ""}
              readOnly={!ready}
              placeholder={field.field_type === "date" ? dateHint(prefs.date_format) : undefined}
              onChange={(e) => {
                const text = e.target.value;
                setValues((shown) => ({ ...shown, [field.key]: text }));
              }}
            />
          </div>
        ))}
        <div className="dialog-actions">
          <button type="button" className="btn" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="btn btn-primary" data-testid="place-stamp" aria-busy={!ready}>
            {refilling ? "Update Stamp" : "Place Stamp"}
          </button>
        </div>
      </form>
    </DialogFrame>
  );
}
