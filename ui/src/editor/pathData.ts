// Rewrites SVG path data under an axis-aligned scale followed by a translation:
// every absolute point p becomes (sx·px + tx, sy·py + ty); relative steps and radii are scaled only.
// Used to write a drag or a resize of a path element back into its `d`.

export interface AxisTransform {
  sx: number;
  sy: number;
  tx: number;
  ty: number;
}

type Token = { kind: "cmd"; value: string } | { kind: "num"; text: string };

const NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

// How many numbers each command takes per repetition.
const ARITY: Record<string, number> = {
  m: 2, l: 2, t: 2, h: 1, v: 1, c: 6, s: 4, q: 4, a: 7, z: 0,
};

function tokenize(d: string): Token[] | null {
  const tokens: Token[] = [];
  let i = 0;
  let currentCmd = "";
  let argIndex = 0;
  while (i < d.length) {
    const ch = d[i];
    if (/[\s,]/.test(ch)) {
      i++;
      continue;
    }
    if (/[MmLlHhVvCcSsQqTtAaZz]/.test(ch)) {
      tokens.push({ kind: "cmd", value: ch });
      currentCmd = ch.toLowerCase();
      argIndex = 0;
      i++;
      continue;
    }
    // Arc flags (4th and 5th number of each arc repetition) are single characters and may be
    // written without separators ("a10 10 0 0110 10").
    if (currentCmd === "a" && (argIndex % 7 === 3 || argIndex % 7 === 4) && (ch === "0" || ch === "1")) {
      tokens.push({ kind: "num", text: ch });
      argIndex++;
      i++;
      continue;
    }
    const m = NUMBER.exec(d.slice(i));
    if (!m) return null;
    tokens.push({ kind: "num", text: m[0] });
    argIndex++;
    i += m[0].length;
  }
  return tokens;
}

function fmt(n: number): string {
  const r = Math.round(n * 1000) / 1000;
  return String(Object.is(r, -0) ? 0 : r);
}

/**
 * Applies the transform to path data. Returns the data unchanged when it cannot be read
 * (so a malformed path is never made worse), and unchanged for the identity transform.
 */
export function transformPathData(d: string, t: AxisTransform): string {
  if (t.sx === 1 && t.sy === 1 && t.tx === 0 && t.ty === 0) return d;
  const tokens = tokenize(d);
  if (!tokens) return d;
  const out: string[] = [];
  const flip = t.sx * t.sy < 0;
  let i = 0;
  let first = true; // the very first moveto of a path is absolute even when written "m"
  while (i < tokens.length) {
    const tok = tokens[i];
    if (tok.kind !== "cmd") return d; // numbers before any command
    i++;
    const cmd = tok.value;
    const lower = cmd.toLowerCase();
    const arity = ARITY[lower];
    out.push(cmd);
    if (arity === 0) {
      continue;
    }
    const nums: number[] = [];
    while (i < tokens.length && tokens[i].kind === "num") {
      nums.push(Number((tokens[i] as { text: string }).text));
      i++;
    }
    if (nums.length === 0 || nums.length % arity !== 0) return d;
    const relative = cmd !== cmd.toUpperCase();
    const parts: string[] = [];
    for (let k = 0; k < nums.length; k += arity) {
      const g = nums.slice(k, k + arity);
      // Within "m", pairs after the first are linetos, relative when the command is "m".
      const absPoint = !relative || (lower === "m" && first && k === 0);
      const px = (x: number) => (absPoint ? t.sx * x + t.tx : t.sx * x);
      const py = (y: number) => (absPoint ? t.sy * y + t.ty : t.sy * y);
      const qx = (x: number) => (relative ? t.sx * x : t.sx * x + t.tx);
      const qy = (y: number) => (relative ? t.sy * y : t.sy * y + t.ty);
      switch (lower) {
        case "m":
          parts.push(fmt(px(g[0])), fmt(py(g[1])));
          break;
        case "h":
          parts.push(fmt(qx(g[0])));
          break;
        case "v":
          parts.push(fmt(qy(g[0])));
          break;
        case "a": {
          const angle = flip ? -g[2] : g[2];
          const rad = (angle * Math.PI) / 180;
          // Radii follow the scale along the ellipse's own axes (exact when the axes are
          // aligned with x and y or the scale is uniform).
          const ax = Math.hypot(t.sx * Math.cos(rad), t.sy * Math.sin(rad));
          const ay = Math.hypot(t.sx * Math.sin(rad), t.sy * Math.cos(rad));
          const sweep = flip ? 1 - g[4] : g[4];
          parts.push(fmt(Math.abs(g[0] * ax)), fmt(Math.abs(g[1] * ay)), fmt(angle), String(g[3]), String(sweep), fmt(qx(g[5])), fmt(qy(g[6])));
          break;
        }
        default:
          for (let j = 0; j < arity; j += 2) parts.push(fmt(qx(g[j])), fmt(qy(g[j + 1])));
      }
    }
    out.push(parts.join(" "));
    first = false;
  }
  // Each command letter directly followed by its numbers: "M10 20 L30 40 Z".
  let text = "";
  for (let k = 0; k < out.length; k++) {
    const piece = out[k];
    if (/^[A-Za-z]$/.test(piece)) {
      text += (text ? " " : "") + piece;
    } else {
      text += piece;
    }
  }
  return text;
}

/** Moves every absolute coordinate of the path by (dx, dy). */
export function translatePathData(d: string, dx: number, dy: number): string {
  return transformPathData(d, { sx: 1, sy: 1, tx: dx, ty: dy });
}
