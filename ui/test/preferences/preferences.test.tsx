import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { todayText } from "../../src/dialogs/fieldValues";
import { dateHint, formatDate, formatWithPattern, readPreferences } from "../../src/preferences/preferences";
import { SettingsDialog } from "../../src/preferences/SettingsDialog";
import { getPreferences, loadPreferences, resetPreferencesForTest, savePreferences } from "../../src/preferences/store";

afterEach(() => resetPreferencesForTest());

const day = new Date(2026, 6, 5); // 5 July 2026

describe("date formats", () => {
  it.each([
    ["iso", "2026-07-05"],
    ["DD.MM.YYYY", "05.07.2026"],
    ["D/M/YY", "5/7/26"],
    ["MM/DD/YYYY", "07/05/2026"],
    ["YYYYMMDD", "20260705"],
    ["on DD", "on 05"],
  ])("%j writes %j", (format, text) => {
    expect(formatDate(day, format)).toBe(text);
  });

  it("the locale's form is the short numeric date", () => {
    expect(formatDate(day, "locale", "en-US")).toBe("7/5/2026");
    expect(formatDate(day, "locale", "de-DE")).toBe("5.7.2026");
  });

  it("a pattern is written as it stands around its letters", () => {
    expect(formatWithPattern(day, "[YYYY]")).toBe("[2026]");
  });

  it.each([
    ["iso", "YYYY-MM-DD"],
    ["DD.MM.YYYY", "DD.MM.YYYY"],
  ])("the hint of %j is %j", (format, hint) => expect(dateHint(format)).toBe(hint));

  it("today follows the stored format", async () => {
    await loadPreferences(async () => ({ date_format: "YYYY/MM/DD" }));
    expect(todayText(day)).toBe("2026/07/05");
  });
});

describe("reading the settings", () => {
  it.each<[unknown, Record<string, unknown>]>([
    [null, { date_format: "locale", default_zoom: 1, theme: "system" }],
    [[], { date_format: "locale", default_zoom: 1, theme: "system" }],
    [{ date_format: "iso", default_zoom: 1.5, theme: "dark", automation: true }, { date_format: "iso", default_zoom: 1.5, theme: "dark" }],
    [{ date_format: "", default_zoom: 99, theme: "blue" }, { date_format: "locale", default_zoom: 1, theme: "system" }],
    [{ date_format: 3, default_zoom: "2" }, { date_format: "locale", default_zoom: 1, theme: "system" }],
  ])("%j reads as %j", (stored, prefs) => {
    expect(readPreferences(stored)).toEqual(prefs);
  });

  it("a failing read keeps the defaults; the theme is set on the page", async () => {
    await loadPreferences(async () => {
      throw new Error("Failed to parse settings: x");
    });
    expect(getPreferences().theme).toBe("system");
    await loadPreferences(async () => ({ theme: "light" }));
    expect(document.documentElement.dataset.theme).toBe("light");
  });
});

describe("SettingsDialog", () => {
  function open(automation: unknown = { remembered: false }) {
    const calls: [string, unknown][] = [];
    const invoke = vi.fn(async (name: string, args?: Record<string, unknown>) => {
      calls.push([name, args]);
      if (name === "get_automation") {
        if (automation instanceof Error) throw automation;
        return automation;
      }
      return null;
    });
    const onClose = vi.fn();
    render(
      <SettingsDialog
        initial={{ date_format: "locale", default_zoom: 1, theme: "system" }}
        invoke={invoke}
        onSave={(next) => savePreferences(invoke, next)}
        onClose={onClose}
      />,
    );
    return { calls, onClose };
  }

  it("saves a pattern, the zoom, the theme and a changed automation switch", async () => {
    const { calls, onClose } = open();
    await screen.findByTestId("settings-automation");
    fireEvent.change(screen.getByTestId("settings-date-format"), { target: { value: "pattern" } });
    fireEvent.change(screen.getByTestId("settings-date-pattern"), { target: { value: "DD.MM.YYYY" } });
    expect(screen.getByTestId("settings-date-example").textContent).toMatch(/Today: \d\d\.\d\d\.\d{4}$/);
    fireEvent.change(screen.getByTestId("settings-zoom"), { target: { value: "1.5" } });
    fireEvent.change(screen.getByTestId("settings-theme"), { target: { value: "dark" } });
    fireEvent.click(screen.getByTestId("settings-automation"));
    await act(async () => fireEvent.click(screen.getByTestId("settings-save")));
    expect(calls.filter((c) => c[0] !== "get_automation")).toEqual([
      ["save_settings", { dateFormat: "DD.MM.YYYY", defaultZoom: 1.5, theme: "dark" }],
      ["set_automation", { enabled: true }],
    ]);
    expect(getPreferences()).toEqual({ date_format: "DD.MM.YYYY", default_zoom: 1.5, theme: "dark" });
    expect(document.documentElement.dataset.theme).toBe("dark");
    expect(onClose).toHaveBeenCalled();
  });

  it("without an automation switch in this build the row is not shown", async () => {
    const { calls } = open(new Error("Unknown command: get_automation"));
    await act(async () => {});
    expect(screen.queryByTestId("settings-automation")).toBeNull();
    await act(async () => fireEvent.click(screen.getByTestId("settings-save")));
    expect(calls.map((c) => c[0])).toEqual(["get_automation", "save_settings"]);
  });
});
