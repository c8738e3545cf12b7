import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, render } from "../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { installFakeHost, removeFakeHost } from "../test/fakeHost";
import { startUnloadGuard, startUnsavedChangesReport, useUnloadGuard } from "./unloadGuard";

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

describe("telling the host about unsaved changes", () => {
  afterEach(removeFakeHost);

  const reports = (host: ReturnType<typeof installFakeHost>) =>
    host.calls.filter((call) => call.command === "window.set_unsaved_changes").map((call) => call.args.unsaved);

  it("reports at the start and whenever any document's unsaved state flips", () => {
    const host = installFakeHost();
    const stop = startUnsavedChangesReport();
    const steps: { step: string; run: () => void; reports: boolean[] }[] = [];
    let clean = "";
    let untitled = "";
    steps.push(
      { step: "start with nothing open", run: () => {}, reports: [false] },
      { step: "open a clean file", run: () => (clean = docs().openDocument("/n/a.md", "a.md", "x")), reports: [false] },
      { step: "edit it", run: () => docs().setContent(clean, "y"), reports: [false, true] },
      { step: "edit it again", run: () => docs().setContent(clean, "yz"), reports: [false, true] },
      { step: "create a new document", run: () => (untitled = docs().createDocument("Untitled", "")), reports: [false, true] },
      { step: "save the file", run: () => docs().markSaved(clean, "/n/a.md", "a.md", "yz"), reports: [false, true] },
      { step: "close the new document", run: () => docs().closeDocument(untitled), reports: [false, true, false] },
    );
    for (const { step, run, reports: expected } of steps) {
      run();
      expect(reports(host), step).toEqual(expected);
    }
    stop();
    docs().setContent(clean, "after");
    expect(reports(host)).toEqual([false, true, false]);
  });

  it("reports again on the next change when the host did not take the report", async () => {
    const host = installFakeHost().fail("window.set_unsaved_changes", "refused");
    const stop = startUnsavedChangesReport();
    await new Promise((settled) => setTimeout(settled, 0));
    host.respond("window.set_unsaved_changes", () => null);
    docs().openDocument("/n/a.md", "a.md", "x");
    expect(reports(host)).toEqual([false, false]);
    stop();
  });

  it("reports while the guarding view is mounted", () => {
    const host = installFakeHost();
    docs().createDocument("Untitled", "");
    const view = render(<Guarded />);
    expect(reports(host).length).toBeGreaterThan(0);
    expect(reports(host).every((unsaved) => unsaved === true)).toBe(true);
    view.unmount();
  });
});
