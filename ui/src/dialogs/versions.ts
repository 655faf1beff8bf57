function parts(version: string): number[] {
  return String(version)
    .split(".")
    .map((p) => (/^\s*\d+\s*$/.test(p) ? parseInt(p, 10) : 0));
}

/** Negative, zero or positive as a is older than, equal to or newer than b. */
export function compareVersions(a: string, b: string): number {
  const pa = parts(a);
  const pb = parts(b);
  const n = Math.max(pa.length, pb.length);
  for (let i = 0; i < n; i++) {
    const d = (pa[i] ?? 0) - (pb[i] ?? 0);
    if (d !== 0) return d;
  }
  return 0;
}

export type UpdateStatus = "checking" | "update" | "current" | "error";

/** Reads the update document's body and compares its version with the installed one. */
export function updateStatusFromBody(body: string, installed: string) {
  const parsed = JSON.parse(body) as { version?: unknown } | null;
  const latest = parsed?.version;
  if (latest === undefined || latest === null) throw new Error("no version in update document");
  const latestText = String(latest);
  const status: UpdateStatus = compareVersions(latestText, installed) > 0 ? "update" : "current";
  return { latest: latestText, status };
}
