import { describe, expect, it } from "vitest";
import { fileName, folderOf, windowTitle } from "../../src/frame/documentName";

describe("document names", () => {
  it.each([
    ["/home/ann/invoice.pdf", "invoice.pdf", "/home/ann"],
    ["invoice.pdf", "invoice.pdf", "."],
    ["/invoice.pdf", "invoice.pdf", "/"],
    ["C:\\Users\\ann\\a b.pdf", "a b.pdf", "C:\\Users\\ann"],
  ])("%s is %s in %s", (path, name, folder) => {
    expect(fileName(path)).toBe(name);
    expect(folderOf(path)).toBe(folder);
  });

  it.each([
    [null, false, "Vellumark"],
    [null, true, "Vellumark"],
    ["/x/invoice.pdf", false, "invoice.pdf – Vellumark"],
    ["/x/invoice.pdf", true, "*invoice.pdf – Vellumark"],
  ])("title of %s (unsaved %s) is %s", (path, dirty, title) => {
    expect(windowTitle("Vellumark", path, dirty)).toBe(title);
  });
});
