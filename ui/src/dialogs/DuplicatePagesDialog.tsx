import { useState } from "react";
import { choosePages, copyTargets, type PageChoice } from "../frame/pageSet";
import { DialogFrame } from "./DialogFrame";

export interface DuplicatePagesDialogProps {
  stampName: string;
  pageCount: number;
  /** The page the stamp is on (0-based): it gets no copy. */
  sourcePage: number;
  /** The pages (0-based) to put a copy on, never empty. */
  onSubmit: (pages: number[]) => void;
  onCancel: () => void;
}

const CHOICES: { value: PageChoice; label: string }[] = [
  { value: "all", label: "All pages" },
  { value: "odd", label: "Odd pages (1, 3, 5, …)" },
  { value: "even", label: "Even pages (2, 4, 6, …)" },
  { value: "list", label: "Pages:" },
];

/** "3 copies: pages 1, 3 and 4"; the pages are left out of long lists. */
export function copiesText(pages: readonly number[]): string {
  if (pages.length === 0) return "No other page chosen: the stamp is already there.";
  const count = pages.length === 1 ? "1 copy" : `${pages.length} copies`;
  if (pages.length > 8) return `${count}.`;
  const numbers = pages.map((p) => String(p + 1));
  const listed = numbers.length === 1 ? numbers[0] : `${numbers.slice(0, -1).join(", ")} and ${numbers[numbers.length - 1]}`;
  return `${count}: ${numbers.length === 1 ? "page" : "pages"} ${listed}.`;
}

/** "Duplicate to Pages…": all, odd, even, or typed pages and ranges; says how many copies. */
export function DuplicatePagesDialog({ stampName, pageCount, sourcePage, onSubmit, onCancel }: DuplicatePagesDialogProps) {
  const [choice, setChoice] = useState<PageChoice>("all");
  const [list, setList] = useState("");
  const result = copyTargets(choosePages(choice, list, pageCount), sourcePage);
  const pages = "pages" in result ? result.pages : [];
  const message = "error" in result ? result.error : copiesText(pages);

  const submit = (e: React.FormEvent) => {
    e.preventDefault();
    if (pages.length > 0) onSubmit(pages);
  };

  return (
    <DialogFrame title={`Duplicate “${stampName}” to Pages`} onDismiss={onCancel} testId="duplicate-dialog">
      <form onSubmit={submit}>
        <div className="page-choices" role="radiogroup" aria-label="Pages">
          {CHOICES.map((c) => (
            <label key={c.value} className="page-choice">
              <input
                type="radio"
                name="page-choice"
                value={c.value}
                checked={choice === c.value}
                data-testid={`duplicate-${c.value}`}
                onChange={() => setChoice(c.value)}
              />
              {c.label}
              {c.value === "list" && (
                <input
                  type="text"
                  className="page-list"
                  value={list}
                  placeholder="1-3, 5, 8-"
                  aria-label="Page numbers and ranges"
                  data-testid="duplicate-pages"
                  onFocus={() => setChoice("list")}
                  onChange={(e) => {
                    setChoice("list");
                    setList(e.target.value);
                  }}
                />
              )}
            </label>
          ))}
        </div>
        <p className={"error" in result ? "dialog-text dialog-error" : "dialog-text"} data-testid="duplicate-summary">
          {message}
        </p>
        <div className="dialog-actions">
          <button type="button" className="btn" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="btn btn-primary" disabled={pages.length === 0} data-testid="duplicate-submit">
            Duplicate
          </button>
        </div>
      </form>
    </DialogFrame>
  );
}
