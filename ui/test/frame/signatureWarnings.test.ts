import { describe, expect, it } from "vitest";
import { openWarning, saveWarning } from "../../src/frame/signatureWarnings";
import type { DocumentInfo } from "../../src/ipc/records";
import { docInfo } from "../helpers/documents";

const signed = (extra: Partial<DocumentInfo> = {}): DocumentInfo => ({ ...docInfo("/s.pdf", 1, true), ...extra });

describe("signature warnings", () => {
  it.each([
    ["unsigned, flatten", { ...docInfo("/u.pdf"), save_rewrites_file: true }, true, null],
    ["unsigned, rewrite", { ...docInfo("/u.pdf"), save_rewrites_file: true }, false, null],
    ["signed, Save As as an update", signed(), false, null],
    ["signed, flatten", signed(), true, "Flatten Anyway"],
    ["signed, Save As rewrites", signed({ save_rewrites_file: true }), false, "Save Anyway"],
    ["certified without annotations", signed({ stamps_break_certification: true }), false, "Save Anyway"],
  ])("%s", (_, doc, flatten, confirm) => {
    expect(saveWarning(doc, flatten)?.confirmLabel ?? null).toBe(confirm);
  });

  it("the texts say what happens to the signatures", () => {
    expect(saveWarning(signed(), true)?.text).toMatch(/no longer be valid in the flattened copy/);
    expect(saveWarning(signed({ save_rewrites_file: true }), false)?.text).toMatch(/rewrites the whole file/);
    expect(saveWarning(signed({ stamps_break_certification: true }), false)?.text).toMatch(/break the certification/);
  });

  it("opening warns only about a certification that stamps break", () => {
    expect(openWarning(signed())).toBeNull();
    expect(openWarning(signed({ save_rewrites_file: true }))).toBeNull();
    expect(openWarning(signed({ stamps_break_certification: true }))?.text).toMatch(/certified/);
  });
});
