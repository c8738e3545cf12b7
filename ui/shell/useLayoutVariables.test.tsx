import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetSettingsForTests, useSettingsStore, type PreviewWidth } from "../stores/settingsStore";
import { useLayoutVariables } from "./useLayoutVariables";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function mountLayoutVariables() {
  function Probe() {
    useLayoutVariables();
    return null;
  }
  const root = createRoot(document.createElement("div"));
  act(() => root.render(<Probe />));
  return () => act(() => root.unmount());
}

const variable = (name: string) => document.documentElement.style.getPropertyValue(name);

beforeEach(resetSettingsForTests);
afterEach(() => {
  document.documentElement.style.removeProperty("--editor-font-size");
  document.documentElement.style.removeProperty("--preview-width");
  resetSettingsForTests();
});

describe("useLayoutVariables", () => {
  it("sets both variables from the defaults at start", () => {
    const unmount = mountLayoutVariables();
    expect(variable("--editor-font-size")).toBe("15px");
    expect(variable("--preview-width")).toBe("860px");
    unmount();
  });

  it.each<[PreviewWidth, string]>([
    ["narrow", "640px"],
    ["wide", "1100px"],
    ["medium", "860px"],
  ])("previewWidth %s sets --preview-width %s", (width, css) => {
    const unmount = mountLayoutVariables();
    act(() => useSettingsStore.getState().setPreviewWidth(width));
    expect(variable("--preview-width")).toBe(css);
    unmount();
  });

  it.each([
    [20, "20px"],
    [30, "24px"],
    [11, "11px"],
  ])("editor font size %s sets --editor-font-size %s", (size, css) => {
    const unmount = mountLayoutVariables();
    act(() => useSettingsStore.getState().setEditorFontSize(size));
    expect(variable("--editor-font-size")).toBe(css);
    unmount();
  });

  it("falls back to the medium width for a preview width it does not know", () => {
    useSettingsStore.setState({ previewWidth: "huge" as PreviewWidth });
    const unmount = mountLayoutVariables();
    expect(variable("--preview-width")).toBe("860px");
    unmount();
  });
});
