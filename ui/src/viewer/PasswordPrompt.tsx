import { useEffect, useState } from "react";
import { PasswordDialog } from "../dialogs/PasswordDialog";
import { needsPassword } from "../frame/openErrors";
import { commands } from "../ipc/commands";
import { errorText, listenEvent } from "../ipc/invoke";

export const PASSWORD_NEEDED_EVENT = "document-password-needed";

/** The last component of a path, for showing. */
export function fileNameOf(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] || path;
}

/**
 * Asks for a password when opening a document failed for want of one (the core's
 * "document-password-needed" event), has the core check it (`unlock_pdf`, which keeps it in
 * memory for that file's pages, saving and flattening), then opens the document as usual.
 */
export function PasswordPrompt({ onUnlocked }: { onUnlocked: (path: string) => void | Promise<void> }) {
  const [path, setPath] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    try {
      return listenEvent(PASSWORD_NEEDED_EVENT, (payload) => {
        const asked = (payload as { path?: unknown } | undefined)?.path;
        if (typeof asked !== "string") return;
        setError(null);
        setPath(asked);
      });
    } catch {
      return undefined; // no native window (tests of other parts)
    }
  }, []);

  if (path === null) return null;
  return (
    <PasswordDialog
      key={path}
      fileName={fileNameOf(path)}
      error={error}
      busy={busy}
      onCancel={() => setPath(null)}
      onSubmit={async (password) => {
        setBusy(true);
        try {
          await commands.unlock_pdf({ path, password });
          setPath(null);
          void onUnlocked(path);
        } catch (failure) {
          setError(
            needsPassword(failure) ? "That password is not right. Try again." : errorText(failure),
          );
        } finally {
          setBusy(false);
        }
      }}
    />
  );
}
