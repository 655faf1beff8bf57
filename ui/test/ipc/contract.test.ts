// The generated contract holds the interface to the core's command table: calls are checked by
// the tests' stand-in for the native side, and a key renamed in the contract fails the calls the
// interface makes.
import { describe, expect, it } from "vitest";
import { COMMANDS } from "@vellumark/contract";
import { CONTRACT, callProblem, recordValueProblem, type Contract } from "../../src/ipc/contractCheck";
import { commandsVia } from "../../src/ipc/commands";
import { deleteStamp } from "../../src/palette/actions";
import { savePreferences } from "../../src/preferences/store";
import type { Invoke } from "../../src/ipc/commands";

const stamp = {
  template_id: "a",
  template_name: "A",
  page_index: 0,
  x: 1,
  y: 2,
  width: 100,
  height: 40,
  fields: { who: "me" },
  elements: [{ type: "rect", x: 0, y: 0, w: 10, h: 10 }],
};

describe("callProblem", () => {
  it.each([
    ["get_page", { path: "a.pdf", pageIndex: 0, scale: 1.5 }, null],
    ["get_stamps", {}, null],
    ["save_document", { sourcePath: "a.pdf", stamps: [stamp], flatten: false, destination: "" }, null],
    ["Get_Page", { path: "a.pdf", pageIndex: 0, scale: 1 }, "unknown command Get_Page"],
    ["toString", {}, "unknown command toString"],
    ["get_page", { path: "a.pdf", scale: 1 }, "get_page: missing argument pageIndex"],
    ["get_page", { path: "a.pdf", pageIndex: -1, scale: 1 }, "get_page: argument pageIndex is not a non-negative integer"],
    ["get_page", { path: "a.pdf", pageIndex: 1.5, scale: 1 }, "get_page: argument pageIndex is not a non-negative integer"],
    ["get_page", { path: 7, pageIndex: 0, scale: 1 }, "get_page: argument path is not text"],
    ["get_page", { path: "a.pdf", page: 0, pageIndex: 0, scale: 1 }, "get_page: unknown argument page"],
    ["set_stamp_order", { order: ["a", 1] }, "set_stamp_order: argument order is not a list of texts"],
    ["save_document", { sourcePath: "a.pdf", stamps: [], flatten: false, destination: "", stampPages: [0, 3] }, null],
    [
      "save_document",
      { sourcePath: "a.pdf", stamps: [], flatten: false, destination: "", stampPages: [0, -1] },
      "save_document: argument stampPages is not a list of non-negative integers",
    ],
    ["save_field_values", { values: { a: 1 } }, "save_field_values: argument values is not an object of texts"],
    [
      "save_document",
      { sourcePath: "a.pdf", stamps: [{ ...stamp, page_index: undefined }], flatten: false, destination: "" },
      "save_document: argument stamps[0] lacks page_index",
    ],
    [
      "save_document",
      { sourcePath: "a.pdf", stamps: [{ ...stamp, elements: [{ type: "star" }] }], flatten: true, destination: "" },
      'save_document: argument stamps[0].elements[0] has an unknown type "star"',
    ],
    [
      "save_stamp_template",
      { template: { id: "t", name: "T", fields: [], color: "#000000", elements: [{ type: "text", x: 0, y: 0 }] } },
      "save_stamp_template: argument template.elements[0] lacks content",
    ],
  ])("%s %j → %s", (name, args, problem) => {
    expect(callProblem(name, args)).toBe(problem);
  });

  it("knows every command of the core's table and nothing else", () => {
    expect(Object.keys(CONTRACT.commands)).toEqual(Object.keys(COMMANDS));
    expect(Object.keys(COMMANDS)).toContain("save_document");
  });
});

describe("reply records", () => {
  const outcome = {
    folder: "/out",
    written: [{ source: "/in/a.pdf", output: "/out/a_stamped.pdf", notices: ["left out"] }],
    failed: [{ source: "/in/b.pdf", error: "damaged" }],
    notStarted: ["/in/c.pdf"],
    cancelled: false,
  };
  it.each([
    [outcome, null],
    [{ ...outcome, notStarted: [3] }, "BatchOutcome.notStarted is not a list of texts"],
    [{ ...outcome, written: [{ source: "/in/a.pdf", output: "/out/a.pdf", notices: "x" }] }, "BatchOutcome.written[0].notices is not a list of texts"],
    [{ ...outcome, failed: [{ source: "/in/b.pdf" }] }, "BatchOutcome.failed[0] lacks error"],
    [{ ...outcome, cancelled: undefined }, "BatchOutcome lacks cancelled"],
  ])("stamp_batch's outcome %j → %s", (value, problem) => {
    expect(recordValueProblem("BatchOutcome", value)).toBe(problem);
  });
});

/** The contract with one argument key of one command renamed. */
function renamed(command: string, from: string, to: string): Contract {
  const spec = CONTRACT.commands[command];
  return {
    ...CONTRACT,
    commands: {
      ...CONTRACT.commands,
      [command]: { ...spec, args: spec.args.map(([k, kind]) => [k === from ? to : k, kind] as const) },
    },
  };
}

/** An invoke that checks each call against `contract` and answers null. */
function checkedInvoke(contract: Contract, problems: string[]): Invoke {
  return (async (name: string, args?: Record<string, unknown>) => {
    const p = callProblem(name, args ?? {}, contract);
    if (p) problems.push(p);
    return null;
  }) as Invoke;
}

describe("a key renamed in the contract", () => {
  // What the interface itself sends, through its own functions.
  const calls: [string, string, (invoke: Invoke) => Promise<unknown>][] = [
    ["delete_stamp_template", "id", (invoke) => deleteStamp(invoke, "approved")],
    [
      "save_settings",
      "theme",
      (invoke) => savePreferences(invoke, { date_format: "locale", default_zoom: 1, theme: "dark" }),
    ],
    ["get_page", "pageIndex", (invoke) => commandsVia(invoke as never).get_page({ path: "a.pdf", pageIndex: 0, scale: 1 })],
  ];

  it.each(calls)("%s.%s: the interface's call keeps the contract as generated", async (_c, _k, run) => {
    const problems: string[] = [];
    await run(checkedInvoke(CONTRACT, problems));
    expect(problems).toEqual([]);
  });

  it.each(calls)("%s.%s: the same call breaks a contract where the key is renamed", async (command, key, run) => {
    const problems: string[] = [];
    await run(checkedInvoke(renamed(command, key, key + "Renamed"), problems));
    expect(problems).toEqual([`${command}: missing argument ${key}Renamed`]);
  });
});
