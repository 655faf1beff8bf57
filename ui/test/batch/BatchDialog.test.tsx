import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BatchDialog } from "../../src/batch/BatchDialog";
import { BATCH_PROGRESS_EVENT, STAMP_OTHERS_MENU_EVENT, useBatch, type Invoke } from "../../src/batch/useBatch";
import type { CommandName, CommandResults } from "../../src/ipc/commands";
import { callProblem } from "../../src/ipc/contractCheck";
import type { BatchOutcome, SaveStamp } from "../../src/ipc/records";

const stamp: SaveStamp = { template_id: "t", template_name: "T", page_index: 0, x: 1, y: 2, width: 3, height: 4, fields: {} };

type Listener = (payload: unknown) => void;
let listeners: Map<string, Listener[]>;

function emit(event: string, payload: unknown = null) {
  act(() => {
    for (const l of listeners.get(event) ?? []) l(payload);
  });
}

beforeEach(() => {
  listeners = new Map();
  (window as unknown as Record<string, unknown>).__vellumark_listen = (event: string, handler: Listener) => {
    listeners.set(event, [...(listeners.get(event) ?? []), handler]);
    return () => listeners.set(event, (listeners.get(event) ?? []).filter((h) => h !== handler));
  };
});
afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__vellumark_listen;
});

let problems: string[] = [];
afterEach(() => {
  const seen = problems;
  problems = [];
  expect(seen).toEqual([]);
});

type Answers = { [N in CommandName]?: () => CommandResults[N] | Promise<CommandResults[N]> };

/**
 * The native side as the dialog sees it: each call checked against the contract and recorded,
 * each answer of the command's declared result type.
 */
function answering(answers: Answers) {
  const calls: [CommandName, unknown][] = [];
  const invoke: Invoke = async (name, ...args) => {
    calls.push([name, args[0]]);
    const problem = callProblem(name, args[0] ?? {});
    if (problem) {
      problems.push(problem);  // the dialog may swallow the rejection: afterEach reports it
      throw new Error(problem);
    }
    const answer = answers[name];
    if (!answer) throw new Error(`no answer for ${name}`);
    return answer();
  };
  return { invoke, calls };
}

function Harness({ invoke, stamps, showError }: { invoke: Invoke; stamps: SaveStamp[]; showError: (m: string) => void }) {
  const batch = useBatch({ stamps: () => stamps, showError, invoke });
  return (
    <>
      <button type="button" onClick={batch.open}>
        open
      </button>
      <BatchDialog batch={batch} />
    </>
  );
}

describe("Stamp Other Files", () => {
  it("chooses files and a folder, shows the progress, cancels and lists what was written", async () => {
    let finish: (outcome: BatchOutcome) => void = () => {};
    const { invoke, calls } = answering({
      choose_batch_files: () => ["/in/a.pdf", "/in/broken.pdf", "/in/c.pdf"],
      choose_batch_folder: () => "/out",
      stamp_batch: () => new Promise<BatchOutcome>((resolve) => (finish = resolve)),
      cancel_batch: () => true,
    });
    render(<Harness invoke={invoke} stamps={[stamp]} showError={() => {}} />);

    emit(STAMP_OTHERS_MENU_EVENT);  // the native menu's item
    expect(await screen.findByTestId("batch-files")).toHaveProperty("textContent", "a.pdfbroken.pdfc.pdf");
    expect(screen.getByTestId("batch-start")).toHaveProperty("disabled", true);  // no folder yet
    fireEvent.click(screen.getByTestId("batch-choose-folder"));
    expect(await screen.findByText("/out")).toBeTruthy();
    fireEvent.click(screen.getByTestId("batch-flatten"));
    fireEvent.click(screen.getByTestId("batch-start"));

    const call = calls.find(([name]) => name === "stamp_batch")!;
    const args = call[1] as { batchId: string };
    expect(args).toMatchObject({ sourcePaths: ["/in/a.pdf", "/in/broken.pdf", "/in/c.pdf"], stamps: [stamp], folder: "/out", flatten: true });
    emit(BATCH_PROGRESS_EVENT, { batchId: args.batchId, done: 1, total: 3, current: "/in/broken.pdf", finished: null });
    expect(screen.getByTestId("batch-progress-text").textContent).toBe("Stamping broken.pdf (2 of 3)");
    expect(screen.getByTestId("batch-progress")).toHaveProperty("value", 1);

    fireEvent.click(screen.getByTestId("batch-cancel"));
    expect(calls).toContainEqual(["cancel_batch", { batchId: args.batchId }]);
    expect(screen.getByTestId("batch-progress-text").textContent).toBe("Cancelling after broken.pdf…");

    await act(async () =>
      finish({
        folder: "/out",
        written: [{ source: "/in/a.pdf", output: "/out/a_stamped.pdf", notices: ["Stamp 2 is for page 5; skipped."] }],
        failed: [{ source: "/in/broken.pdf", error: "Failed to load PDF: damaged" }],
        notStarted: ["/in/c.pdf"],
        cancelled: true,
      }),
    );
    expect(screen.getByTestId("batch-summary-heading").textContent).toBe(
      "Stamped 1 of 3 files; 1 failed; cancelled, 1 file not started.",
    );
    const items = [...screen.getByTestId("batch-summary").querySelectorAll("li")].map((li) => li.textContent);
    expect(items).toEqual([
      "/out/a_stamped.pdfStamp 2 is for page 5; skipped.",
      "broken.pdf: Failed to load PDF: damaged",
      "c.pdf: not stamped (cancelled)",
    ]);
    fireEvent.click(screen.getByTestId("batch-done"));
    expect(screen.queryByTestId("batch-dialog")).toBeNull();
  });

  it("asks for placed stamps first and shows nothing after a cancelled file dialog", async () => {
    const { invoke, calls } = answering({ choose_batch_files: () => [] });
    const showError = vi.fn();
    const { rerender } = render(<Harness invoke={invoke} stamps={[]} showError={showError} />);
    fireEvent.click(screen.getByText("open"));
    expect(showError).toHaveBeenCalledWith(expect.stringMatching(/^Place stamps on this document first/));
    expect(calls).toEqual([]);

    rerender(<Harness invoke={invoke} stamps={[stamp]} showError={showError} />);
    await act(async () => {
      fireEvent.click(screen.getByText("open"));
    });
    expect(calls.map(([name]) => name)).toEqual(["choose_batch_files"]);
    expect(screen.queryByTestId("batch-dialog")).toBeNull();
  });
});
