// What a person typed is never lost or changed behind their back: the live editor's last
// keystrokes reach every close, save and question; a file changed by another program while the
// person types asks instead of being overwritten; a file's line endings survive editing; autosave
// picks up again once a question is answered; and a new document takes the keyboard at once.

import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, test } from "vitest";
import { type App, sleep, useApp } from "./harness";
import { activeTab, caretAtEndOfLiveBlock, chooseMode, clickButton, editorText, focusEditorEnd, folderFor, liveEditorShows, openDialog, openFromTopBar, put, tabs, typeText, waitFor } from "./page";

/** The default autosave delay: a document is written this long after the last change. */
const AUTOSAVE_DELAY_MS = 1_500;

/** Presses the active tab's close button from the page itself, with no pause after the last key. */
async function closeActiveTabAtOnce(a: App): Promise<void> {
  await a.browser.execute(() => {
    const tab = document.querySelector('[data-tab-index][aria-selected="true"]');
    (tab?.querySelector('button[aria-label="Close Tab"]') as HTMLElement | null)?.click();
  });
}

/** Opens `text` as a file in a fresh folder, shows it in Live and puts the caret after `paragraph`. */
async function openInLive(a: App, folder: string, text: string, paragraph: string): Promise<string> {
  const file = put(path.join(folderFor(a, folder), "notes.md"), text);
  await openFromTopBar(a, file);
  await chooseMode(a, "Live");
  await liveEditorShows(a, paragraph);
  await caretAtEndOfLiveBlock(a, "p", paragraph);
  return file;
}

describe("the live editor's last keystrokes", () => {
  const app = useApp("keeping-live");

  test('closing the tab right after typing asks first, and "Save" writes every letter typed', async () => {
    const a = app();
    const file = await openInLive(a, "close", "# Field notes\n\nA quiet day.\n", "A quiet day.");
    await typeText(a, " word");
    await closeActiveTabAtOnce(a);

    const dialog = await waitFor("the unsaved-changes question", () => openDialog(a), 3_000);
    expect(dialog.title).toBe("Save changes?");
    await clickButton(a, '[role="dialog"]', "Save");
    await waitFor("the tab to close", async () => (await tabs(a)).length === 0);
    expect(readFileSync(file, "utf8")).toBe("# Field notes\n\nA quiet day. word\n");
  });

  test("the page's leave question sees a keystroke the editor has not reported yet", async () => {
    const a = app();
    await openInLive(a, "unload", "# Field notes\n\nCalm.\n", "Calm.");
    await typeText(a, "!");
    const refused = await a.browser.execute(() => {
      const event = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    expect(refused).toBe(true);
    // Leave the window clean for the next test.
    await chooseMode(a, "Split");
    await closeActiveTabAtOnce(a);
    await clickButton(a, '[role="dialog"]', "Don't Save");
  });

  test("another program writing the file while the person keeps typing asks; the typing is kept", async () => {
    const a = app();
    const file = await openInLive(a, "typing", "# Log\n\nStart.\n", "Start.");
    // Keys come faster than the editor's pause, so none of them has reached the document yet
    // when the other program's text arrives.
    const typing = (async () => {
      for (let round = 0; round < 30; round++) {
        await a.browser.keys(["a"]);
        await sleep(40);
        if (await openDialog(a)) return;
      }
    })();
    await sleep(300);
    writeFileSync(file, "# Log\n\nWritten by another program.\n");
    await typing;

    const dialog = await waitFor("the conflict question", () => openDialog(a), 5_000);
    expect(dialog.title).toBe("File changed on disk");
    await clickButton(a, '[role="dialog"]', "Keep my changes");
    await chooseMode(a, "Split");
    expect(await editorText(a)).toMatch(/^# Log\n\nStart\.a+\n$/);
    expect((await activeTab(a))?.dirty).toBe(true);
  });
});

describe("the source editor's last keystrokes in a long document", () => {
  const app = useApp("keeping-long");
  // Long enough that the editor hands its text over after the frame rather than on each key.
  const long = `# Long notes\n\n${"A line of notes about the day.\n\n".repeat(12_000)}The end.\n`;

  test('closing the tab right after typing asks first, and "Save" writes every letter typed', async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "long-close"), "long.md"), long);
    await openFromTopBar(a, file, 30_000);
    await focusEditorEnd(a);
    await typeText(a, "word");
    await closeActiveTabAtOnce(a);

    const dialog = await waitFor("the unsaved-changes question", () => openDialog(a), 5_000);
    expect(dialog.title).toBe("Save changes?");
    await clickButton(a, '[role="dialog"]', "Save");
    await waitFor("the tab to close", async () => (await tabs(a)).length === 0, 15_000);
    expect(readFileSync(file, "utf8")).toBe(`${long}word`);
  });

  test("the page's leave question sees a keystroke the editor has not handed over yet", async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "long-unload"), "long.md"), long);
    await openFromTopBar(a, file, 30_000);
    await focusEditorEnd(a);
    const refused = await a.browser.execute(() => {
      const content = document.querySelector(".cm-content") as Element & {
        cmTile: { root: { view: { state: { doc: { length: number } }; dispatch(spec: unknown): void } } };
      };
      const view = content.cmTile.root.view;
      // One keystroke and the question in the same task: nothing has been handed over yet.
      view.dispatch({ changes: { from: view.state.doc.length, insert: "!" }, userEvent: "input.type" });
      const event = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    expect(refused).toBe(true);
    expect(await editorText(a)).toBe(`${long}!`);
  });
});

describe("line endings", () => {
  const app = useApp("keeping-endings");

  const cases = [
    {
      form: "a CRLF file",
      text: "# Windows notes\r\n\r\nLine one.\r\nLine two.\r\n",
      saved: "# Windows notes\r\n\r\nLine one.\r\nLine two.\r\nX\r\nY",
    },
    {
      form: "a file of mixed endings",
      text: "# Mixed\r\n\r\nfirst\nsecond\r\n",
      saved: "# Mixed\r\n\r\nfirst\nsecond\r\nX\r\nY",
    },
  ];

  test.each(cases)("typing at the end of $form keeps the endings it had and uses its own for new lines", async ({ form, text, saved }) => {
    const a = app();
    const file = put(path.join(folderFor(a, form.replace(/ /g, "-")), "notes.md"), text);
    await openFromTopBar(a, file);
    await focusEditorEnd(a);
    await typeText(a, "X\nY");
    await waitFor("the autosave", async () => readFileSync(file, "utf8") !== text, AUTOSAVE_DELAY_MS + 5_000);
    expect(readFileSync(file, "utf8")).toBe(saved);
    await waitFor("the tab to be clean", async () => (await activeTab(a))?.dirty === false);
  });
});

describe("autosave after a question", () => {
  const app = useApp("keeping-autosave");

  test('"Cancel" in the close question lets autosave write the document without another keystroke', async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "cancel"), "notes.md"), "# Plan\n");
    await openFromTopBar(a, file);
    await focusEditorEnd(a);
    await typeText(a, "!");
    await closeActiveTabAtOnce(a);
    await waitFor("the unsaved-changes question", () => openDialog(a), 3_000);
    // While the question is open nothing is written.
    await sleep(AUTOSAVE_DELAY_MS + 1_000);
    expect(readFileSync(file, "utf8")).toBe("# Plan\n");

    await clickButton(a, '[role="dialog"]', "Cancel");
    await waitFor("the autosave", async () => readFileSync(file, "utf8") === "# Plan\n!", 2 * AUTOSAVE_DELAY_MS + 3_000);
    await waitFor("the tab to be clean", async () => (await activeTab(a))?.dirty === false);
  });

  test('"Keep my changes" in the conflict question lets autosave write the person\'s text', async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "keep"), "notes.md"), "# Plan\n");
    await openFromTopBar(a, file);
    // The folder watch starts with the tab; give it a moment before the other program writes.
    await sleep(700);
    await focusEditorEnd(a);
    await typeText(a, "!");
    writeFileSync(file, "# Theirs\n");
    await waitFor("the conflict question", () => openDialog(a), 5_000);
    // The countdown of the keystroke ends while the question is open and writes nothing.
    await sleep(AUTOSAVE_DELAY_MS + 1_000);
    expect(readFileSync(file, "utf8")).toBe("# Theirs\n");
    await clickButton(a, '[role="dialog"]', "Keep my changes");
    await waitFor("the autosave", async () => readFileSync(file, "utf8") === "# Plan\n!", 2 * AUTOSAVE_DELAY_MS + 3_000);
  });
});

describe("a new document", () => {
  const app = useApp("keeping-new");

  test("takes the keyboard: keys typed after New File go into its editor, and a space makes no second document", async () => {
    const a = app();
    await a.browser.$("header").$("button*=New File").click();
    await waitFor("the Untitled tab", async () => (await tabs(a)).length === 1);
    // The focus moves into the new document's editor by itself (no click), and the keys go there.
    await waitFor("the new editor to take the focus", () =>
      a.browser.execute(() => document.activeElement?.classList.contains("cm-content") ?? false),
    );
    await typeText(a, "a b");
    await waitFor("the typed keys in the editor", async () => (await editorText(a))?.startsWith("a b"));
    expect((await tabs(a)).length).toBe(1);
  });
});
