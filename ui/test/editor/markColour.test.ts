import { describe, expect, it } from "vitest";
import defaultLibrary from "../../../templates/default_stamps.json";
import { applyShade, elementsInMarkColour, recolourElements, shadeOf } from "../../src/editor/markColour";
import { canUndo, createTemplateEditorModel, endTyping, setTemplateColor, undo } from "../../src/editor/templateEditorModel";
import type { StampElement, StampTemplate } from "../../src/editor/types";
import { darkenColor, lightenColor } from "../../src/preview/colors";

describe("shades of the mark colour", () => {
  it.each<[string, string | null, string, ReturnType<typeof shadeOf>]>([
    ["the colour itself", "#2f7eda", "#2f7eda", { kind: "same" }],
    ["in another letter case", "#2F7EDA", "#2f7eda", { kind: "same" }],
    ["a tint of it", lightenColor("#e6991a", 0.7), "#e6991a", { kind: "lighter", k: 0.7 }],
    ["a darker text", darkenColor("#33b366", 0.7), "#33b366", { kind: "darker", k: 0.7 }],
    ["white is no shade", "#ffffff", "#4d99cc", null],
    ["black is no shade", "#000000", "#4d99cc", null],
    ["an unrelated colour", "#333333", "#cc3333", null],
    ["an unrelated colour of the same lightness", "#33cc33", "#cc3333", null],
    ["'none' is no colour", "none", "#cc3333", null],
    ["nor is a three-digit colour", "#c33", "#cc3333", null],
    ["unset", null, "#cc3333", null],
  ])("%s", (_name, colour, mark, expected) => {
    expect(shadeOf(colour, mark)).toEqual(expected);
  });

  it("without a mark colour nothing is a shade of it", () => {
    expect(shadeOf("#cc3333", undefined)).toBeNull();
    expect(shadeOf("#cc3333", "transparent")).toBeNull();
  });

  it.each([
    [{ kind: "same" } as const, "#1A80CC", "#1a80cc"],
    [{ kind: "lighter", k: 0.7 } as const, "#1a80cc", lightenColor("#1a80cc", 0.7)],
    [{ kind: "darker", k: 0.6 } as const, "#1a80cc", darkenColor("#1a80cc", 0.6)],
  ])("%j of %s is %s", (shade, mark, expected) => {
    expect(applyShade(shade, mark)).toBe(expected);
  });
});

const frame: StampElement = { type: "rect", x: 0, y: 0, w: 200, h: 80, fill: "#f8e0ba", stroke: "#e6991a", strokeWidth: 3 };
const title: StampElement = { type: "text", x: 100, y: 20, content: "PAID", color: "#ad7314" };
const badge: StampElement = { type: "ellipse", cx: 20, cy: 20, rx: 5, ry: 5, fill: "#ffffff", stroke: "#333333" };
const rule: StampElement = { type: "line", x1: 0, y1: 60, x2: 200, y2: 60, stroke: "#E6991A" };
const picture: StampElement = { type: "image", x: 0, y: 0, w: 10, h: 10, src: "data:image/png;base64,AA==" };

describe("recolouring the elements", () => {
  const elements = [frame, title, badge, rule, picture];

  it.each<[string, string | null | undefined, string, StampElement[]]>([
    [
      "the mark colour and its shades follow; white, grey and pictures stay",
      "#e6991a",
      "#1a80cc",
      [
        { ...frame, fill: lightenColor("#1a80cc", 0.7), stroke: "#1a80cc" },
        { ...title, color: darkenColor("#1a80cc", 0.75) },
        badge,
        { ...rule, stroke: "#1a80cc" },
        picture,
      ],
    ],
    ["a mark colour no element uses changes nothing", "#00ff00", "#1a80cc", elements],
    ["without an old mark colour nothing changes", undefined, "#1a80cc", elements],
    ["a new value that is not a colour changes nothing", "#e6991a", "none", elements],
  ])("%s", (_name, from, to, expected) => {
    expect(recolourElements(elements, from, to)).toEqual(expected);
  });

  it("elements that keep their colours stay the same objects; the input is not changed", () => {
    const before = JSON.stringify(elements);
    const next = recolourElements(elements, "#e6991a", "#1a80cc");
    expect(next[2]).toBe(badge);
    expect(next[4]).toBe(picture);
    expect(next[0]).not.toBe(frame);
    expect(JSON.stringify(elements)).toBe(before);
  });

  it("counts the elements the recolouring would move", () => {
    expect(elementsInMarkColour(elements, "#e6991a")).toBe(3);
    expect(elementsInMarkColour(elements, "#00ff00")).toBe(0);
    expect(elementsInMarkColour(elements, null)).toBe(0);
  });

  // The library's stamps paint their frames, tints and texts from the mark colour: every one
  // whose elements use a colour follows a new one completely, and back again.
  it.each((defaultLibrary as StampTemplate[]).filter((t) => (t.elements ?? []).length > 0).map((t) => [t.id, t] as const))(
    "the library's %s follows a new mark colour and comes back unchanged",
    (_id, t) => {
      const elements = t.elements ?? [];
      const moved = recolourElements(elements, t.color, "#2f7eda");
      expect(elementsInMarkColour(moved, "#2f7eda")).toBe(elementsInMarkColour(elements, t.color));
      expect(elementsInMarkColour(moved, t.color)).toBe(0);
      const back = recolourElements(moved, "#2f7eda", t.color!);
      back.forEach((el, i) => {
        for (const p of ["fill", "stroke", "color"] as const) {
          const a = (el as unknown as Record<string, unknown>)[p];
          const b = (elements[i] as unknown as Record<string, unknown>)[p];
          if (typeof b !== "string" || !/^#[0-9a-f]{6}$/i.test(b)) expect(a).toBe(b);
          else for (let c = 1; c < 7; c += 2) expect(Math.abs(parseInt((a as string).slice(c, c + 2), 16) - parseInt(b.slice(c, c + 2), 16))).toBeLessThanOrEqual(2);
        }
      });
    },
  );
});

describe("the editor's mark colour", () => {
  const open = () =>
    createTemplateEditorModel({ id: "t", name: "Paid", fields: [], color: "#e6991a", width: 200, height: 80, elements: [frame, title, badge] }, (t) => t);

  it("without recolouring only the mark colour changes, and nothing is recorded", () => {
    const m = setTemplateColor(open(), "#1a80cc");
    expect(m.template.color).toBe("#1a80cc");
    expect(m.elements).toEqual([frame, title, badge]);
    expect(canUndo(m)).toBe(false);
  });

  it("recolouring moves the elements with it; the picker's moves are one undo step", () => {
    let m = open();
    for (const c of ["#e0901a", "#a0601a", "#1a80cc"]) m = setTemplateColor(m, c, true);
    expect(m.elements[0]).toMatchObject({ stroke: "#1a80cc", fill: lightenColor("#1a80cc", 0.7) });
    expect(m.elements[1]).toMatchObject({ color: darkenColor("#1a80cc", 0.75) });
    expect(m.undoStack.length).toBe(1);
    m = endTyping(m);
    m = setTemplateColor(m, "#cc3333", true);
    expect(m.undoStack.length).toBe(2);
    m = undo(undo(m));
    expect(m.elements).toEqual([frame, title, badge]);
  });
});
