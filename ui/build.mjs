// Bundles the interface into dist/: index.html, app.js, app.css and the four Poppins fonts.
// Works offline: everything it needs is in node_modules after `npm ci`.
import * as esbuild from "esbuild";
import { copyFileSync, mkdirSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const outArg = process.argv.indexOf("--outdir");
const outdir = outArg > 0 ? process.argv[outArg + 1] : join(here, "dist");

rmSync(outdir, { recursive: true, force: true });
mkdirSync(join(outdir, "fonts"), { recursive: true });

await esbuild.build({
  entryPoints: { app: join(here, "src", "main.tsx") },
  bundle: true,
  minify: true,
  format: "iife",
  target: ["es2020"],
  jsx: "automatic",
  outdir,
  external: ["./fonts/*"],
  define: { "process.env.NODE_ENV": '"production"' },
  logLevel: "warning",
});

copyFileSync(join(here, "index.html"), join(outdir, "index.html"));

const fontDir = join(here, "node_modules", "@expo-google-fonts", "poppins");
const fonts = [
  ["400Regular", "Poppins-Regular.ttf"],
  ["500Medium", "Poppins-Medium.ttf"],
  ["600SemiBold", "Poppins-SemiBold.ttf"],
  ["700Bold", "Poppins-Bold.ttf"],
];
for (const [dir, name] of fonts) {
  copyFileSync(join(fontDir, dir, `Poppins_${dir}.ttf`), join(outdir, "fonts", name));
}
