import { useEffect, useState, type InputHTMLAttributes } from "react";
import { numberInputValue, readNumber } from "./inputs";

export interface NumberInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange"> {
  value: unknown;
  onValue: (v: number) => void;
  /** how typed text becomes the stored number (default: a decimal number, 0 when none) */
  read?: (text: string) => number;
}

/**
 * A number input that stores every change at once, while keeping what the user is typing
 * ("", "-", "1.") on screen as long as it reads as the stored value.
 */
export function NumberInput({ value, onValue, read = readNumber, step = 1, ...rest }: NumberInputProps) {
  const shown = numberInputValue(value);
  const [text, setText] = useState(shown);
  useEffect(() => {
    setText((t) => (typeof value === "number" && read(t) === value ? t : shown));
  }, [value, shown, read]);
  return (
    <input
      type="number"
      step={step}
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        onValue(read(e.target.value));
      }}
      {...rest}
    />
  );
}
