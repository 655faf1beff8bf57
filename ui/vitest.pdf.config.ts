import { defineConfig } from "vitest/config";

// Tests that read PDFs the engine writes (in Node, with pdf.js). They need the built
// executable, named by VM_VELLUMARK; CTest runs them as ui_pdf_text after the build.
export default defineConfig({
  test: {
    environment: "node",
    include: ["test-pdf/**/*.test.ts"],
    testTimeout: 120_000,
    pool: "forks",
    poolOptions: { forks: { maxForks: 1, minForks: 1 } },
  },
});
