import { useCallback, useEffect, useRef, useState } from "react";

export const NOTICE_DURATION_MS = 8000;

export interface Notice {
  text: string;
  /** A written file whose folder the notice offers to open. */
  path: string | null;
}

/** A short message of success ("Saved to …"), cleared after 8 seconds or when dismissed. */
export function useNotice() {
  const [notice, setNotice] = useState<Notice | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const clear = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  const showNotice = useCallback(
    (text: string, path: string | null = null) => {
      clear();
      setNotice({ text, path });
      timer.current = setTimeout(() => {
        timer.current = null;
        setNotice(null);
      }, NOTICE_DURATION_MS);
    },
    [clear],
  );

  const dismissNotice = useCallback(() => {
    clear();
    setNotice(null);
  }, [clear]);

  useEffect(() => clear, [clear]);

  return { notice, showNotice, dismissNotice };
}
