import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

export default defineConfig({
  plugins: [react()],
  test: {
    environment: "happy-dom",
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx"],
    setupFiles: ["ui/test/setup.ts"],
    restoreMocks: true,
    unstubGlobals: true,
  },
});
