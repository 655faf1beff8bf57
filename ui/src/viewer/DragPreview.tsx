import type { PaletteDrag } from "../frame/state";
import { defaultElements } from "../preview/defaults";
import { StampPreview } from "../preview/StampPreview";
import { dragPreviewSize } from "./geometry";

/** The ghost of a template dragged from the palette, centred on the pointer. */
export function DragPreview({ drag }: { drag: PaletteDrag }) {
  const t = drag.template;
  const { width, height } = dragPreviewSize(t);
  const elements = t.elements && t.elements.length > 0 ? t.elements : defaultElements(t);
  return (
    <div className="drag-preview" style={{ left: drag.x, top: drag.y }}>
      <StampPreview
        elements={elements}
        width={width}
        height={height}
        templateName={t.name}
        scale={0.5}
        rotation={t.rotation}
      />
    </div>
  );
}
