import type { Notice } from "./useNotice";

export interface NoticeToastProps {
  notice: Notice | null;
  onOpenFolder: (path: string) => void;
  onDismiss: () => void;
}

/** A message of success at the foot of the window, with "Open Folder" for a written file. */
export function NoticeToast({ notice, onOpenFolder, onDismiss }: NoticeToastProps) {
  if (notice === null) return null;
  return (
    <div className="notice-toast" role="status" data-testid="notice-toast">
      <span className="notice-text">{notice.text}</span>
      {notice.path !== null && (
        <button type="button" className="btn notice-action" onClick={() => onOpenFolder(notice.path!)}>
          Open Folder
        </button>
      )}
      <button type="button" className="notice-close" data-tip="Dismiss" aria-label="Dismiss" onClick={onDismiss}>
        ×
      </button>
    </div>
  );
}
