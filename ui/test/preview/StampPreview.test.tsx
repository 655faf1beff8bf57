import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { StampElement } from "../../src/ipc/records";
import { defaultElements } from "../../src/preview/defaults";
import { StampPreview } from "../../src/preview/StampPreview";

function svgOf(elements: StampElement[], extra: Partial<Parameters<typeof StampPreview>[0]> = {}) {
  const { container } = render(<StampPreview elements={elements} width={200} height={80} {...extra} />);
  return container.querySelector("svg")!;
}

describe("StampPreview", () => {
  it("sizes the drawing by scale and turns the group about the centre", () => {
    const svg = svgOf([], { scale: 1, rotation: 90 });
    expect(svg.getAttribute("width")).toBe("80");
    expect(svg.getAttribute("height")).toBe("200");
    expect(svg.getAttribute("viewBox")).toBe("60 -60 80 200");
    expect(svg.querySelector("g")!.getAttribute("transform")).toBe("rotate(90 100 40)");
  });

  it("draws the generated name centred at (100, 12) in 22-point bold", () => {
    const elements = defaultElements({ id: "p", name: "Paid", fields: [], color: "#5533cc", width: 200 });
    const svg = svgOf(elements);
    const text = svg.querySelector("text")!;
    expect(text.textContent).toBe("Paid");
    // Anchored at x 100 on the baseline 12 + 0.72 × 22 below the top, as the PDF sets it.
    expect(text.getAttribute("transform")).toBe("translate(100 27.84) scale(0.01)");
    expect(text.getAttribute("font-size")).toBe("2200");
    expect(text.getAttribute("font-weight")).toBe("bold");
    expect(text.getAttribute("text-anchor")).toBe("middle");
    expect(text.getAttribute("text-rendering")).toBe("geometricPrecision");
    expect(text.style.fontKerning).toBe("none");
  });

  it("substitutes field values and the template name", () => {
    const svg = svgOf([{ type: "text", x: 0, y: 0, content: "{{name}}: {{by}} {{none}}" }], {
      fields: { by: "Ann" },
      templateName: "Approved",
    });
    const text = svg.querySelector("text")!;
    expect(text.textContent).toBe("Approved: Ann {{none}}");
    // A letter typed with a separate mark is shown composed, as the PDF draws it.
    const composed = svgOf([{ type: "text", x: 0, y: 0, content: "{{by}}\u0301" }], { fields: { by: "Rene" } });
    expect(composed.querySelector("text")!.textContent).toBe("René");
    expect(text.getAttribute("fill")).toBe("#000000");
    expect(text.getAttribute("font-size")).toBe("1200");
    expect(text.getAttribute("font-family")?.startsWith("'Vellumark Helvetica', 'Vellumark Sans Latin',")).toBe(true);
  });

  it("leaves shapes without a valid colour unpainted and turns elements about their anchor", () => {
    const svg = svgOf([
      { type: "rect", x: 5, y: 6, w: 10, h: 10, fill: "", stroke: "red", rotation: 30, opacity: 0.5 },
      { type: "ellipse", cx: 50, cy: 40, rx: 10, ry: 5, fill: "#ff0000", rotation: 45 },
      { type: "line", x1: 0, y1: 0, x2: 10, y2: 10, rotation: 10 },
    ]);
    const rect = svg.querySelector("rect")!;
    expect(rect.getAttribute("fill")).toBe("none");
    expect(rect.getAttribute("stroke")).toBe("none");
    expect(rect.getAttribute("opacity")).toBe("0.5");
    expect(rect.getAttribute("transform")).toBe("rotate(30 5 6)");
    expect(svg.querySelector("ellipse")!.getAttribute("transform")).toBe("rotate(45 50 40)");
    const line = svg.querySelector("line")!;
    expect(line.getAttribute("stroke")).toBe("#000000");
    expect(line.getAttribute("stroke-width")).toBe("1");
    expect(line.getAttribute("transform")).toBe("rotate(10 0 0)");
  });

  it("ignores unknown element kinds", () => {
    const svg = svgOf([{ type: "star" } as unknown as StampElement]);
    expect(svg.querySelector("g")!.children).toHaveLength(0);
  });
});
