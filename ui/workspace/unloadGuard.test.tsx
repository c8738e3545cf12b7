import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, render } from "../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { startUnloadGuard, useUnloadGuard } from "./unloadGuard";

const docs = () => useDocumentStore.getState();

/** Dispatches a before-unload event and tells whether the page refused to unload. */
function unloadRefused(): boolean {
  const event = new Event("beforeunload", { cancelable: true }) as BeforeUnloadEvent;
  window.dispatchEvent(event);
  return event.defaultPrevented;
}

function Guarded() {
  useUnloadGuard();
  return null;
}

beforeEach(resetDocumentsForTests);
afterEach(() => {
  cleanup();
  resetDocumentsForTests();
});

describe("the unload guard", () => {
  it.each([
    { open: "nothing", make: () => {}, refused: false },
    { open: "a clean file", make: () => docs().openDocument("/n/a.md", "a.md", "x"), refused: false },
    { open: "an edited file", make: () => docs().setContent(docs().openDocument("/n/a.md", "a.md", "x"), "y"), refused: true },
    { open: "a new document", make: () => docs().createDocument("Untitled", ""), refused: true },
  ])("with $open open, refuses the unload: $refused", ({ make, refused }) => {
    const stop = startUnloadGuard();
    make();
    expect(unloadRefused()).toBe(refused);
    stop();
  });

  it("lets the page go once removed", () => {
    docs().createDocument("Untitled", "");
    startUnloadGuard()();
    expect(unloadRefused()).toBe(false);
  });

  it("guards while the view that uses it is mounted", () => {
    docs().createDocument("Untitled", "");
    const view = render(<Guarded />);
    expect(unloadRefused()).toBe(true);
    view.unmount();
    expect(unloadRefused()).toBe(false);
  });
});
