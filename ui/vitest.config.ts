import { defineConfig } from "vitest/config";

// The contract generated from the core's command table when the program is built
// (src/commands/contract.h); CTest names the build's own copy.
const env = (globalThis as { process?: { env: Record<string, string | undefined> } }).process?.env;
const contract =
  env?.VELLUMARK_CONTRACT ?? decodeURIComponent(new URL("../build/generated/contract.ts", import.meta.url).pathname);

export default defineConfig({
  esbuild: { jsx: "automatic" },
  // Konva's Node entry needs the native "canvas" package; the browser build imports without it.
  resolve: {
    alias: [
      { find: /^konva$/, replacement: "konva/lib/index.js" },
      { find: /^@vellumark\/contract$/, replacement: contract },
    ],
  },
  test: {
    environment: "jsdom",
    globals: true,
    include: ["test/**/*.test.{ts,tsx}"],
    setupFiles: ["test/setup.ts"],
    pool: "forks",
    poolOptions: { forks: { maxForks: 1, minForks: 1 } },
    css: false,
  },
});
