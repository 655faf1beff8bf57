import { describe, expect, it } from "vitest";
import { droppedPath } from "../../src/frame/fileDrop";

describe("droppedPath", () => {
  it.each([
    [{ path: "/home/ann/Invoice 7.pdf" }, "/home/ann/Invoice 7.pdf"],
    [{ path: "" }, null],
    [{ path: 7 }, null],
    [{}, null],
    [null, null],
    [undefined, null],
    ["/a.pdf", null],
  ])("%j -> %j", (payload, path) => {
    expect(droppedPath(payload)).toBe(path);
  });
});
