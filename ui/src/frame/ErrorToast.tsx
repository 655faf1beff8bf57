export function ErrorToast({ message, onDismiss }: { message: string | null; onDismiss?: () => void }) {
  if (message === null) return null;
  return (
    <div className="error-toast" role="alert">
      <span data-testid="error-toast">{message}</span>
      {onDismiss && (
        <button type="button" className="toast-close" data-tip="Dismiss" aria-label="Dismiss" onClick={onDismiss}>
          ×
        </button>
      )}
    </div>
  );
}
