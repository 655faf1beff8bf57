/** How a standard PDF font name is drawn on screen. */
export interface ScreenFont {
  family: string;
  weight: "bold" | "normal";
  style: "italic" | "normal";
}

export function screenFont(fontFamily?: string | null): ScreenFont {
  const name = fontFamily || "Helvetica";
  let family = "Helvetica, Arial, sans-serif";
  if (name.startsWith("Poppins")) family = "'Poppins', Helvetica, Arial, sans-serif";
  else if (name.startsWith("Courier")) family = "Courier, monospace";
  else if (name.startsWith("Times")) family = "Times New Roman, serif";
  return {
    family,
    weight: name.includes("Bold") ? "bold" : "normal",
    style: name.includes("Oblique") || name.includes("Italic") ? "italic" : "normal",
  };
}

/** SVG text anchor of an `align` value. */
export function textAnchor(align?: string | null): "middle" | "end" | "start" {
  if (align === "center") return "middle";
  if (align === "right") return "end";
  return "start";
}
