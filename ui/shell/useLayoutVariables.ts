import { useLayoutEffect } from "react";
import { useSettingsStore, type PreviewWidth } from "../stores/settingsStore";

/** The CSS value of `--preview-width` for each preview width. */
export const PREVIEW_WIDTH_VALUES: Readonly<Record<PreviewWidth, string>> = Object.freeze({
  narrow: "640px",
  medium: "860px",
  wide: "1100px",
});

/**
 * Keeps the root element's `--editor-font-size` (the size in px, "15px") and `--preview-width`
 * (see PREVIEW_WIDTH_VALUES) equal to the settings: set at start and whenever either changes.
 */
export function useLayoutVariables(): void {
  const editorFontSize = useSettingsStore((state) => state.editorFontSize);
  const previewWidth = useSettingsStore((state) => state.previewWidth);

  useLayoutEffect(() => {
    document.documentElement.style.setProperty("--editor-font-size", `${editorFontSize}px`);
  }, [editorFontSize]);

  useLayoutEffect(() => {
    // A value the store file held but no release ever wrote still gets a usable width.
    const width = PREVIEW_WIDTH_VALUES[previewWidth] ?? PREVIEW_WIDTH_VALUES.medium;
    document.documentElement.style.setProperty("--preview-width", width);
  }, [previewWidth]);
}
