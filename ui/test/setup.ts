// Shared test set-up: unmount rendered trees between tests; fail a test whose interface broke
// the command contract.
import { cleanup } from "@testing-library/react";
import { afterEach, expect } from "vitest";
import { takeContractViolations } from "./helpers/nativeMock";

afterEach(() => {
  cleanup();
  // Every command a test's stand-in received kept the generated contract.
  expect(takeContractViolations()).toEqual([]);
});
