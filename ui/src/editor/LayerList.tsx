import type { StampElement } from "./types";

export interface LayerListProps {
  elements: readonly StampElement[];
  selectedIndex: number | null;
  onSelect: (index: number) => void;
}

/** One row per element, bottom-most first; a click selects. */
export function LayerList({ elements, selectedIndex, onSelect }: LayerListProps) {
  return (
    <div className="layer-list">
      <div className="editor-section-title">Layers</div>
      {elements.map((el, i) => (
        <div
          key={i}
          className={i === selectedIndex ? "layer-row selected" : "layer-row"}
          data-testid={`layer-${i}`}
          onClick={() => onSelect(i)}
        >
          <span className="layer-type">{el.type}</span>
          {el.type === "text" && <span className="layer-text">{(el.content ?? "").slice(0, 20)}</span>}
        </div>
      ))}
    </div>
  );
}
