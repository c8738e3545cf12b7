import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import buttonStyles from "../components/Button.module.css";
import { cleanup, key, press, render } from "../components/testRender";
import { resetDocumentsForTests, useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { resetSettingsForTests } from "../stores/settingsStore";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { createDocumentActions, type DocumentActions } from "./documentActions";
import { PendingCloseDialog, UnsavedChangesDialog } from "./UnsavedChangesDialog";

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const buttons = () => Array.from(dialog()!.querySelectorAll("button"));
const button = (label: string) => buttons().find((b) => b.textContent === label)!;
const click = (target: HTMLElement) => act(() => target.click());

const draft: DocumentRecord = {
  id: "doc-1-0",
  path: null,
  name: "Untitled",
  content: "x",
  savedContent: "\u0000",
  mode: "split",
};

afterEach(cleanup);

describe("the unsaved-changes dialog", () => {
  function show(record: DocumentRecord | null = draft) {
    const handlers = { onCancel: vi.fn(), onDontSave: vi.fn(), onSave: vi.fn() };
    render(<UnsavedChangesDialog record={record} {...handlers} />);
    return handlers;
  }

  it("is closed while there is no record to ask about", () => {
    show(null);
    expect(dialog()).toBeNull();
  });

  it("asks about the record by its quoted name", () => {
    show({ ...draft, name: "notes.md" });
    expect(dialog()!.querySelector("h2")!.textContent).toBe("Save changes?");
    expect(dialog()!.textContent).toContain(
      '"notes.md" has unsaved changes. Do you want to save them before closing?',
    );
  });

  it("offers Cancel, Don't Save and Save, left to right, with Save focused", () => {
    show();
    expect(buttons().map((b) => b.textContent)).toEqual(["Cancel", "Don't Save", "Save"]);
    const looks = (["ghost", "danger", "primary"] as const).map((variant) => buttonStyles[variant]);
    expect(buttons().map((b) => looks.filter((look) => b.classList.contains(look)))).toEqual(
      looks.map((look) => [look]),
    );
    expect(document.activeElement).toBe(button("Save"));
  });

  it.each([
    { answer: "Cancel", give: () => click(button("Cancel")), handler: "onCancel" },
    { answer: "Escape", give: () => key("Escape"), handler: "onCancel" },
    { answer: "a press on the overlay", give: () => press(dialog()!.parentElement!), handler: "onCancel" },
    { answer: "Don't Save", give: () => click(button("Don't Save")), handler: "onDontSave" },
    { answer: "Save", give: () => click(button("Save")), handler: "onSave" },
  ] as const)("reports $answer to $handler only", ({ give, handler }) => {
    const handlers = show();
    give();
    for (const [name, fn] of Object.entries(handlers)) {
      expect(fn).toHaveBeenCalledTimes(name === handler ? 1 : 0);
    }
  });
});

describe("the pending-close dialog", () => {
  let host: FakeHost;
  let actions: DocumentActions;
  const docs = () => useDocumentStore.getState();

  beforeEach(() => {
    resetDocumentsForTests();
    resetSettingsForTests();
    host = installFakeHost();
    actions = createDocumentActions(vi.fn());
    render(<PendingCloseDialog actions={actions} />);
  });

  afterEach(() => {
    removeFakeHost();
    resetDocumentsForTests();
    resetSettingsForTests();
  });

  function askAbout(name: string): string {
    const id = docs().openDocument(`/n/${name}`, name, "old");
    docs().setContent(id, "new");
    act(() => actions.requestClose(docs().getActive()!));
    return id;
  }

  it("opens when a dirty document asks to close and follows a newer request", () => {
    expect(dialog()).toBeNull();
    askAbout("a.md");
    expect(dialog()!.textContent).toContain('"a.md"');
    askAbout("b.md");
    expect(dialog()!.textContent).toContain('"b.md"');
  });

  it("closes the document and itself on Don't Save", () => {
    askAbout("a.md");
    click(button("Don't Save"));
    expect(dialog()).toBeNull();
    expect(docs().documents).toEqual([]);
  });

  it("stays open while saving fails and closes once a save succeeds", async () => {
    host.fail("write_file", "read-only");
    askAbout("a.md");
    await act(async () => button("Save").click());
    expect(dialog()).not.toBeNull();
    expect(docs().documents).toHaveLength(1);

    host.respond("write_file", () => null);
    await act(async () => button("Save").click());
    expect(dialog()).toBeNull();
    expect(docs().documents).toEqual([]);
  });
});
