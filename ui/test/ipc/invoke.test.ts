import { afterEach, describe, expect, it, vi } from "vitest";
import { invokeCommand, listenEvent } from "../../src/ipc/invoke";

type W = Record<string, unknown>;

afterEach(() => {
  delete (window as unknown as W).__vellumark_invoke;
  delete (window as unknown as W).__vellumark_listen;
});

describe("invokeCommand", () => {
  it("passes name and arguments, leaving out missing values", async () => {
    const invoke = vi.fn().mockResolvedValue({ ok: 1 });
    (window as unknown as W).__vellumark_invoke = invoke;
    await expect(invokeCommand("get_page", { path: "/a.pdf", pageIndex: 0, scale: undefined })).resolves.toEqual({ ok: 1 });
    expect(invoke).toHaveBeenCalledWith("get_page", { path: "/a.pdf", pageIndex: 0 });
  });

  it.each([
    [new Error("Failed to open PDF: no such file"), "Failed to open PDF: no such file"],
    ["Failed to save PDF: disk full", "Failed to save PDF: disk full"],
  ])("surfaces the command's error text unchanged (%#)", async (rejection, text) => {
    (window as unknown as W).__vellumark_invoke = () => Promise.reject(rejection);
    await expect(invokeCommand("open_pdf")).rejects.toThrow(new Error(text));
  });

  it("fails clearly when the window provides no bridge", async () => {
    await expect(invokeCommand("get_stamps")).rejects.toThrow(/__vellumark_invoke/);
  });
});

describe("listenEvent", () => {
  it("subscribes and returns the unsubscribe function", () => {
    const unlisten = vi.fn();
    const listen = vi.fn().mockReturnValue(unlisten);
    (window as unknown as W).__vellumark_listen = listen;
    const handler = () => {};
    expect(listenEvent("menu-contact-support", handler)).toBe(unlisten);
    expect(listen).toHaveBeenCalledWith("menu-contact-support", handler);
  });
});
