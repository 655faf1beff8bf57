import { useEffect, type CSSProperties, type ReactElement } from "react";
import type { FieldValues, StampElement } from "../ipc/records";
import { linePaint, shapePaint, textPaint } from "./colors";
import { pageFonts, requestFaces } from "./fontLoads";
import { screenFont, textAnchor } from "./fonts";
import { elementPivot, previewFrame } from "./frame";
import { fillPlaceholders } from "./placeholders";
import { PDF_TEXT_STYLE, shownText, textPlacement } from "./textLayout";
import { useFontGeneration } from "./useFontGeneration";

export interface StampPreviewProps {
  elements: StampElement[];
  width: number;
  height: number;
  fields?: FieldValues | null;
  templateName?: string | null;
  scale?: number;
  rotation?: number | null;
  style?: CSSProperties;
}

function commonAttributes(element: StampElement) {
  const attrs: { opacity?: number; transform?: string } = {};
  if (typeof element.opacity === "number") attrs.opacity = element.opacity;
  if (element.rotation) {
    const [px, py] = elementPivot(element);
    attrs.transform = `rotate(${element.rotation} ${px} ${py})`;
  }
  return attrs;
}

/** Paint of the filled shapes (rectangle, ellipse, path): "none" where a colour is unset. */
function shapeAttributes(element: {
  fill?: string | null;
  stroke?: string | null;
  strokeWidth?: number | null;
}) {
  return {
    fill: shapePaint(element.fill),
    stroke: shapePaint(element.stroke),
    strokeWidth: element.strokeWidth ?? undefined,
  };
}

function drawElement(
  element: StampElement,
  key: number,
  fields: FieldValues | null | undefined,
  templateName: string | null | undefined,
): ReactElement | null {
  const common = commonAttributes(element);
  switch (element.type) {
    case "rect":
      return (
        <rect
          key={key}
          {...common}
          x={element.x}
          y={element.y}
          width={element.w}
          height={element.h}
          {...shapeAttributes(element)}
          rx={element.cornerRadius ?? undefined}
          ry={element.cornerRadius ?? undefined}
        />
      );
    case "text": {
      const font = screenFont(element.fontFamily);
      const placement = textPlacement(element.x, element.y, element.fontSize ?? 12);
      return (
        <text
          key={key}
          {...common}
          transform={[common.transform, placement.transform].filter(Boolean).join(" ")}
          fill={textPaint(element.color)}
          fontSize={placement.fontSize}
          fontFamily={font.family}
          fontWeight={font.weight}
          fontStyle={font.style}
          textAnchor={textAnchor(element.align)}
          textRendering="geometricPrecision"
          style={PDF_TEXT_STYLE}
          xmlSpace="preserve"
        >
          {shownText(fillPlaceholders(element.content ?? "", fields, templateName))}
        </text>
      );
    }
    case "line":
      return (
        <line
          key={key}
          {...common}
          x1={element.x1}
          y1={element.y1}
          x2={element.x2}
          y2={element.y2}
          stroke={linePaint(element.stroke)}
          strokeWidth={element.strokeWidth ?? 1}
        />
      );
    case "ellipse":
      return (
        <ellipse
          key={key}
          {...common}
          cx={element.cx}
          cy={element.cy}
          rx={element.rx}
          ry={element.ry}
          {...shapeAttributes(element)}
        />
      );
    case "image":
      return (
        <image
          key={key}
          {...common}
          x={element.x}
          y={element.y}
          width={element.w}
          height={element.h}
          href={element.src}
          preserveAspectRatio="none"
        />
      );
    case "path":
      return (
        <path
          key={key}
          {...common}
          d={element.d ?? ""}
          {...shapeAttributes(element)}
        />
      );
    default:
      return null;
  }
}

/** A stamp drawn as SVG from its elements, in template units scaled to pixels. */
export function StampPreview(props: StampPreviewProps) {
  const { elements, width, height, fields, templateName, scale = 1, rotation, style } = props;
  const frame = previewFrame(width, height, scale, rotation);
  // Drawn anew once web fonts have loaded, so a first paint in a fallback face does not stay.
  const fontGeneration = useFontGeneration();
  // The faces the texts need are fetched (the web view may measure and paint without them).
  useEffect(() => {
    const fonts = pageFonts();
    for (const element of elements) {
      if (element.type !== "text") continue;
      const font = screenFont(element.fontFamily);
      const text = shownText(fillPlaceholders(element.content ?? "", fields, templateName));
      requestFaces(fonts, `${font.style} ${font.weight} ${element.fontSize ?? 12}px`, font.family, text);
    }
  }, [elements, fields, templateName, fontGeneration]);
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      className="stamp-preview"
      viewBox={frame.viewBox.join(" ")}
      width={frame.pixelWidth}
      height={frame.pixelHeight}
      style={{ display: "block", ...style }}
    >
      <g key={fontGeneration} transform={frame.transform}>
        {elements.map((element, i) => drawElement(element, i, fields, templateName))}
      </g>
    </svg>
  );
}
