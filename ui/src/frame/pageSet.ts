// Which pages a stamp is copied to: all, odd, even, or a list of page numbers and ranges as
// typed ("1-3, 5, 8-"). Page numbers count from 1, as the user counts; the result is 0-based.

export type PageChoice = "all" | "odd" | "even" | "list";

export type PageSetResult = { pages: number[] } | { error: string };

const EXAMPLE = "for example 1-3, 5, 8-";

/** The pages (0-based, ascending, each once) that `list` names in a document of `pageCount` pages. */
export function parsePageList(list: string, pageCount: number): PageSetResult {
  const parts = list.split(/[,;]/).map((p) => p.trim());
  if (parts.every((p) => p === "")) return { error: `Enter page numbers, ${EXAMPLE}` };
  const pages = new Set<number>();
  for (const part of parts) {
    if (part === "") continue;
    const m = /^(\d*)\s*(?:(-|–)\s*(\d*))?$/.exec(part);
    if (!m || (m[1] === "" && (m[3] ?? "") === "")) {
      return { error: `“${part}” is not a page number or range (${EXAMPLE})` };
    }
    const first = m[1] === "" ? 1 : Number(m[1]);
    const last = m[2] ? (m[3] === "" ? pageCount : Number(m[3])) : first;
    if (first < 1 || last < 1) return { error: "Pages count from 1" };
    if (first > last) return { error: `“${part}” runs backwards; write ${last}-${first}` };
    if (last > pageCount) {
      return { error: `Page ${last} is past the last page (${pageCount})` };
    }
    for (let p = first; p <= last; p++) pages.add(p - 1);
  }
  return { pages: [...pages].sort((a, b) => a - b) };
}

/** The pages of a choice; `list` is read only for "list". */
export function choosePages(choice: PageChoice, list: string, pageCount: number): PageSetResult {
  const every = Array.from({ length: pageCount }, (_, i) => i);
  switch (choice) {
    case "all":
      return { pages: every };
    case "odd":
      return { pages: every.filter((i) => i % 2 === 0) }; // pages 1, 3, 5, …
    case "even":
      return { pages: every.filter((i) => i % 2 === 1) };
    case "list":
      return parsePageList(list, pageCount);
  }
}

/** The pages a stamp on `sourcePage` is copied to: the chosen ones other than its own. */
export function copyTargets(result: PageSetResult, sourcePage: number): PageSetResult {
  if ("error" in result) return result;
  return { pages: result.pages.filter((p) => p !== sourcePage) };
}
