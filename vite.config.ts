import react from "@vitejs/plugin-react";
import path from "node:path";
import { defineConfig, type Plugin } from "vite";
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

// Packages whose browser builds lean on the page's document, which a worker does not have; their
// worker builds do the same without it.
const workerBuilds: Record<string, string> = {
  "decode-named-character-reference": "node_modules/decode-named-character-reference/index.js",
  "hast-util-from-html-isomorphic": "node_modules/hast-util-from-html-isomorphic/index.js",
};
const workerResolution: Plugin = {
  name: "worker-builds",
  enforce: "pre",
  resolveId(id) {
    return id in workerBuilds ? path.resolve(import.meta.dirname, workerBuilds[id]) : null;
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
  // The preview's renderer runs as a module worker, so that it can load rare parts on demand.
  worker: { format: "es", plugins: () => [workerResolution] },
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
