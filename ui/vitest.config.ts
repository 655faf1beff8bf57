import { defineConfig } from "vitest/config";

export default defineConfig({
  esbuild: { jsx: "automatic" },
  // Konva's Node entry needs the native "canvas" package; the browser build imports without it.
  resolve: { alias: [{ find: /^konva$/, replacement: "konva/lib/index.js" }] },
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
