import { describe, expect, it } from "vitest";
import {
  addField,
  fieldRows,
  insertPlaceholder,
  keyProblem,
  labelForKey,
  moveField,
  removeField,
  templateFields,
  typeForKey,
  updateField,
  usedKeys,
} from "../../src/editor/fields";
import type { StampElement, StampField } from "../../src/editor/types";

const text = (content: string): StampElement => ({ type: "text", x: 0, y: 0, content });
const field = (key: string, extra: Partial<StampField> = {}): StampField => ({ key, label: key, field_type: "text", default_value: "", ...extra });
const rect: StampElement = { type: "rect", x: 0, y: 0, w: 1, h: 1 };

describe("fields derived from texts", () => {
  it.each<[string, string[], string[]]>([
    ["no placeholder", ["Checked"], []],
    ["one", ["Checked by {{inspector}}"], ["inspector"]],
    ["two in one text, in order", ["{{b}} and {{a}}"], ["b", "a"]],
    ["repeated across texts, once", ["{{a}}", "x {{a}} {{b}}"], ["a", "b"]],
    ["unclosed or empty braces are not keys", ["{{open", "{{}}", "{ {x} }"], []],
    ["nested braces take the inner key", ["{{{a}}}"], ["a"]],
  ])("%s", (_, contents, keys) => {
    expect(usedKeys([rect, ...contents.map(text)])).toEqual(keys);
  });

  it.each<[string, StampField[], string[], { key: string; used: boolean; derived: boolean }[]]>([
    ["a placeholder without a field becomes a derived field", [], ["Checked by {{inspector}}"], [{ key: "inspector", used: true, derived: true }]],
    ["a listed field keeps its place and is marked used", [field("date")], ["{{date}}"], [{ key: "date", used: true, derived: false }]],
    ["a listed field no text uses is unused", [field("old")], ["plain"], [{ key: "old", used: false, derived: false }]],
    [
      "listed fields first, derived ones after in order of use",
      [field("b")],
      ["{{c}} {{b}} {{a}}"],
      [
        { key: "b", used: true, derived: false },
        { key: "c", used: true, derived: true },
        { key: "a", used: true, derived: true },
      ],
    ],
    ["{{name}} is the stamp's name, not a field", [], ["{{name}}"], []],
    ["unless a field is listed under that key", [field("name")], ["{{name}}"], [{ key: "name", used: true, derived: false }]],
  ])("%s", (_, fields, contents, rows) => {
    expect(fieldRows(fields, contents.map(text)).map((r) => ({ key: r.field.key, used: r.used, derived: r.derived }))).toEqual(rows);
  });

  it.each<[string, string, "text" | "date"]>([
    ["inspector", "Inspector", "text"],
    ["date", "Date", "date"],
    ["due_date", "Due date", "date"],
    ["dateSigned", "Date signed", "date"],
    ["checkedBy", "Checked by", "text"],
    ["update", "Update", "text"],
    ["ref-no", "Ref no", "text"],
  ])("the key %j gives the label %j and the type %j", (key, label, type) => {
    expect(labelForKey(key)).toBe(label);
    expect(typeForKey(key)).toBe(type);
  });

  it("a derived date field defaults to today, a text field to nothing", () => {
    const rows = fieldRows([], [text("{{inspector}} {{due_date}}")]);
    expect(rows.map((r) => r.field)).toEqual([
      { key: "inspector", label: "Inspector", field_type: "text", default_value: "" },
      { key: "due_date", label: "Due date", field_type: "date", default_value: "today" },
    ]);
  });

  it("a template saved without its fields still asks for its placeholders, generated drawing included", () => {
    expect(templateFields({ id: "t", name: "T", color: "#000000", fields: [], elements: [text("By {{inspector}}")] }).map((f) => f.key)).toEqual(["inspector"]);
    const bare = { id: "t", name: "T", color: "#000000", fields: [field("date", { field_type: "date" })] };
    expect(templateFields(bare).map((f) => f.key)).toEqual(["date"]);
  });
});

describe("editing the fields", () => {
  const els = [text("{{a}} {{b}}")];

  it("an edit of a derived field lists every shown field, with the change", () => {
    expect(updateField([], els, "b", { label: "Bee" })).toEqual([
      { key: "a", label: "A", field_type: "text", default_value: "" },
      { key: "b", label: "Bee", field_type: "text", default_value: "" },
    ]);
  });

  it("removing an unused field drops it; removing a used one brings it back derived", () => {
    expect(removeField([field("x")], els, "x").map((f) => f.key)).toEqual(["a", "b"]);
    const again = removeField([field("a", { label: "Custom" })], els, "a");
    expect(fieldRows(again, els).map((r) => [r.field.key, r.field.label])).toEqual([
      ["b", "B"],
      ["a", "A"],
    ]);
  });

  it.each<[string, -1 | 1, string[]]>([
    ["b", -1, ["b", "a", "c"]],
    ["a", -1, ["a", "b", "c"]],
    ["c", 1, ["a", "b", "c"]],
    ["a", 1, ["b", "a", "c"]],
  ])("moving %j by %i gives %j", (key, by, order) => {
    expect(moveField([field("c")], [text("{{a}}{{b}}{{c}}")], key, by).map((f) => f.key).sort()).toEqual(["a", "b", "c"]);
    expect(moveField([field("a"), field("b"), field("c")], [], key, by).map((f) => f.key)).toEqual(order);
  });

  it.each<[string, string | null]>([
    ["inspector", null],
    ["", "Type a key"],
    ["two words", "A key has no spaces or braces"],
    ["a}", "A key has no spaces or braces"],
    ["name", "{{name}} is the stamp's name"],
    ["a", "This field exists"],
    ["x", "This field exists"],
  ])("the new key %j: %j", (key, problem) => {
    expect(keyProblem(key, [field("x")], els)).toBe(problem);
  });

  it("an added field comes last", () => {
    expect(addField([], els, "c").map((f) => f.key)).toEqual(["a", "b", "c"]);
  });

  it.each<[string, number | null, string, number]>([
    ["Checked by", null, "Checked by {{k}}", 16],
    ["", null, "{{k}}", 5],
    ["By ", null, "By {{k}}", 8],
    ["By  today", 3, "By {{k}} today", 8],
    ["ab", 1, "a {{k}}b", 7],
    ["ab", 99, "ab {{k}}", 8],
  ])("inserting into %j at %j gives %j", (before, caret, after, at) => {
    expect(insertPlaceholder(before, "k", caret)).toEqual({ text: after, caret: at });
  });
});
