import { describe, expect, it } from "vitest";
import { MENU_EVENTS, isTextEditing, menuCommand } from "../../src/frame/menuEvents";

describe("menu events", () => {
  it.each([
    ["menu-open", undefined, { kind: "open" }],
    ["menu-open-recent", { path: "/a/b.pdf" }, { kind: "openPath", path: "/a/b.pdf" }],
    ["menu-open-recent", { path: "" }, null],
    ["menu-open-recent", undefined, null],
    ["menu-save", undefined, { kind: "save" }],
    ["menu-save-as", undefined, { kind: "saveAs" }],
    ["menu-flatten", undefined, { kind: "flatten" }],
    ["menu-close", undefined, { kind: "close" }],
    ["menu-quit", undefined, { kind: "close" }],
    ["menu-undo", undefined, { kind: "undo" }],
    ["menu-redo", undefined, { kind: "redo" }],
    ["menu-duplicate", undefined, { kind: "duplicate" }],
    ["menu-stamp-larger", undefined, { kind: "reshape", what: "resize", step: 1 }],
    ["menu-stamp-smaller", undefined, { kind: "reshape", what: "resize", step: -1 }],
    ["menu-stamp-turn-right", undefined, { kind: "reshape", what: "turn", step: 1 }],
    ["menu-stamp-turn-left", undefined, { kind: "reshape", what: "turn", step: -1 }],
    ["menu-contact-support", undefined, { kind: "contactSupport" }],
  ] as const)("%s %j", (event, payload, command) => {
    expect(menuCommand(event, payload)).toEqual(command);
  });

  it("every listed event has a command", () => {
    for (const e of MENU_EVENTS) expect(menuCommand(e, { path: "/x.pdf" })).not.toBeNull();
  });

  it.each([
    ["<input type='text'>", true],
    ["<input>", true],
    ["<input type='range'>", false],
    ["<textarea></textarea>", true],
    ["<button>b</button>", false],
    ["<div></div>", false],
  ])("%s edits text: %s", (html, editing) => {
    const host = document.createElement("div");
    host.innerHTML = html;
    expect(isTextEditing(host.firstElementChild)).toBe(editing);
  });
});
