import { useEffect, useState } from "react";
import { commands } from "../ipc/commands";
import { httpGet, openUrl } from "../ipc/invoke";
import {
  ABOUT_NOTICE,
  DOWNLOAD_PAGE_URL,
  PRODUCT_SITE_URL,
  PRODUCT_TAGLINE,
  UPDATE_CHECK_URL,
} from "../settings";
import { DialogFrame } from "./DialogFrame";
import { updateStatusFromBody, type UpdateStatus } from "./versions";

export interface AboutDialogProps {
  onClose: () => void;
}

function siteLabel(url: string): string {
  return url.replace(/^https?:\/\//, "").replace(/\/$/, "");
}

export function AboutDialog({ onClose }: AboutDialogProps) {
  const [version, setVersion] = useState("");
  const [latest, setLatest] = useState<string | null>(null);
  const [status, setStatus] = useState<UpdateStatus>("checking");

  useEffect(() => {
    let live = true;
    (async () => {
      let installed: string;
      try {
        installed = String(await commands.get_app_version());
      } catch {
        installed = "unknown";
      }
      if (!live) return;
      setVersion(installed);
      if (installed === "unknown") {
        // Without the installed version there is nothing to compare with.
        setStatus("error");
        return;
      }
      try {
        const response = await httpGet(UPDATE_CHECK_URL);
        const result = updateStatusFromBody(response.body, installed);
        if (!live) return;
        setLatest(result.latest);
        setStatus(result.status);
      } catch {
        if (live) setStatus("error");
      }
    })();
    return () => {
      live = false;
    };
  }, []);

  const open = (url: string) => (e: React.MouseEvent) => {
    e.preventDefault();
    try {
      openUrl(url);
    } catch {
      // no URL opener: the link stays inert
    }
  };

  return (
    <DialogFrame aboveEditor onDismiss={onClose} className="about-dialog" testId="about-dialog">
      <div className="about-logo">
        <span className="title-main">VELLU</span>
        <span className="title-accent">MARK</span>
      </div>
      <div className="about-tagline">{PRODUCT_TAGLINE}</div>
      {version !== "" && <div className="about-version">v{version}</div>}
      <div className="about-status">
        {status === "checking" && <span className="muted">Checking for updates...</span>}
        {status === "update" && (
          <a href={DOWNLOAD_PAGE_URL} className="link link-strong" onClick={open(DOWNLOAD_PAGE_URL)}>
            Update available: v{latest}
          </a>
        )}
        {status === "current" && <span className="muted">You're up to date</span>}
        {status === "error" && (
          <a href={DOWNLOAD_PAGE_URL} className="link" onClick={open(DOWNLOAD_PAGE_URL)}>
            Download latest version
          </a>
        )}
      </div>
      <div className="about-footer">
        <a href={PRODUCT_SITE_URL} className="link" onClick={open(PRODUCT_SITE_URL)}>
          {siteLabel(PRODUCT_SITE_URL)}
        </a>
        <div className="muted">{ABOUT_NOTICE}</div>
      </div>
      <div className="dialog-actions">
        <button type="button" className="btn" onClick={onClose}>
          Close
        </button>
      </div>
    </DialogFrame>
  );
}
