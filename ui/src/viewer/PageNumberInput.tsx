import { useState } from "react";
import { pageFromInput } from "./zoom";

/** A box to type a page number into; Enter goes there (and leaves the box), Escape clears it. */
export function PageNumberInput({ pageCount, onGo }: { pageCount: number; onGo: (pageIndex: number) => void }) {
  const [text, setText] = useState("");
  return (
    <input
      className="page-input"
      data-testid="page-input"
      aria-label="Go to page"
      placeholder="Go to"
      inputMode="numeric"
      disabled={pageCount <= 0}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          const page = pageFromInput(text, pageCount);
          if (page !== null) {
            onGo(page);
            // The keyboard goes back to the viewer (PageDown, Home…) once the page is chosen.
            e.currentTarget.blur();
          }
          setText("");
        } else if (e.key === "Escape") {
          setText("");
        }
      }}
    />
  );
}
