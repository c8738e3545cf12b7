import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

export default defineConfig({
  plugins: [react()],
  test: {
    environment: "happy-dom",
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx"],
    restoreMocks: true,
    unstubGlobals: true,
  },
});
