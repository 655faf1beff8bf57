import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { AppFrame } from "../../src/frame/AppFrame";
import { makePlacedStamp } from "../../src/frame/placedStamps";
import type { WorkSession } from "../../src/ipc/records";
import { approved, docInfo, paid } from "../helpers/documents";
import { deferred, installNative, type NativeMock } from "../helpers/nativeMock";

let native: NativeMock | undefined;
afterEach(() => {
  native?.restore();
  native = undefined;
});

function handlers(recall: () => unknown, extra: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  return {
    get_stamps: () => [paid, approved],
    get_page: () => "UEFHRQ==",
    get_thumbnail: () => "VEhVTUI=",
    open_pdf_direct: (args: Record<string, unknown>) => docInfo(String(args.path)),
    recall_session: recall,
    remember_session: () => null,
    ...extra,
  };
}

describe("the working session in the frame", () => {
  it("a page that starts again reopens the remembered document with its stamps, unsaved", async () => {
    const stamp = makePlacedStamp(paid, {}, 100, 200, 0, "kept-1");
    const session: WorkSession = {
      document_path: "/docs/held.pdf",
      state: JSON.stringify({ version: 1, placedStamps: [stamp], dirty: true, savedPath: null, readOnly: false, currentPage: 0 }),
    };
    native = installNative(handlers(() => session));
    render(<AppFrame />);
    await screen.findByTestId("placed-stamp-kept-1");
    expect(native.calls("open_pdf_direct")).toEqual([{ path: "/docs/held.pdf" }]);
    expect(document.title).toBe("*held.pdf – Vellumark");
  });

  it("remembers nothing before the old session is read, then each change of the stamps", async () => {
    const recall = deferred<WorkSession | null>();
    native = installNative(handlers(() => recall.promise));
    render(<AppFrame />);
    await screen.findByTestId("stamp-paid");
    await act(async () => {
      await (window as unknown as { __tutorial_open_file: (p: string) => Promise<unknown> }).__tutorial_open_file("/a.pdf");
    });
    await new Promise((r) => setTimeout(r, 300));
    expect(native.calls("remember_session")).toEqual([]);
    await act(async () => recall.resolve(null));
    await waitFor(() => expect(native!.calls("remember_session")).toHaveLength(1));
    expect(native.calls("remember_session")[0]).toMatchObject({ documentPath: "/a.pdf" });

    fireEvent.click(await screen.findByTestId("stamp-paid"));
    fireEvent.click(screen.getByTestId("page-container"), { clientX: 300, clientY: 300 });
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
    await waitFor(() => expect(native!.calls("remember_session")).toHaveLength(2));
    const sent = native.calls("remember_session")[1];
    const work = JSON.parse(String(sent.state));
    expect(work).toMatchObject({ version: 1, dirty: true });
    expect(work.placedStamps).toHaveLength(1);
    expect(work.placedStamps[0].template_id).toBe("paid");
  });

  it("a remembered document that cannot be opened again is named in an error", async () => {
    native = installNative(
      handlers(() => ({ document_path: "/gone/old.pdf", state: JSON.stringify({ version: 1, placedStamps: [] }) }), {
        open_pdf_direct: () => {
          throw new Error("No such file");
        },
      }),
    );
    render(<AppFrame />);
    expect((await screen.findByTestId("error-toast")).textContent).toBe("Could not open old.pdf again: No such file");
  });
});
