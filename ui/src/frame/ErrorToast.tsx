export function ErrorToast({ message }: { message: string | null }) {
  if (message === null) return null;
  return (
    <div className="error-toast" role="alert" data-testid="error-toast">
      {message}
    </div>
  );
}
