import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

// The host serves the built files from its own origin (tindra://localhost/) with a
// Content-Security-Policy of "script-src 'self'", and every output file becomes one entry
// of the executable's asset table.
export default defineConfig({
  root: "ui",
  base: "/",
  plugins: [react()],
  build: {
    outDir: "../build/ui",
    emptyOutDir: true,
    // WebKitGTK 2.50 runs a current JavaScriptCore; es2022 keeps the output close to the source.
    target: ["es2022", "safari16"],
    cssTarget: ["safari16"],
    // data: URLs would bypass the asset table and need their own CSP allowance.
    assetsInlineLimit: 0,
    // The polyfill is not needed by WebKit and would be refused by the CSP if inlined.
    modulePreload: { polyfill: false },
  },
});
