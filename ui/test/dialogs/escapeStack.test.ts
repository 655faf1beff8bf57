import { describe, expect, it } from "vitest";
import { createEscapeStack } from "../../src/dialogs/escapeStack";

describe("escape stack", () => {
  it.each<[string, string[], string[], string[]]>([
    // name, opened in order, closed before Escape, closed by the Escapes (one per entry)
    ["nothing open", [], [], []],
    ["one dialog", ["about"], [], ["about"]],
    ["a menu over a dialog: the menu first", ["editor", "menu"], [], ["menu", "editor"]],
    ["the top one closed by other means", ["editor", "feedback"], ["feedback"], ["editor"]],
    ["a lower one closed by other means", ["editor", "feedback"], ["editor"], ["feedback"]],
  ])("%s", (_name, opened, closedBefore, expected) => {
    const stack = createEscapeStack();
    const closedByEscape: string[] = [];
    const removers = new Map<string, () => void>();
    for (const name of opened) {
      const remove = stack.push(() => {
        closedByEscape.push(name);
        removers.get(name)?.();
      });
      removers.set(name, remove);
    }
    for (const name of closedBefore) removers.get(name)?.();
    for (let i = 0; i < expected.length; i++) expect(stack.escape()).toBe(true);
    expect(stack.escape()).toBe(false);
    expect(closedByEscape).toEqual(expected);
  });
});
