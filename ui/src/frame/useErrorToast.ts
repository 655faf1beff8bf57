import { useCallback, useEffect, useRef, useState } from "react";

export const TOAST_DURATION_MS = 5000;

/**
 * The error toast's text. A new error replaces the shown one at once and is cleared
 * 5 seconds after it was shown, so the newest text always gets its full time.
 */
export function useErrorToast() {
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const showError = useCallback((text: string) => {
    if (timer.current !== null) clearTimeout(timer.current);
    setErrorMessage(text);
    timer.current = setTimeout(() => {
      timer.current = null;
      setErrorMessage(null);
    }, TOAST_DURATION_MS);
  }, []);

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  return { errorMessage, showError };
}
