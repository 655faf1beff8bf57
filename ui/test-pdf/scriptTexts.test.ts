// pdf.js gives back the typed text of every script after the engine has saved it: one stamp a
// page with each text of the shared table (tests/shared_cases/script_texts.json), written by
// the built command line and flattened into the page (pdf.js reads no text from stamp
// annotations' appearances, only from pages), then read with pdf.js's text extraction.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { getDocument } from "pdfjs-dist/legacy/build/pdf.mjs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import table from "../../tests/shared_cases/script_texts.json";
import { blankPdf } from "./blankPdf";

interface ScriptCase {
  script: string;
  text: string;
  family: string | null;
  missing?: boolean;
  pdfjs_gap?: string;
}
const cases = table.cases as ScriptCase[];

const executable = process.env.VM_VELLUMARK;
let dir = "";
let pageTexts: string[] = [];
let stderr = "";

function stampFor(c: ScriptCase, pageIndex: number) {
  return {
    template_id: "names",
    template_name: c.script,
    page_index: pageIndex,
    x: 100,
    y: 500,
    width: 400,
    height: 60,
    fields: {},
    elements: [
      {
        type: "text",
        x: 200,
        y: 15,
        content: c.text,
        fontSize: 24,
        ...(c.family ? { fontFamily: c.family } : {}),
        color: "#000000",
        align: "center",
      },
    ],
  };
}

beforeAll(async () => {
  if (!executable) throw new Error("VM_VELLUMARK must name the built vellumark executable");
  dir = mkdtempSync(join(tmpdir(), "vm-pdfjs-"));
  writeFileSync(join(dir, "in.pdf"), blankPdf(cases.length), "latin1");
  writeFileSync(join(dir, "stamps.json"), JSON.stringify(cases.map(stampFor)));
  const run = spawnSync(
    executable,
    ["stamp", "--stamps", join(dir, "stamps.json"), "--flatten", "--output", join(dir, "out.pdf"), join(dir, "in.pdf")],
    { encoding: "utf8" },
  );
  stderr = run.stderr;
  // The character no font has is reported, which makes the exit status 1; the file is written.
  expect(run.status === 0 || run.status === 1, run.stderr).toBe(true);

  const pdf = await getDocument({
    data: new Uint8Array(readFileSync(join(dir, "out.pdf"))),
    disableFontFace: true,
    isEvalSupported: false,
    verbosity: 0,
  }).promise;
  expect(pdf.numPages).toBe(cases.length);
  for (let i = 1; i <= pdf.numPages; i++) {
    const content = await (await pdf.getPage(i)).getTextContent();
    pageTexts.push(content.items.map((item) => ("str" in item ? item.str : "")).join(""));
  }
  await pdf.destroy();
});

afterAll(() => {
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe("text saved by the engine, read by pdf.js", () => {
  const read = cases.map((c, i) => [c.script, c, i] as const);
  it.each(read.filter(([, c]) => !c.pdfjs_gap))("%s comes back as typed", (_script, c, i) => {
    expect(pageTexts[i]).toBe(c.text);
  });

  // Known gaps (the case file says why): pdf.js gives back something else, but not nothing.
  it.each(read.filter(([, c]) => c.pdfjs_gap))("%s does not come back whole yet", (_script, c, i) => {
    expect(pageTexts[i]).not.toBe(c.text);
    expect(pageTexts[i].length).toBeGreaterThan(c.text.length / 2);
  });

  it("reports only the character no font has", () => {
    const missing = cases.filter((c) => c.missing);
    expect(missing.length).toBeGreaterThan(0);
    for (const c of missing) expect(stderr).toContain(`Stamp "${c.script}"`);
    expect(stderr.match(/no installed font has/g)?.length).toBe(missing.length);
  });
});
