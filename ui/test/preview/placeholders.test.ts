import { describe, expect, it } from "vitest";
import { fillPlaceholders } from "../../src/preview/placeholders";

describe("fillPlaceholders", () => {
  it.each([
    ["Date: {{date}}", { date: "1/2/2026" }, "Approved", "Date: 1/2/2026"],
    ["{{name}} by {{by}}", { by: "Ann" }, "Approved", "Approved by Ann"],
    ["{{a}}{{a}}", { a: "x" }, undefined, "xx"],
    ["{{missing}} stays", {}, "N", "{{missing}} stays"],
    ["{{name}}", {}, "", "{{name}}"],
    ["{{name}}", null, undefined, "{{name}}"],
    ["{{name}}", { name: "field wins" }, "Template", "field wins"],
    ["{{a}} {{b}}", { a: "{{b}}", b: "B" }, undefined, "{{b}} B"],
    ["{{a}}", { a: "$& and $1" }, undefined, "$& and $1"],
    ["{{a}}", { a: "{{name}}" }, "T", "{{name}}"],
    ["{{{a}}}", { a: "v" }, undefined, "{v}"],
    ["no placeholders", { a: "v" }, "T", "no placeholders"],
  ])("%j with %j and %j gives %j", (text, fields, name, want) => {
    expect(fillPlaceholders(text, fields as Record<string, string> | null, name)).toBe(want);
  });
});
