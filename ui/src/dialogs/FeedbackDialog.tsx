import { useEffect, useRef, useState } from "react";
import { commands } from "../ipc/commands";
import { FEEDBACK_ENDPOINT } from "../settings";
import { DialogFrame } from "./DialogFrame";
import {
  buildFeedbackReport,
  pasteHint,
  pastedImageName,
  sendFailureText,
  validateFeedback,
  type FeedbackCategory,
} from "./feedbackReport";
import { formatFileSize } from "./fileSize";

export interface FeedbackDialogProps {
  onClose: () => void;
}

interface Screenshot {
  name: string;
  size: number;
  dataUrl: string;
}

type SendStatus = "idle" | "sending" | "success" | "error";

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("Failed to read the image"));
    reader.readAsDataURL(file);
  });
}

function platformName(): string {
  return typeof navigator !== "undefined" ? navigator.platform || "" : "";
}

export function FeedbackDialog({ onClose }: FeedbackDialogProps) {
  const [category, setCategory] = useState<FeedbackCategory>("general");
  const [description, setDescription] = useState("");
  const [email, setEmail] = useState("");
  const [screenshot, setScreenshot] = useState<Screenshot | null>(null);
  const [status, setStatus] = useState<SendStatus>("idle");
  const [message, setMessage] = useState("");
  const [version, setVersion] = useState("");
  const fileInput = useRef<HTMLInputElement>(null);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    commands.get_app_version()
      .then((v) => {
        if (live.current) setVersion(String(v ?? ""));
      })
      .catch(() => {});
    const onPaste = (e: ClipboardEvent) => {
      const items = Array.from(e.clipboardData?.items ?? []);
      const item = items.find((it) => it.type.startsWith("image/"));
      const file = item?.getAsFile();
      if (!item || !file) return;
      e.preventDefault();
      const name = pastedImageName(item.type);
      readAsDataUrl(file)
        .then((dataUrl) => {
          if (live.current) setScreenshot({ name, size: file.size, dataUrl });
        })
        .catch(() => {});
    };
    document.addEventListener("paste", onPaste);
    return () => {
      live.current = false;
      document.removeEventListener("paste", onPaste);
    };
  }, []);

  const attach = (e: React.ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    if (!file || !file.type.startsWith("image/")) return;
    readAsDataUrl(file)
      .then((dataUrl) => {
        if (live.current) setScreenshot({ name: file.name, size: file.size, dataUrl });
      })
      .catch(() => {});
  };

  const remove = () => {
    setScreenshot(null);
    if (fileInput.current) fileInput.current.value = "";
  };

  const submit = async () => {
    const refusal = validateFeedback(description);
    if (refusal) {
      setMessage(refusal);
      return;
    }
    setStatus("sending");
    setMessage("");
    const report = buildFeedbackReport({
      category,
      description,
      email,
      version,
      platform: platformName(),
      screenshot,
      now: new Date(),
    });
    const online = () => navigator.onLine !== false;
    if (!online()) {
      setStatus("error");
      setMessage(sendFailureText(null, false));
      return;
    }
    try {
      const response = await fetch(FEEDBACK_ENDPOINT, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(report),
      });
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      if (live.current) setStatus("success");
    } catch (error) {
      if (!live.current) return;
      setStatus("error");
      setMessage(sendFailureText(error, online()));
    }
  };

  if (status === "success") {
    return (
      <DialogFrame aboveEditor title="Thank you!" onDismiss={onClose} testId="feedback-dialog">
        <p className="feedback-thanks">Your feedback has been submitted successfully.</p>
        <div className="dialog-actions">
          <button type="button" className="btn btn-primary" onClick={onClose}>
            Close
          </button>
        </div>
      </DialogFrame>
    );
  }

  const sending = status === "sending";
  return (
    <DialogFrame
      aboveEditor
      title="Send Feedback"
      onDismiss={onClose}
      className="feedback-dialog"
      testId="feedback-dialog"
    >
      <div className="dialog-field">
        <label htmlFor="feedback-category">Category</label>
        <select
          id="feedback-category"
          value={category}
          onChange={(e) => setCategory(e.target.value as FeedbackCategory)}
        >
          <option value="bug">Bug Report</option>
          <option value="feature">Feature Request</option>
          <option value="general">General Feedback</option>
        </select>
      </div>
      <div className="dialog-field">
        <label htmlFor="feedback-description">Description *</label>
        <textarea
          id="feedback-description"
          rows={8}
          placeholder="Describe the issue or suggestion..."
          value={description}
          onChange={(e) => setDescription(e.target.value)}
        />
      </div>
      <div className="dialog-field">
        <label>Screenshot (optional)</label>
        <div className="feedback-attach">
          <button type="button" className="btn" onClick={() => fileInput.current?.click()}>
            Attach file
          </button>
          {screenshot && (
            <button type="button" className="btn btn-remove" onClick={remove}>
              Remove
            </button>
          )}
          <input
            ref={fileInput}
            type="file"
            accept="image/*"
            hidden
            data-testid="feedback-file"
            onChange={attach}
          />
        </div>
        <div className="feedback-hint">{pasteHint(platformName())}</div>
        {screenshot && (
          <div className="feedback-screenshot">
            <img src={screenshot.dataUrl} alt={screenshot.name} />
            <div className="feedback-screenshot-name">
              {screenshot.name} ({formatFileSize(screenshot.size)})
            </div>
          </div>
        )}
      </div>
      <div className="dialog-field">
        <label htmlFor="feedback-email">Email (optional, for follow-up)</label>
        <input
          id="feedback-email"
          type="email"
          placeholder="you@example.com"
          value={email}
          onChange={(e) => setEmail(e.target.value)}
        />
      </div>
      {message && <div className="feedback-message">{message}</div>}
      <div className="dialog-actions">
        <button type="button" className="btn" onClick={onClose} disabled={sending}>
          Cancel
        </button>
        <button type="button" className="btn btn-primary" onClick={submit} disabled={sending}>
          {sending ? "Sending..." : "Submit Feedback"}
        </button>
      </div>
    </DialogFrame>
  );
}
