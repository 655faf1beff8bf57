import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AboutDialog } from "../../src/dialogs/AboutDialog";
import { FeedbackDialog } from "../../src/dialogs/FeedbackDialog";
import { OFFLINE_MESSAGE, UNREACHABLE_MESSAGE } from "../../src/dialogs/feedbackReport";
import { FieldValuesDialog, REMEMBERED_WAIT_MS } from "../../src/dialogs/FieldValuesDialog";
import { todayText } from "../../src/dialogs/fieldValues";
import { SignatureWarningDialog } from "../../src/dialogs/SignatureWarningDialog";
import { saveWarning } from "../../src/frame/signatureWarnings";
import { docInfo } from "../helpers/documents";

const flattenWarning = saveWarning(docInfo("/s.pdf", 1, true), true)!;
import { DOWNLOAD_PAGE_URL, FEEDBACK_ENDPOINT, PRODUCT_SITE_URL, UPDATE_CHECK_URL } from "../../src/settings";
import { deferred, installNative, type NativeMock } from "../helpers/nativeMock";

let native: NativeMock | undefined;
afterEach(() => {
  native?.restore();
  native = undefined;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("SignatureWarningDialog", () => {
  it.each([
    ["Flatten Anyway", "confirm"],
    ["Cancel", "cancel"],
  ])("%s answers %s", (label, answer) => {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(<SignatureWarningDialog warning={flattenWarning} onConfirm={onConfirm} onCancel={onCancel} />);
    expect(screen.getByText(flattenWarning.text)).toBeTruthy();
    fireEvent.click(screen.getByText(label));
    expect(onConfirm).toHaveBeenCalledTimes(answer === "confirm" ? 1 : 0);
    expect(onCancel).toHaveBeenCalledTimes(answer === "cancel" ? 1 : 0);
  });

  it("a click on the dim background cancels, one inside the box does not", () => {
    const onCancel = vi.fn();
    render(<SignatureWarningDialog warning={flattenWarning} onConfirm={() => {}} onCancel={onCancel} />);
    fireEvent.click(screen.getByText("Digitally Signed PDF"));
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(document.querySelector(".dialog-overlay")!);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("a press inside the box released over the background does not cancel", () => {
    const onCancel = vi.fn();
    render(<SignatureWarningDialog warning={flattenWarning} onConfirm={() => {}} onCancel={onCancel} />);
    const overlay = document.querySelector(".dialog-overlay")!;
    // The browser sends the click of a press and release on different elements to their
    // common ancestor: here the overlay.
    fireEvent.mouseDown(screen.getByText("Digitally Signed PDF"));
    fireEvent.click(overlay);
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.mouseDown(overlay);
    fireEvent.click(overlay);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });
});

describe("AboutDialog", () => {
  it.each([
    ['{"version":"0.7.0"}', "Update available: v0.7.0"],
    ['{"version":"0.6.15"}', "You're up to date"],
    ['{"version":"0.6.9"}', "You're up to date"],
    ["<html>", "Download latest version"],
  ])("update document %s reads %s", async (body, line) => {
    native = installNative({ get_app_version: () => "0.6.15" });
    native.httpGet.mockResolvedValue({ status: 200, body });
    render(<AboutDialog onClose={() => {}} />);
    expect(screen.getByText("Checking for updates...")).toBeTruthy();
    const link = await screen.findByText(line);
    expect(screen.getByText("v0.6.15")).toBeTruthy();
    if (link.tagName === "A") {
      fireEvent.click(link);
      expect(native.openUrl).toHaveBeenCalledWith(DOWNLOAD_PAGE_URL);
    }
  });

  it("opens the product site through the URL opener", async () => {
    native = installNative({ get_app_version: () => "0.6.15" });
    render(<AboutDialog onClose={() => {}} />);
    await screen.findByText("You're up to date");
    fireEvent.click(screen.getByText("vellumark.app"));
    expect(native.openUrl).toHaveBeenCalledWith(PRODUCT_SITE_URL);
    expect(native.httpGet).toHaveBeenCalledWith(UPDATE_CHECK_URL);
  });

  it("makes no update check without the installed version", async () => {
    native = installNative({
      get_app_version: () => {
        throw new Error("no");
      },
    });
    render(<AboutDialog onClose={() => {}} />);
    await screen.findByText("vunknown");
    expect(native.httpGet).not.toHaveBeenCalled();
    expect(screen.getByText("Download latest version")).toBeTruthy();
  });
});

describe("FieldValuesDialog", () => {
  const template = {
    id: "a",
    name: "Approved",
    color: "#000000",
    fields: [
      { key: "date", label: "Date", field_type: "date", default_value: "" },
      { key: "by", label: "By", field_type: "text", default_value: "Me" },
      { key: "dept", label: "Dept", field_type: "text", default_value: "Ops" },
    ],
  };

  it("offers today, remembered values and defaults; Enter submits without waiting to store", async () => {
    let storeCalled = false;
    native = installNative({
      get_field_values: () => ({ date: "1/1/2000", by: "Ann", dept: "" }),
      save_field_values: () => {
        storeCalled = true;
        return new Promise(() => {});
      },
    });
    const onSubmit = vi.fn();
    render(<FieldValuesDialog template={template} onSubmit={onSubmit} onCancel={() => {}} />);
    expect(screen.getByText("Approved")).toBeTruthy();
    const by = screen.getByTestId("field-by") as HTMLInputElement;
    await waitFor(() => expect(by.value).toBe("Ann"));
    expect((screen.getByTestId("field-date") as HTMLInputElement).value).toBe(todayText());
    expect((screen.getByTestId("field-dept") as HTMLInputElement).value).toBe("Ops");
    expect(document.activeElement).toBe(screen.getByTestId("field-date"));
    fireEvent.change(by, { target: { value: "Bob" } });
    fireEvent.submit(by.form!);
    expect(storeCalled).toBe(true);
    expect(onSubmit).toHaveBeenCalledWith({ date: todayText(), by: "Bob", dept: "Ops" });
    expect(native.calls("save_field_values")).toEqual([{ values: { date: todayText(), by: "Bob", dept: "Ops" } }]);
  });

  it("Enter pressed before the remembered values are in waits for them and places them", async () => {
    const remembered = deferred<Record<string, string>>();
    native = installNative({ get_field_values: () => remembered.promise, save_field_values: () => null });
    const onSubmit = vi.fn();
    render(<FieldValuesDialog template={template} onSubmit={onSubmit} onCancel={() => {}} />);
    const by = screen.getByTestId("field-by") as HTMLInputElement;
    expect(by.readOnly).toBe(true); // typing now would be overwritten
    fireEvent.submit(by.form!);
    fireEvent.submit(by.form!);
    expect(onSubmit).not.toHaveBeenCalled();
    await act(async () => remembered.resolve({ by: "Ann" }));
    expect(onSubmit).toHaveBeenCalledTimes(1);
    expect(onSubmit).toHaveBeenCalledWith({ date: todayText(), by: "Ann", dept: "Ops" });
    expect(native.calls("save_field_values")).toEqual([{ values: { date: todayText(), by: "Ann", dept: "Ops" } }]);
  });

  it("goes on with the defaults when the remembered values never come", async () => {
    vi.useFakeTimers();
    native = installNative({ get_field_values: () => new Promise(() => {}), save_field_values: () => null });
    const onSubmit = vi.fn();
    render(<FieldValuesDialog template={template} onSubmit={onSubmit} onCancel={() => {}} />);
    fireEvent.submit((screen.getByTestId("field-by") as HTMLInputElement).form!);
    await act(async () => {
      vi.advanceTimersByTime(REMEMBERED_WAIT_MS - 1);
    });
    expect(onSubmit).not.toHaveBeenCalled();
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    expect(onSubmit).toHaveBeenCalledWith({ date: todayText(), by: "Me", dept: "Ops" });
    expect((screen.getByTestId("field-by") as HTMLInputElement).readOnly).toBe(false);
  });

  it("still places when the remembered values cannot be read", async () => {
    native = installNative({
      get_field_values: () => {
        throw new Error("broken");
      },
      save_field_values: () => {
        throw new Error("broken");
      },
    });
    const onSubmit = vi.fn();
    render(<FieldValuesDialog template={{ ...template, fields: [] }} onSubmit={onSubmit} onCancel={() => {}} />);
    await act(async () => {});
    expect(document.querySelectorAll("input")).toHaveLength(0);
    fireEvent.click(screen.getByTestId("place-stamp"));
    expect(onSubmit).toHaveBeenCalledWith({});
  });
});

describe("FeedbackDialog", () => {
  function setup(fetchImpl: (url: string, init: RequestInit) => Promise<{ ok: boolean; status: number }>) {
    native = installNative({ get_app_version: () => "0.6.15" });
    const fetchMock = vi.fn(fetchImpl);
    vi.stubGlobal("fetch", fetchMock);
    render(<FeedbackDialog onClose={() => {}} />);
    return fetchMock;
  }
  const describeAs = (text: string) =>
    fireEvent.change(screen.getByPlaceholderText("Describe the issue or suggestion..."), { target: { value: text } });

  it("refuses a description shorter than 10 characters", async () => {
    const fetchMock = setup(async () => ({ ok: true, status: 200 }));
    describeAs("  abcdefghi  ");
    fireEvent.click(screen.getByText("Submit Feedback"));
    expect(screen.getByText("Please provide at least 10 characters of description.")).toBeTruthy();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("posts the report as JSON and thanks the user", async () => {
    const fetchMock = setup(async () => ({ ok: true, status: 200 }));
    await waitFor(() => expect(native!.calls("get_app_version")).toHaveLength(1));
    await act(async () => {});
    fireEvent.change(screen.getByLabelText("Category"), { target: { value: "feature" } });
    describeAs("  abcdefghij ");
    fireEvent.change(screen.getByLabelText("Email (optional, for follow-up)"), { target: { value: "  " } });
    await act(async () => {
      fireEvent.click(screen.getByText("Submit Feedback"));
    });
    await screen.findByText("Thank you!");
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe(FEEDBACK_ENDPOINT);
    expect(init.method).toBe("POST");
    expect(init.headers).toEqual({ "Content-Type": "application/json" });
    const report = JSON.parse(String(init.body));
    expect(Object.keys(report)).toEqual(["category", "description", "version", "platform", "timestamp"]);
    expect(report).toMatchObject({ category: "feature", description: "abcdefghij", version: "0.6.15" });
  });

  it.each([
    [async () => ({ ok: false, status: 502 }), true, "HTTP 502"],
    [async () => Promise.reject(new TypeError("Load failed")), true, UNREACHABLE_MESSAGE],
    [async () => Promise.reject(undefined), true, "Failed to send feedback"],
    [async () => ({ ok: true, status: 200 }), false, OFFLINE_MESSAGE],
  ])("shows send failure %#", async (impl, online, message) => {
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(online);
    const fetchMock = setup(impl as never);
    describeAs("a long enough description");
    await act(async () => {
      fireEvent.click(screen.getByText("Submit Feedback"));
    });
    await screen.findByText(message);
    expect(fetchMock).toHaveBeenCalledTimes(online ? 1 : 0); // offline: not even tried
    expect((screen.getByText("Submit Feedback") as HTMLButtonElement).disabled).toBe(false);
    expect((screen.getByPlaceholderText("Describe the issue or suggestion...") as HTMLTextAreaElement).value).toBe(
      "a long enough description",
    );
  });

  it("says Sending... and disables both actions while sending", async () => {
    setup(() => new Promise(() => {}));
    describeAs("a long enough description");
    await act(async () => {
      fireEvent.click(screen.getByText("Submit Feedback"));
    });
    const sending = screen.getByText("Sending...") as HTMLButtonElement;
    expect(sending.disabled).toBe(true);
    expect((screen.getByText("Cancel") as HTMLButtonElement).disabled).toBe(true);
  });

  it("attaches a pasted image and lets text pastes through", async () => {
    setup(async () => ({ ok: true, status: 200 }));
    const file = new File([new Uint8Array(1536)], "clip.png", { type: "image/png" });
    const imagePaste = new Event("paste", { bubbles: true, cancelable: true }) as ClipboardEvent;
    Object.defineProperty(imagePaste, "clipboardData", {
      value: { items: [{ type: "text/plain", getAsFile: () => null }, { type: "image/png", getAsFile: () => file }] },
    });
    await act(async () => {
      document.dispatchEvent(imagePaste);
    });
    expect(imagePaste.defaultPrevented).toBe(true);
    await screen.findByText("pasted-image.png (1.5 KB)");
    expect(screen.getByText("Remove")).toBeTruthy();

    const textPaste = new Event("paste", { bubbles: true, cancelable: true }) as ClipboardEvent;
    Object.defineProperty(textPaste, "clipboardData", {
      value: { items: [{ type: "text/plain", getAsFile: () => null }] },
    });
    document.dispatchEvent(textPaste);
    expect(textPaste.defaultPrevented).toBe(false);

    fireEvent.click(screen.getByText("Remove"));
    expect(screen.queryByText(/pasted-image/)).toBeNull();
  });

  it("attaches a chosen image file and ignores other files", async () => {
    setup(async () => ({ ok: true, status: 200 }));
    const picker = screen.getByTestId("feedback-file") as HTMLInputElement;
    const text = new File(["x"], "notes.txt", { type: "text/plain" });
    fireEvent.change(picker, { target: { files: [text] } });
    await act(async () => {});
    expect(screen.queryByText("Remove")).toBeNull();
    const image = new File([new Uint8Array(10)], "shot.jpg", { type: "image/jpeg" });
    fireEvent.change(picker, { target: { files: [image] } });
    await screen.findByText("shot.jpg (10 B)");
  });
});
