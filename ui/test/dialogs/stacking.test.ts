// Which overlay covers which: read from the style sheets themselves.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";

function zIndex(file: string, selector: string): number {
  const here = import.meta.url;
  const css = readFileSync(new URL("../../src/" + file, here), "utf8");
  const escaped = selector.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const rule = new RegExp(`(^|\\n)${escaped}\\s*\\{([^}]*)\\}`).exec(css);
  if (!rule) throw new Error(`${selector} not found in ${file}`);
  const z = /z-index:\s*(\d+)/.exec(rule[2]);
  if (!z) throw new Error(`${selector} has no z-index`);
  return Number(z[1]);
}

describe("stacking", () => {
  const editor = zIndex("editor/editor.css", ".stamp-editor-overlay");
  it("About, Feedback and the unsaved-changes question cover the template editor", () => {
    expect(zIndex("styles/dialog.css", ".dialog-overlay.above-editor")).toBeGreaterThan(editor);
  });
  it("the field values dialog stays below the editor's level, as before", () => {
    expect(zIndex("styles/dialog.css", ".dialog-overlay")).toBeLessThan(editor);
  });
});
