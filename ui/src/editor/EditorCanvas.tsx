import type Konva from "konva";
import { useEffect, useRef } from "react";
// The scene library's core with only the shapes drawn here (the full build would pull in its
// server-side canvas outside the web view).
import "konva/lib/shapes/Ellipse";
import "konva/lib/shapes/Image";
import "konva/lib/shapes/Line";
import "konva/lib/shapes/Path";
import "konva/lib/shapes/Rect";
import "konva/lib/shapes/Text";
import "konva/lib/shapes/Transformer";
import { Ellipse, Group, Image as KonvaImage, Layer, Line, Path, Rect, Stage, Text, Transformer } from "react-konva/lib/ReactKonvaCore";
import { shapeFor, stageGeometry } from "./canvasGeometry";
import { measureOnCanvas } from "./textMeasure";
import { limitBox, transformerSettings } from "./transformerRules";
import type { ElementPatch, StampElement } from "./types";
import { drawTextAsPdf } from "../preview/canvasText";
import { useFontGeneration } from "../preview/useFontGeneration";
import { useImageCache } from "./useImageCache";
import { dragEndPatch, transformEndPatch } from "./writeBack";

export interface EditorCanvasProps {
  elements: readonly StampElement[];
  canvasWidth: number;
  canvasHeight: number;
  selectedIndex: number | null;
  onSelect: (index: number | null) => void;
  onUpdateElement: (index: number, patch: ElementPatch) => void;
  zoom: number;
  templateRotation?: number;
}

type KonvaEvent = Konva.KonvaEventObject<Event>;

/** Lines and paths stand at the origin; after a drag or transform their shape goes back there. */
function standsAtOrigin(el: StampElement) {
  return el.type === "line" || el.type === "path";
}

/** The interactive canvas: the elements as shapes, selection, dragging and the transformer. */
export function EditorCanvas({
  elements,
  canvasWidth: W,
  canvasHeight: H,
  selectedIndex,
  onSelect,
  onUpdateElement,
  zoom,
  templateRotation = 0,
}: EditorCanvasProps) {
  const preview = templateRotation !== 0;
  const geo = stageGeometry(W, H, zoom, templateRotation);
  const shapes = useRef(new Map<number, Konva.Node>());
  const transformer = useRef<Konva.Transformer>(null);
  const images = useImageCache(elements);
  // Text measured and drawn before the web fonts arrived is measured and drawn again.
  const fontGeneration = useFontGeneration();

  useEffect(() => {
    const tr = transformer.current;
    if (!tr) return;
    const node = selectedIndex === null ? undefined : shapes.current.get(selectedIndex);
    tr.nodes(node ? [node] : []);
    tr.getLayer()?.batchDraw();
  }, [selectedIndex, elements, preview, images.version, fontGeneration]);

  const dragEnd = (i: number) => (e: KonvaEvent) => {
    const el = elements[i];
    const node = e.target;
    if (!el || node !== shapes.current.get(i)) return;
    const patch = dragEndPatch(el, { x: node.x(), y: node.y(), rotation: node.rotation() });
    if (standsAtOrigin(el)) node.position({ x: 0, y: 0 });
    onUpdateElement(i, patch);
  };

  const transformEnd = (i: number) => (e: KonvaEvent) => {
    const el = elements[i];
    const node = e.target;
    if (!el) return;
    const st = { x: node.x(), y: node.y(), scaleX: node.scaleX(), scaleY: node.scaleY(), rotation: node.rotation() };
    node.scale({ x: 1, y: 1 });
    if (standsAtOrigin(el)) node.position({ x: 0, y: 0 });
    onUpdateElement(i, transformEndPatch(el, st));
  };

  const interaction = (i: number) =>
    preview
      ? { draggable: false }
      : {
          draggable: true,
          onClick: () => onSelect(i),
          onTap: () => onSelect(i),
          onDragStart: () => onSelect(i),
          onDragEnd: dragEnd(i),
          onTransformEnd: transformEnd(i),
        };

  const keep = (i: number) => (node: Konva.Node | null) => {
    if (node) shapes.current.set(i, node);
    else shapes.current.delete(i);
  };

  const shape = (el: StampElement, i: number) => {
    const spec = shapeFor(el, W, measureOnCanvas);
    const common = { ref: keep(i), ...interaction(i) };
    switch (spec.kind) {
      case "rect":
        return <Rect key={i} {...common} {...spec.props} />;
      case "text":
        // Set as the preview and the PDF set it (baseline, unkerned advances).
        return <Text key={i} {...common} {...spec.props} wrap="none" sceneFunc={drawTextAsPdf} />;
      case "line":
        return <Line key={i} {...common} {...spec.props} />;
      case "ellipse":
        return <Ellipse key={i} {...common} {...spec.props} />;
      case "path":
        return <Path key={i} {...common} {...spec.props} />;
      case "image": {
        const img = images.lookup(spec.props.src);
        if (!img) return null;
        const { src: _src, ...props } = spec.props;
        return <KonvaImage key={i} {...common} {...props} image={img} />;
      }
    }
  };

  const selected = selectedIndex === null ? undefined : elements[selectedIndex];
  const settings = transformerSettings(selected?.type);

  const clickStage = (e: Konva.KonvaEventObject<MouseEvent | TouchEvent>) => {
    if (preview) return;
    const target = e.target;
    if (target === target.getStage() || target.name() === "paper") onSelect(null);
  };

  return (
    <Stage width={geo.width} height={geo.height} scaleX={zoom} scaleY={zoom} onClick={clickStage} onTap={clickStage}>
      <Layer>
        <Rect name="paper" {...geo.paper} fill="#ffffff" />
        {geo.outline && <Rect {...geo.paper} stroke="#ccc" strokeWidth={0.5} listening={false} />}
        <Group key={fontGeneration} {...geo.group}>{elements.map(shape)}</Group>
        {!preview && (
          <Transformer
            ref={transformer}
            rotateEnabled={settings.rotateEnabled}
            enabledAnchors={settings.enabledAnchors}
            keepRatio={settings.keepRatio}
            flipEnabled={false}
            boundBoxFunc={limitBox}
          />
        )}
      </Layer>
    </Stage>
  );
}
