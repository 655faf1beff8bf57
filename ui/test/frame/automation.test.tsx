import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { AppFrame } from "../../src/frame/AppFrame";
import { automationTitle, parseAutomationStatus, type AutomationStatus } from "../../src/frame/automationStatus";
import { approved, paid } from "../helpers/documents";
import { installNative, type NativeMock } from "../helpers/nativeMock";

let native: NativeMock | undefined;
afterEach(() => {
  native?.restore();
  native = undefined;
});

const on: AutomationStatus = { listening: true, port: 9876, remembered: true, required: false };
const off: AutomationStatus = { listening: false, port: null, remembered: false, required: false };

describe("parseAutomationStatus", () => {
  it.each([
    [on, on],
    [off, off],
    [{ listening: true, port: 40123, remembered: false, required: true }, { listening: true, port: 40123, remembered: false, required: true }],
    [{ listening: "yes", port: 9876 }, off],
    [{ listening: true, port: -1 }, { listening: true, port: null, remembered: false, required: false }],
    [{ listening: false, port: 9876, remembered: true }, { listening: false, port: null, remembered: true, required: false }],
    [null, off],
    ["on", off],
    [undefined, off],
  ])("reads %j as %j", (value, expected) => {
    expect(parseAutomationStatus(value)).toEqual(expected);
  });

  it("names the address in the indicator's title", () => {
    expect(automationTitle(on)).toContain("127.0.0.1:9876");
  });
});

describe("automation in the frame", () => {
  function start(status: AutomationStatus, extra: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
    native = installNative({
      get_stamps: () => [paid, approved],
      get_automation: () => status,
      ...extra,
    });
    render(<AppFrame />);
  }
  const emit = (payload: unknown) =>
    act(() => native!.listeners.get("automation-changed")?.forEach((h) => h(payload)));

  it("shows the indicator only while the bridge listens, following the event", async () => {
    start(off);
    await screen.findByTestId("stamp-approved-by");
    await waitFor(() => expect(native!.calls("get_automation")).toHaveLength(1));
    expect(screen.queryByTestId("automation-indicator")).toBeNull();
    emit(on);
    expect(screen.getByTestId("automation-indicator").getAttribute("data-tip")).toContain("127.0.0.1:9876");
    emit(off);
    expect(screen.queryByTestId("automation-indicator")).toBeNull();
  });

  it("shows it at start when the bridge already listens", async () => {
    start(on);
    await screen.findByTestId("automation-indicator");
  });

  it("stays off without a native answer", async () => {
    native = installNative({ get_stamps: () => [paid, approved] });
    render(<AppFrame />);
    await screen.findByTestId("stamp-approved-by");
    expect(screen.queryByTestId("automation-indicator")).toBeNull();
  });

  it("the Settings dialog's switch goes through the core and the indicator follows its event", async () => {
    start(off, {
      get_settings: () => ({ date_format: "locale", default_zoom: 1, theme: "system" }),
      save_settings: () => null,
      set_automation: (args) => {
        const status = { ...on, remembered: args.enabled === true };
        // The window announces the change, as the shell does after set_automation.
        setTimeout(() => native!.listeners.get("automation-changed")?.forEach((h) => h(status)), 0);
        return status;
      },
    });
    await screen.findByTestId("stamp-approved-by");
    fireEvent.click(screen.getByTestId("settings"));
    fireEvent.click(screen.getByTestId("open-settings"));
    const box = (await screen.findByTestId("settings-automation")) as HTMLInputElement;
    expect(box.checked).toBe(false);
    fireEvent.click(box);
    fireEvent.click(screen.getByTestId("settings-save"));
    await screen.findByTestId("automation-indicator");
    expect(native!.calls("set_automation")).toEqual([{ enabled: true }]);
  });
});
