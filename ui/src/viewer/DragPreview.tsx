import type { PaletteDrag } from "../frame/state";
import { defaultElements, normalizeTemplate } from "../preview/defaults";
import { StampPreview } from "../preview/StampPreview";
import { ghostBox, placementSize } from "./placement";

/**
 * The ghost of a template dragged from the palette: the stamp at its real size at the page's
 * zoom, exactly where a release would place it (over the page), or hanging from the pointer by
 * the middle of its lower edge (elsewhere).
 */
export function DragPreview({ drag, zoom }: { drag: PaletteDrag; zoom: number }) {
  const t = drag.template;
  const n = normalizeTemplate(t);
  const size = placementSize(t);
  const box = ghostBox(t, { x: drag.x, y: drag.y }, drag.target ?? null, zoom);
  const elements = n.elements && n.elements.length > 0 ? n.elements : defaultElements(t);
  return (
    <div
      className="drag-preview"
      data-testid="drag-preview"
      style={{
        left: box.left,
        top: box.top,
        width: box.width,
        height: box.height,
        transform: t.rotation ? `rotate(${t.rotation}deg)` : undefined,
      }}
    >
      <StampPreview
        elements={elements}
        width={size.width}
        height={size.height}
        templateName={t.name}
        scale={zoom}
      />
    </div>
  );
}
