import { defineConfig } from "vitest/config";

// The end-to-end suite drives the real test build through WebKitWebDriver. Each file owns one
// application instance, so files run one after the other and the time-outs leave room for a
// cold start of the web process on a busy machine.
export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/e2e/**/*.e2e.ts"],
    fileParallelism: false,
    maxWorkers: 1,
    testTimeout: 60_000,
    hookTimeout: 120_000,
    teardownTimeout: 30_000,
    reporters: ["verbose"],
  },
});
