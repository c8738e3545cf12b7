// The status bar counts what is typed and keeps a word goal across a restart; the Problems tab
// lists the style findings and takes the source editor to the line of the one clicked.

import path from "node:path";
import { describe, expect, test } from "vitest";
import { type App, sleep, useApp } from "./harness";
import { animationsSettled, editorText, focusEditorEnd, folderFor, openFromTopBar, put, storedSettings, typeText, waitFor } from "./page";

const GOAL_TRIGGER = 'footer button[aria-haspopup="dialog"]';

/** The status bar's figure named `stat` ("words", "characters", "lines", "reading"), or null. */
async function statusFigure(a: App, stat: string): Promise<string | null> {
  return a.browser.execute(
    (name: string) => document.querySelector(`footer [data-stat="${name}"]`)?.textContent ?? null,
    stat,
  );
}

async function goalLabel(a: App): Promise<string | null> {
  return a.browser.execute((css: string) => document.querySelector(css)?.getAttribute("aria-label") ?? null, GOAL_TRIGGER);
}

async function showSidebarTab(a: App, label: string): Promise<void> {
  const tab = a.browser.$('aside [role="tablist"]').$(`button*=${label}`);
  await tab.click();
  await waitFor(`the ${label} tab`, async () => (await tab.getAttribute("aria-selected")) === "true");
}

/** The 1-based line of the source editor's caret and whether the editor has the keyboard focus. */
async function caret(a: App): Promise<{ line: number; focused: boolean; top: number } | null> {
  return a.browser.execute(() => {
    const content = document.querySelector(".cm-content") as
      | (Element & {
          cmTile?: {
            root?: {
              view?: {
                hasFocus: boolean;
                state: { selection: { main: { head: number } }; doc: { lineAt(pos: number): { number: number } } };
                coordsAtPos(pos: number): { top: number } | null;
                scrollDOM: HTMLElement;
              };
            };
          };
        })
      | null;
    const view = content?.cmTile?.root?.view;
    if (!view) return null;
    const head = view.state.selection.main.head;
    const coords = view.coordsAtPos(head);
    return {
      line: view.state.doc.lineAt(head).number,
      focused: view.hasFocus,
      // Where the caret's line sits below the top of the editor's scrolling area.
      top: coords ? coords.top - view.scrollDOM.getBoundingClientRect().top : -1,
    };
  });
}

describe("the status bar", () => {
  const app = useApp("analysis-status");

  test("counts the words of a typed paragraph", async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "status"), "counted.md"), "# Notes\n");
    await openFromTopBar(a, file);
    await waitFor("the first count", async () => (await statusFigure(a, "words")) === "2 words");

    await focusEditorEnd(a);
    await typeText(a, "\nSeven quick words fill this short line.");
    const typed = await editorText(a);
    expect(typed).toBe("# Notes\n\nSeven quick words fill this short line.");
    // The counts follow once typing pauses; a slow key can let them count a word half typed first.
    await waitFor("the whole line counted", async () => (await statusFigure(a, "characters")) === `${typed!.length} characters`);
    expect(await statusFigure(a, "words")).toBe("9 words");
    expect(await statusFigure(a, "lines")).toBe("3 lines");
    expect(await statusFigure(a, "reading")).toBe("~1 min read");
  });

  test("keeps a word goal set through its popover across a restart", async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "goal"), "essay.md"), "One two three four five.\n");
    await openFromTopBar(a, file);
    await waitFor("the goal trigger", async () => (await goalLabel(a)) === "Set word goal");

    await a.browser.$(GOAL_TRIGGER).click();
    const field = a.browser.$('footer [role="dialog"][aria-label="Word goal"] input');
    await field.waitForDisplayed({ timeout: 5_000 });
    await waitFor("the focused goal field", async () =>
      a.browser.execute(() => document.activeElement?.closest('[role="dialog"]')?.getAttribute("aria-label") === "Word goal"),
    );
    await typeText(a, "20");
    await a.screenshot("analysis-word-goal-popover");
    await a.browser.keys(["\uE007"]);
    await waitFor("the goal in the status bar", async () => (await goalLabel(a)) === "5 / 20 words");
    expect(await a.browser.$(GOAL_TRIGGER).getText()).toBe("25%");
    expect(await a.browser.$('footer [role="dialog"]').isExisting()).toBe(false);
    await waitFor("the goal in the settings file", async () => {
      const goals = storedSettings(a).wordGoals as Record<string, number> | undefined;
      return goals?.[file] === 20;
    });
    await animationsSettled(a);
    await a.screenshot("analysis-status-bar-goal");

    await a.restart();
    await openFromTopBar(a, file, 20_000);
    await waitFor("the restored goal", async () => (await goalLabel(a)) === "5 / 20 words", 20_000);
  });

  // Last: the long document keeps the preview busy for a while after its tab is left.
  test("counts a long document's words once typing pauses", async () => {
    const a = app();
    // Well over the length from which the figures wait for a pause in typing.
    const line = "alpha beta gamma delta epsilon zeta eta theta iota kappa\n";
    const lines = Math.ceil(2_100_000 / line.length);
    const file = put(path.join(folderFor(a, "long"), "long.md"), line.repeat(lines));
    await openFromTopBar(a, file, 30_000);
    await waitFor("the long document's count", async () => (await statusFigure(a, "words")) === `${lines * 10} words`, 30_000);

    await focusEditorEnd(a);
    await typeText(a, "one more");
    await waitFor(
      "the typed words counted",
      async () => (await statusFigure(a, "words")) === `${lines * 10 + 2} words`,
      30_000,
    );
    expect(await statusFigure(a, "lines")).toBe(`${lines + 1} lines`);
  });
});

describe("the Problems tab", () => {
  const app = useApp("analysis-problems");

  test("lists the findings and moves the source editor's caret to the clicked one's line", async () => {
    const a = app();
    const filler = (from: number) => Array.from({ length: 40 }, (_, i) => `Paragraph line ${from + i}.`).join("\n\n");
    // The heading sits far down, with enough text after it to come to the top of the editor.
    const text = `# Report\n\n${filler(1)}\n\n### Skipped a level\n\n${filler(41)}\n\nTrailing space here \n`;
    const file = put(path.join(folderFor(a, "problems"), "report.md"), text);
    const lines = text.split("\n");
    const jumpLine = lines.indexOf("### Skipped a level") + 1;
    const trailingLine = lines.indexOf("Trailing space here ") + 1;
    await openFromTopBar(a, file);
    await showSidebarTab(a, "Problems");

    const summary = await waitFor("the summary", async () =>
      a.browser.execute(() => document.querySelector('aside [data-panel="lint"] ul')?.previousElementSibling?.textContent ?? null),
    );
    expect(summary).toBe("2 warnings, 0 suggestions");
    const findings = await a.browser.execute(() =>
      [...document.querySelectorAll('aside [data-panel="lint"] li > button')].map((button) =>
        [...button.children].slice(1).map((part) => part.textContent),
      ),
    );
    expect(findings).toEqual([
      ["Heading level jumps from H1 to H3.", "heading-increment", String(jumpLine)],
      ["Trailing whitespace.", "no-trailing-spaces", String(trailingLine)],
    ]);
    await a.screenshot("analysis-problems-tab");

    await a.browser.$('aside [data-panel="lint"] button[data-rule="heading-increment"]').click();
    const moved = await waitFor("the caret on the finding's line", async () => {
      const now = await caret(a);
      return now?.line === jumpLine && now.focused ? now : null;
    });
    // The line comes to the top of the editor, not just somewhere into view.
    expect(moved.top).toBeGreaterThanOrEqual(0);
    expect(moved.top).toBeLessThan(60);
    await a.screenshot("analysis-problems-jump");

    // Fixing the text updates the list.
    await a.browser.keys(["End"]);
    await typeText(a, "!");
    await waitFor("the new finding", async () =>
      a.browser.execute(() => document.querySelector('aside [data-panel="lint"] button[data-rule="heading-punctuation"]') !== null),
    );
  });
});
