import { colourInputValue, positive } from "./inputs";
import { NumberInput } from "./NumberInput";

export interface TemplateSectionProps {
  name: string;
  color: string;
  rotation: number | null | undefined;
  canvasWidth: number;
  canvasHeight: number;
  onName: (name: string) => void;
  onColor: (color: string) => void;
  /** the colour picker was left (its moves so far are one undo step) */
  onColorDone?: () => void;
  /** how many elements are painted in the mark colour or a shade of it */
  markColourUsers?: number;
  /** whether those elements follow a new mark colour */
  recolour?: boolean;
  onRecolour?: (on: boolean) => void;
  onRotation: (rotation: number) => void;
  onCanvasSize: (width: number, height: number) => void;
}

/** The recolour choice under the mark colour, naming how many elements in it or its shades it moves. */
export function recolourLabel(users: number): string {
  return users === 1 ? "Also recolour 1 element" : `Also recolour ${users} elements`;
}

/** Settings of the stamp as a whole: name, colour, rotation and canvas size. */
export function TemplateSection(p: TemplateSectionProps) {
  return (
    <div className="template-section">
      <div className="editor-section-title">Stamp Template</div>
      <div className="template-section-hint">Settings for the stamp as a whole</div>
      <div className="prop-row">
        <label htmlFor="template-name">Name</label>
        <input id="template-name" data-testid="template-name" type="text" value={p.name} onChange={(e) => p.onName(e.target.value)} />
      </div>
      <div className="prop-row">
        <label htmlFor="template-color">Mark Color</label>
        <input
          id="template-color"
          data-testid="template-color"
          type="color"
          value={colourInputValue(p.color)}
          onChange={(e) => p.onColor(e.target.value.toLowerCase())}
          onBlur={p.onColorDone}
        />
      </div>
      {(p.markColourUsers ?? 0) > 0 && (
        <label className="template-recolour">
          <input type="checkbox" data-testid="template-recolour" checked={p.recolour ?? false} onChange={(e) => p.onRecolour?.(e.target.checked)} />
          {recolourLabel(p.markColourUsers ?? 0)}
        </label>
      )}
      <div className="prop-row" data-tip="Rotates the entire stamp when placed on PDF">
        <label htmlFor="template-rotation">Rotation (°)</label>
        <NumberInput id="template-rotation" data-testid="template-rotation" value={p.rotation ?? 0} onValue={p.onRotation} />
      </div>
      <div className="prop-row prop-row-pair">
        <span data-tip="Canvas width of the stamp template">
          <label htmlFor="template-width">Width</label>
          <NumberInput
            id="template-width"
            data-testid="template-width"
            value={p.canvasWidth}
            rule={positive}
            onValue={(w) => p.onCanvasSize(w, p.canvasHeight)}
          />
        </span>
        <span data-tip="Canvas height of the stamp template">
          <label htmlFor="template-height">Height</label>
          <NumberInput
            id="template-height"
            data-testid="template-height"
            value={p.canvasHeight}
            rule={positive}
            onValue={(h) => p.onCanvasSize(p.canvasWidth, h)}
          />
        </span>
      </div>
    </div>
  );
}
