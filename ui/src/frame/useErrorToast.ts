import { useCallback, useState } from "react";

/**
 * The error toast's text. An error stays until the user dismisses it (a message that goes by
 * itself is easily missed); a new error replaces the shown one at once.
 */
export function useErrorToast() {
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const showError = useCallback((text: string) => setErrorMessage(text), []);
  const dismissError = useCallback(() => setErrorMessage(null), []);
  return { errorMessage, showError, dismissError };
}
