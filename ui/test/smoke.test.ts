import { describe, expect, it } from "vitest";

describe("test environment", () => {
  it("provides a DOM", () => {
    const div = document.createElement("div");
    div.textContent = "x";
    expect(div.outerHTML).toBe("<div>x</div>");
  });
});
