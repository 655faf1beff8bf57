// Bundles the interface into dist/: index.html, app.js, app.css and the four Poppins fonts.
// Works offline: everything it needs is in node_modules after `npm ci`.
import * as esbuild from "esbuild";
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const outArg = process.argv.indexOf("--outdir");
const outdir = outArg > 0 ? process.argv[outArg + 1] : join(here, "dist");
// The contract generated from the core's command table (src/commands/contract.h).
const contractArg = process.argv.indexOf("--contract");
const contract =
  contractArg > 0 ? process.argv[contractArg + 1] : join(here, "..", "build", "generated", "contract.ts");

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
  alias: { "@vellumark/contract": contract },
  define: { "process.env.NODE_ENV": '"production"' },
  logLevel: "warning",
});

// The page's content-security policy names the product site, as the contract gives it.
const site = /siteUrl: "([^"]*)"/.exec(readFileSync(contract, "utf8"))?.[1];
if (!site) throw new Error(`${contract} names no product site`);
const page = readFileSync(join(here, "index.html"), "utf8").replaceAll("%PRODUCT_SITE_URL%", site);
writeFileSync(join(outdir, "index.html"), page);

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
