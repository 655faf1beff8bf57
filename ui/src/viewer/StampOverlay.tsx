import type { PlacedStamp } from "../frame/placedStamps";
import { templateOfStamp } from "../frame/placedStamps";
import { defaultElements } from "../preview/defaults";
import { StampPreview } from "../preview/StampPreview";
import { overlayBox } from "./geometry";

export interface StampOverlayProps {
  stamp: PlacedStamp;
  pageHeight: number;
  zoom: number;
  onPress: (stamp: PlacedStamp, clientX: number, clientY: number) => void;
  onDelete: (id: string) => void;
}

/** A placed stamp over the page image: drawn, movable by a press, removable by "×". */
export function StampOverlay({ stamp, pageHeight, zoom, onPress, onDelete }: StampOverlayProps) {
  const box = overlayBox(stamp, pageHeight, zoom);
  const elements =
    stamp.elements && stamp.elements.length > 0 ? stamp.elements : defaultElements(templateOfStamp(stamp));
  return (
    <div
      className="stamp-overlay"
      data-testid={`placed-stamp-${stamp.id}`}
      style={{
        left: box.left,
        top: box.top,
        width: box.width,
        height: box.height,
        transform: stamp.rotation ? `rotate(${stamp.rotation}deg)` : undefined,
      }}
      onMouseDown={(e) => {
        e.preventDefault();
        e.stopPropagation();
        onPress(stamp, e.clientX, e.clientY);
      }}
    >
      <StampPreview
        elements={elements}
        width={stamp.width}
        height={stamp.height}
        fields={stamp.fields}
        templateName={stamp.template_name}
        scale={zoom}
      />
      <button
        type="button"
        className="stamp-delete"
        title="Remove stamp"
        onMouseDown={(e) => e.stopPropagation()}
        onClick={(e) => {
          e.stopPropagation();
          onDelete(stamp.id);
        }}
      >
        ×
      </button>
    </div>
  );
}
