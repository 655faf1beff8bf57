import { describe, expect, it } from "vitest";
import { choosePages, copyTargets, parsePageList, type PageChoice } from "../../src/frame/pageSet";

describe("pages typed as numbers and ranges", () => {
  it.each([
    // typed, page count, 0-based pages
    ["1", 3, [0]],
    ["1-3", 3, [0, 1, 2]],
    ["3, 1", 5, [0, 2]],
    [" 2 - 4 ;5", 5, [1, 2, 3, 4]],
    ["2-", 4, [1, 2, 3]],
    ["-2", 4, [0, 1]],
    ["1-2, 2-3", 3, [0, 1, 2]],
    ["2–3", 3, [1, 2]],
    ["1,,3,", 3, [0, 2]],
  ])("“%s” of %d pages", (typed, count, pages) => {
    expect(parsePageList(typed, count)).toEqual({ pages });
  });

  it.each([
    ["", 3, "Enter page numbers, for example 1-3, 5, 8-"],
    [" , ", 3, "Enter page numbers, for example 1-3, 5, 8-"],
    ["a", 3, "“a” is not a page number or range (for example 1-3, 5, 8-)"],
    ["1-2-3", 3, "“1-2-3” is not a page number or range (for example 1-3, 5, 8-)"],
    ["-", 3, "“-” is not a page number or range (for example 1-3, 5, 8-)"],
    ["0", 3, "Pages count from 1"],
    ["3-1", 3, "“3-1” runs backwards; write 1-3"],
    ["4", 3, "Page 4 is past the last page (3)"],
    ["2-9", 3, "Page 9 is past the last page (3)"],
  ])("“%s” of %d pages is refused: %s", (typed, count, error) => {
    expect(parsePageList(typed, count)).toEqual({ error });
  });
});

describe("the choices of the dialog", () => {
  it.each([
    // choice, page count, pages, copies from page index 1
    ["all", 3, [0, 1, 2], [0, 2]],
    ["odd", 5, [0, 2, 4], [0, 2, 4]],
    ["even", 5, [1, 3], [3]],
    ["even", 1, [], []],
    ["list", 3, [1, 2], [2]],
  ] as [PageChoice, number, number[], number[]][])("%s of %d pages", (choice, count, pages, copies) => {
    const chosen = choosePages(choice, "2-3", count);
    expect(chosen).toEqual({ pages });
    expect(copyTargets(chosen, 1)).toEqual({ pages: copies });
  });

  it("an error in the list stays an error", () => {
    expect(copyTargets(choosePages("list", "x", 3), 0)).toEqual({
      error: "“x” is not a page number or range (for example 1-3, 5, 8-)",
    });
  });
});
