import { describe, expect, it } from "vitest";
import { makePlacedStamp, type PlacedStamp } from "../../src/frame/placedStamps";
import { readSession, sessionOf, type RememberedWork } from "../../src/frame/sessionMemory";
import { frameReducer, initialFrameState, isDirty, type FrameState } from "../../src/frame/state";
import type { DocumentInfo, StampTemplate } from "../../src/ipc/records";
import { docInfo } from "../helpers/documents";

const plain: StampTemplate = { id: "p", name: "Paid", fields: [], color: "#22aa44", width: 200, height: 40 };
const stampA = makePlacedStamp(plain, {}, 10, 20, 0, "a");
const stampB = { ...makePlacedStamp(plain, { by: "Mé" }, 30.5, 40, 1, "b"), rotation: 90 };
const savedOnes = [stampA];

function opened(path: string, pages = 2): FrameState {
  return frameReducer(initialFrameState, { type: "loadDocument", doc: docInfo(path, pages) });
}

/** The state after the page came back: what was remembered, recalled and put back. */
function reloaded(before: FrameState, doc: DocumentInfo = before.doc!): FrameState {
  const sent = sessionOf(before);
  const found = readSession({ document_path: sent.documentPath, state: sent.state });
  expect(found?.documentPath).toBe(doc.path);
  return frameReducer(initialFrameState, { type: "restoreSession", doc, work: found!.work });
}

describe("the working session kept across a reload of the page", () => {
  it("comes back with the same document, stamps, page and unsaved mark", () => {
    const before = frameReducer(
      frameReducer({ ...opened("/docs/a.pdf"), currentPage: 1 }, { type: "addPlacedStamp", template: plain, values: {}, x: 10, y: 20, pageIndex: 0, id: "a" }),
      { type: "changeStamp", stamp: stampA },
    );
    const withB: FrameState = { ...before, placedStamps: [...before.placedStamps, stampB] };
    const after = reloaded(withB);
    expect(after.doc?.path).toBe("/docs/a.pdf");
    expect(after.placedStamps).toEqual([stampA, stampB]);
    expect(after.currentPage).toBe(1);
    expect(isDirty(after)).toBe(true);
    // Undo starts afresh: the old page's steps went with it.
    expect(after.stampHistory.past).toEqual([]);
  });

  it.each<[string, Partial<FrameState>, Partial<FrameState> & { dirty: boolean }]>([
    [
      "saved stamps stay saved",
      { placedStamps: savedOnes, savedStamps: savedOnes, savedPath: "/docs/out.pdf" },
      { dirty: false, savedPath: "/docs/out.pdf" },
    ],
    ["a document opened for viewing only stays so", { readOnly: true, armedStamp: plain }, { dirty: false, readOnly: true, armedStamp: null }],
    ["a page past the end is the last page", { currentPage: 7 }, { dirty: false, currentPage: 1 }],
  ])("%s", (_name, extra, expected) => {
    const before: FrameState = { ...opened("/docs/a.pdf"), ...extra };
    const { dirty, ...rest } = expected;
    const after = reloaded(before);
    expect(after).toMatchObject(rest);
    expect(isDirty(after)).toBe(dirty);
  });

  it("drops stamps on pages the document no longer has", () => {
    const before: FrameState = { ...opened("/docs/a.pdf"), placedStamps: [stampA, stampB] };
    const after = reloaded(before, docInfo("/docs/a.pdf", 1));
    expect(after.placedStamps).toEqual([stampA]);
  });

  it("remembers nothing while no document is open", () => {
    expect(sessionOf(initialFrameState)).toEqual({ documentPath: "", state: "{}" });
  });

  const work = (extra: Record<string, unknown> = {}) =>
    JSON.stringify({ version: 1, placedStamps: [stampA], dirty: false, savedPath: null, readOnly: false, currentPage: 0, ...extra });
  const noId = (({ id: _id, ...rest }: PlacedStamp) => rest)(stampA);

  it.each<[string, unknown]>([
    ["nothing remembered", null],
    ["no document path", { document_path: "", state: work() }],
    ["state that is not JSON", { document_path: "/a.pdf", state: "{oops" }],
    ["state of another version", { document_path: "/a.pdf", state: work({ version: 2 }) }],
    ["stamps that are not a list", { document_path: "/a.pdf", state: work({ placedStamps: {} }) }],
    ["a stamp without its id", { document_path: "/a.pdf", state: work({ placedStamps: [noId] }) }],
    ["a stamp with a position that is not a number", { document_path: "/a.pdf", state: work({ placedStamps: [{ ...stampA, x: null }] }) }],
    ["a stamp on a negative page", { document_path: "/a.pdf", state: work({ placedStamps: [{ ...stampA, page_index: -1 }] }) }],
  ])("reads %s as no session", (_name, session) => {
    expect(readSession(session as never)).toBeNull();
  });

  it("reads a well-formed session with defaults for keys it lacks", () => {
    const found = readSession({
      document_path: "/a.pdf",
      state: JSON.stringify({ version: 1, placedStamps: [stampA] }),
    });
    expect(found).toEqual({
      documentPath: "/a.pdf",
      work: { version: 1, placedStamps: [stampA], dirty: false, savedPath: null, readOnly: false, currentPage: 0 } satisfies RememberedWork,
    });
  });
});
