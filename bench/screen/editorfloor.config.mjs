// Builds bench/screen/editorfloor.ts into one script, $EDITOR_FLOOR_OUT/editorfloor.js, that a
// page can hold inline: bench/large-documents.sh runs
//   vite build --config bench/screen/editorfloor.config.mjs
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

export default defineConfig({
  publicDir: false,
  logLevel: "warn",
  build: {
    lib: {
      entry: fileURLToPath(new URL("./editorfloor.ts", import.meta.url)),
      formats: ["iife"],
      name: "editorFloor",
      fileName: () => "editorfloor.js",
    },
    outDir: process.env.EDITOR_FLOOR_OUT,
    emptyOutDir: false,
  },
});
