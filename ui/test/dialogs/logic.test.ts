import { describe, expect, it } from "vitest";
import {
  buildFeedbackReport,
  pasteHint,
  pastedImageName,
  sendFailureText,
  OFFLINE_MESSAGE,
  UNREACHABLE_MESSAGE,
  validateFeedback,
} from "../../src/dialogs/feedbackReport";
import { initialFieldValues, withRemembered } from "../../src/dialogs/fieldValues";
import { formatFileSize } from "../../src/dialogs/fileSize";
import { compareVersions, updateStatusFromBody } from "../../src/dialogs/versions";

describe("compareVersions", () => {
  it.each([
    ["0.6.15", "0.6.9", 1],
    ["0.6.9", "0.6.15", -1],
    ["1.2", "1.2.0", 0],
    ["1.2.0", "1.2", 0],
    ["2", "10", -1],
    ["1.x.3", "1.0.3", 0],
    ["", "0", 0],
    ["1.0.1", "1", 1],
  ])("%s vs %s has sign %i", (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });
});

describe("update status", () => {
  it.each([
    ['{"version":"0.7.0"}', "0.6.15", "update"],
    ['{"version":"0.6.15"}', "0.6.15", "current"],
    ['{"version":"1.2"}', "1.2.0", "current"],
    ['{"version":"0.5"}', "0.6.15", "current"],
  ])("%s with %s installed → %s", (body, installed, status) => {
    expect(updateStatusFromBody(body, installed).status).toBe(status);
  });

  it.each(["not json", "{}", "null", '{"version":null}'])("%j is a failure", (body) => {
    expect(() => updateStatusFromBody(body, "0.6.15")).toThrow();
  });
});

describe("formatFileSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1024 * 1024 - 1, "1024.0 KB"],
    [1.5 * 1024 * 1024, "1.5 MB"],
  ])("%i bytes → %s", (n, text) => {
    expect(formatFileSize(n)).toBe(text);
  });
});

describe("feedback report", () => {
  const now = new Date(Date.UTC(2026, 11, 15, 10, 30, 0, 123));
  const base = { category: "bug" as const, version: "0.6.15", platform: "Linux x86_64", now };

  it("keeps its keys in order and leaves out what is not given", () => {
    const full = buildFeedbackReport({
      ...base,
      description: "  it crashes a lot  ",
      email: " a@b.c ",
      screenshot: { dataUrl: "data:image/png;base64,AA==" },
    });
    expect(Object.keys(full)).toEqual(["category", "description", "email", "version", "platform", "timestamp", "screenshot"]);
    expect(full).toMatchObject({ description: "it crashes a lot", email: "a@b.c", timestamp: "2026-12-15T10:30:00.123Z" });
    const bare = buildFeedbackReport({ ...base, description: "0123456789", email: "   " });
    expect(Object.keys(bare)).toEqual(["category", "description", "version", "platform", "timestamp"]);
  });

  it.each([
    ["  abcdefghi  ", false],
    ["abcdefghij", true],
    ["", false],
  ])("description %j can be sent: %s", (text, ok) => {
    expect(validateFeedback(text) === null).toBe(ok);
  });

  it.each([
    ["MacIntel", "Paste an image with Cmd+V or attach a file (PNG, JPG, GIF, WebP)"],
    ["Linux x86_64", "Paste an image with Ctrl+V or attach a file (PNG, JPG, GIF, WebP)"],
  ])("paste hint on %s", (platform, hint) => {
    expect(pasteHint(platform)).toBe(hint);
  });

  it.each([
    ["image/png", "pasted-image.png"],
    ["image/jpeg", "pasted-image.jpeg"],
    ["image/", "pasted-image.png"],
  ])("pasted %s is named %s", (type, name) => {
    expect(pastedImageName(type)).toBe(name);
  });

  it.each([
    [new Error("HTTP 500"), true, "HTTP 500"],
    [new Error(""), true, "Failed to send feedback"],
    [undefined, true, "Failed to send feedback"],
    [new TypeError("Load failed"), true, UNREACHABLE_MESSAGE],
    [new TypeError("NetworkError when attempting to fetch resource."), true, UNREACHABLE_MESSAGE],
    [new TypeError("Load failed"), false, OFFLINE_MESSAGE],
    [null, false, OFFLINE_MESSAGE],
  ])("failure %#", (error, online, text) => {
    expect(sendFailureText(error, online)).toBe(text);
  });
});

describe("field values", () => {
  const fields = [
    { key: "date", label: "Date", field_type: "date", default_value: "x" },
    { key: "by", label: "By", field_type: "text", default_value: "Me" },
    { key: "note", label: "Note", field_type: "text", default_value: "n" },
  ];

  it("starts with the defaults, where a date field's default of today (or none) is today's date", () => {
    expect(initialFieldValues(fields, "15/12/2026")).toEqual({ date: "x", by: "Me", note: "n" });
  });

  it.each([
    ["today", "15/12/2026"],
    ["Today", "15/12/2026"],
    ["", "15/12/2026"],
    ["2026-01-31", "2026-01-31"],
  ])("a date field with the default %j starts at %j", (default_value, shown) => {
    const date = [{ key: "d", label: "D", field_type: "date", default_value }];
    expect(initialFieldValues(date, "15/12/2026")).toEqual({ d: shown });
  });

  it("takes non-empty remembered values, never for dates", () => {
    const shown = initialFieldValues(fields, "today");
    expect(withRemembered(fields, shown, { date: "old", by: "Ann", note: "" })).toEqual({
      date: "x",
      by: "Ann",
      note: "n",
    });
    expect(withRemembered(fields, shown, null)).toEqual(shown);
  });
});
