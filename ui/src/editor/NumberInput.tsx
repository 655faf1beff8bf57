import { useEffect, useState, type InputHTMLAttributes } from "react";
import { anyNumber, isRefused, numberInputValue, readNumber, typedNumber, type NumberRule } from "./inputs";

export interface NumberInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange"> {
  value: unknown;
  onValue: (v: number) => void;
  /** which numbers are taken; others (and text that is no number) keep the stored value */
  rule?: NumberRule;
  /** the user left the input */
  onCommit?: () => void;
}

/**
 * A number input that stores every accepted change at once, while keeping what the user is
 * typing ("", "-", "1.") on screen. Text that is no number, or a refused number, is marked and
 * not stored; leaving the input shows the stored value again (rounded for display).
 */
export function NumberInput({ value, onValue, rule = anyNumber, onCommit, step = 1, className, onBlur, ...rest }: NumberInputProps) {
  const shown = numberInputValue(value);
  const [text, setText] = useState(shown);
  useEffect(() => {
    setText((t) => (typeof value === "number" && readNumber(t) === value ? t : shown));
  }, [value, shown]);
  const refused = isRefused(text, rule);
  return (
    <input
      type="number"
      step={step}
      value={text}
      aria-invalid={refused || undefined}
      className={[className, refused ? "invalid" : ""].filter(Boolean).join(" ") || undefined}
      onChange={(e) => {
        setText(e.target.value);
        const v = typedNumber(e.target.value, rule);
        if (v !== null) onValue(v);
      }}
      onBlur={(e) => {
        setText(shown);
        onCommit?.();
        onBlur?.(e);
      }}
      {...rest}
    />
  );
}
