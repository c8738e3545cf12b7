import { act } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { cleanup, render } from "../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { resetSettingsForTests } from "../stores/settingsStore";
import { App } from "./App";

// Records when the editor pane's module (the source editor and the rendering chain) is loaded.
const loaded = vi.hoisted(() => ({ editorPane: false }));
vi.mock("../editor/EditorPane", async (importOriginal) => {
  loaded.editorPane = true;
  return importOriginal();
});

const documentTabs = '[role="tablist"][aria-label="Tindra Markdown"]';

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
  vi.stubGlobal("matchMedia", (media: string) => ({
    media,
    matches: false,
    addEventListener: () => {},
    removeEventListener: () => {},
  }));
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

it("loads the editor pane's code only once a document is shown, then shows the tab and the pane together", async () => {
  render(<App />);
  // Whatever start-up does after the first render has run by now.
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  expect(loaded.editorPane).toBe(false);
  expect(document.querySelector("section")).toBeNull();

  act(() => useDocumentStore.getState().openDocument("/n/a.md", "a.md", "# A\n"));
  await vi.waitFor(() => expect(loaded.editorPane).toBe(true));
  // Until the pane is there, its tab is held back too: the two appear together.
  expect(document.querySelector(documentTabs)).toBeNull();
  await act(() => import("../editor/EditorPane"));
  await vi.waitFor(() => expect(document.querySelector("section")?.textContent).toContain("a.md"));
  expect(document.querySelector(documentTabs)?.textContent).toContain("a.md");
});
