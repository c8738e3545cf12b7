import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";
import type { Plugin as PostcssPlugin } from "postcss";

// Font faces list every format they ship; the web view reads WOFF2, so the others would only
// grow the executable. Keeps the woff2 sources of each src list when it has one.
const woff2Only: PostcssPlugin = {
  postcssPlugin: "woff2-only",
  Declaration: {
    src(declaration) {
      const parent = declaration.parent;
      if (!parent || parent.type !== "atrule" || (parent as { name?: string }).name !== "font-face") return;
      const sources = declaration.value.split(/,(?![^(]*\))/).map((source) => source.trim());
      const woff2 = sources.filter((source) => /\.woff2\b|format\(["']?woff2/.test(source));
      if (woff2.length > 0 && woff2.length < sources.length) declaration.value = woff2.join(", ");
    },
  },
};

// The host serves the built files from its own origin (tindra://localhost/) with a
// Content-Security-Policy of "script-src 'self'", and every output file becomes one entry
// of the executable's asset table.
export default defineConfig({
  root: "ui",
  base: "/",
  plugins: [react()],
  css: { postcss: { plugins: [woff2Only] } },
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
