import { colourInputValue, isColourSet } from "./inputs";

export interface ColourInputProps {
  id: string;
  value: unknown;
  onValue: (colour: string) => void;
  /** offered for fills and strokes: the colour becomes "none" and paints nothing */
  clearable?: boolean;
  onCommit?: () => void;
}

/**
 * A colour swatch that opens the picker; an unset colour ("none", absent) shows as an empty
 * swatch, not as black. A clearable one has a "×" that sets "none".
 */
export function ColourInput({ id, value, onValue, clearable = false, onCommit }: ColourInputProps) {
  const set = isColourSet(value);
  return (
    <span className="colour-input">
      <span className={set ? "colour-swatch" : "colour-swatch unset"} data-tip={set ? String(value) : "No colour"}>
        <input
          id={id}
          data-testid={id}
          type="color"
          value={colourInputValue(value)}
          onChange={(e) => onValue(e.target.value.toLowerCase())}
          onBlur={onCommit}
        />
      </span>
      {clearable && (
        <button
          type="button"
          className="colour-clear"
          data-tip="No colour"
          aria-label="No colour"
          data-testid={`clear-${id}`}
          disabled={!set}
          onClick={() => {
            onValue("none");
            onCommit?.();
          }}
        >
          ×
        </button>
      )}
    </span>
  );
}
