import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import buttonStyles from "../../components/Button.module.css";
import { cleanup, key, press, render } from "../../components/testRender";
import { resetDocumentsForTests, useDocumentStore, type DocumentRecord } from "../../stores/documentStore";
import { type FakeHost, installFakeHost, removeFakeHost } from "../../test/fakeHost";
import { reloadConflictedDocument } from "./changeHandling";
import { ConflictDialog } from "./ConflictDialog";

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const buttons = () => Array.from(dialog()!.querySelectorAll("button"));
const button = (label: string) => buttons().find((b) => b.textContent === label)!;
const click = (target: HTMLElement) => act(() => target.click());

const edited: DocumentRecord = {
  id: "doc-1-0",
  path: "/n/notes.md",
  name: "notes.md",
  content: "mine",
  savedContent: "saved",
  mode: "split",
};

afterEach(cleanup);

describe("the conflict dialog", () => {
  function show(record: DocumentRecord | null = edited) {
    const handlers = { onKeep: vi.fn(), onReload: vi.fn() };
    render(<ConflictDialog record={record} {...handlers} />);
    return handlers;
  }

  it("is closed while there is no record to ask about", () => {
    show(null);
    expect(dialog()).toBeNull();
  });

  it("names the document in quotes under its title", () => {
    show();
    expect(dialog()!.querySelector("h2")!.textContent).toBe("File changed on disk");
    expect(dialog()!.querySelector("p")!.textContent).toBe(
      '"notes.md" was modified outside the app while you have unsaved changes. Reload the version on disk (your unsaved changes will be lost) or keep editing yours?',
    );
  });

  it("offers Keep my changes and Reload from disk, left to right, with the keeping choice focused", () => {
    show();
    expect(buttons().map((b) => b.textContent)).toEqual(["Keep my changes", "Reload from disk"]);
    const looks = (["ghost", "primary"] as const).map((variant) => buttonStyles[variant]);
    expect(buttons().map((b) => looks.filter((look) => b.classList.contains(look)))).toEqual(
      looks.map((look) => [look]),
    );
    expect(document.activeElement).toBe(button("Keep my changes"));
  });

  it("follows a newer record while open", () => {
    const handlers = { onKeep: vi.fn(), onReload: vi.fn() };
    const { rerender } = render(<ConflictDialog record={edited} {...handlers} />);
    rerender(<ConflictDialog record={{ ...edited, name: "other.md" }} {...handlers} />);
    expect(dialog()!.textContent).toContain('"other.md" was modified');
  });

  it.each([
    { answer: "Keep my changes", give: () => click(button("Keep my changes")), handler: "onKeep" },
    { answer: "Escape", give: () => key("Escape"), handler: "onKeep" },
    { answer: "a press on the overlay", give: () => press(dialog()!.parentElement!), handler: "onKeep" },
    { answer: "Reload from disk", give: () => click(button("Reload from disk")), handler: "onReload" },
  ] as const)("reports $answer to $handler only", ({ give, handler }) => {
    const handlers = show();
    give();
    for (const [name, fn] of Object.entries(handlers)) {
      expect(fn).toHaveBeenCalledTimes(name === handler ? 1 : 0);
    }
  });
});

describe("reloading a conflicted document", () => {
  let host: FakeHost;
  const docs = () => useDocumentStore.getState();

  beforeEach(() => {
    resetDocumentsForTests();
    host = installFakeHost();
  });

  afterEach(() => {
    removeFakeHost();
    resetDocumentsForTests();
  });

  it.each([
    {
      case: "takes over the text on disk and drops the edits",
      readable: true,
      after: { content: "theirs", savedContent: "theirs" },
      toasts: [],
    },
    {
      case: "keeps the edits and reports a file it cannot read",
      readable: false,
      after: { content: "mine", savedContent: "saved" },
      toasts: [["Could not open that file."]],
    },
  ])("$case", async ({ readable, after, toasts }) => {
    if (readable) host.respond("read_file", () => "theirs");
    else host.fail("read_file", "No such file or directory");
    const id = docs().openDocument("/n/notes.md", "notes.md", "saved");
    docs().setContent(id, "mine");
    const notifyError = vi.fn();

    await reloadConflictedDocument(docs().findByPath("/n/notes.md")!, notifyError);

    expect(host.calls).toEqual([{ command: "read_file", args: { path: "/n/notes.md" } }]);
    expect(docs().findByPath("/n/notes.md")).toMatchObject(after);
    expect(notifyError.mock.calls).toEqual(toasts);
  });

  it("does nothing for a document without a path", async () => {
    const id = docs().createDocument("Untitled", "draft");
    const notifyError = vi.fn();
    const before = docs().documents;
    await reloadConflictedDocument(docs().documents.find((record) => record.id === id)!, notifyError);
    expect(host.calls).toEqual([]);
    expect(docs().documents).toBe(before);
    expect(notifyError).not.toHaveBeenCalled();
  });
});
