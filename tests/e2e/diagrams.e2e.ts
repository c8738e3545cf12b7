// Diagram blocks in the preview, drawn by the real library in the application's page, and images
// pasted into the source editor.

import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { afterEach, describe, expect, test } from "vitest";
import { type App, entryUrl, sleep, useApp, xdotool } from "./harness";
import { animationsSettled, clickButton, editorText, focusEditorEnd, openDialog, folderFor, openFromTopBar, put, tabs, typeText, waitFor } from "./page";

const app = useApp("diagrams");

const FLOWCHART = "flowchart LR\n  A[Start] --> B{Ready?}\n  B -->|yes| C[Draw]\n  B -->|no| A\n";
const SEQUENCE = "sequenceDiagram\n  Alice->>Bob: Hello Bob\n  Bob-->>Alice: Hello Alice\n";
const TWO_DIAGRAMS = `# Two diagrams\n\n\`\`\`mermaid\n${FLOWCHART}\`\`\`\n\nBetween the two.\n\n\`\`\`mermaid\n\n${SEQUENCE}\n\`\`\`\n`;

interface BlockView {
  kind: "drawn" | "error" | "empty";
  block: string | null;
  svgId: string | null;
  text: string;
}

/** Every diagram block of the preview, in order. */
async function diagramBlocks(a: App): Promise<BlockView[]> {
  return a.browser.execute(() =>
    [...document.querySelectorAll<HTMLElement>("article.markdown-body [data-diagram]")].map((block) => {
      const svg = block.querySelector("svg");
      return {
        kind: block.classList.contains("mermaidError") ? "error" : svg ? "drawn" : "empty",
        block: block.getAttribute("data-diagram"),
        svgId: svg?.id ?? null,
        text: block.textContent ?? "",
      } as const;
    }),
  );
}

async function waitForBlocks(a: App, what: string, ready: (blocks: BlockView[]) => boolean, timeoutMs = 30_000) {
  let last: BlockView[] = [];
  try {
    return await waitFor(
      what,
      async () => {
        last = await diagramBlocks(a);
        return ready(last) ? last : undefined;
      },
      timeoutMs,
    );
  } catch (error) {
    const seen = last.map((b) => `${b.block} ${b.kind}: ${b.text.slice(0, 80)}`).join("\n");
    throw new Error(`${(error as Error).message}; the blocks were:\n${seen}`);
  }
}

/** Replaces the first occurrence of `from` in the source editor by `to`, as one edit of the user. */
async function replaceInEditor(a: App, from: string, to: string): Promise<void> {
  await a.browser.execute(
    (find: string, put: string) => {
      const content = document.querySelector(".cm-content") as Element & {
        cmTile?: { root?: { view?: { state: { doc: { toString(): string } }; dispatch(spec: unknown): void } } };
      };
      const view = content.cmTile!.root!.view!;
      const at = view.state.doc.toString().indexOf(find);
      if (at < 0) throw new Error(`the editor does not hold ${find}`);
      view.dispatch({ changes: { from: at, to: at + find.length, insert: put } });
    },
    from,
    to,
  );
}

async function closeAllTabs(a: App): Promise<void> {
  for (let i = 0; i < 10 && (await tabs(a)).length > 0; i++) {
    await a.browser.execute(() => {
      document.querySelector<HTMLElement>('[data-tab-index] [aria-label^="Close"]')?.click();
    });
    await sleep(200);
    // A document typed into may still wait for its autosave.
    if (await openDialog(a)) await clickButton(a, '[role="dialog"]', "Don't Save");
  }
}

afterEach(async () => {
  await closeAllTabs(app());
});

describe("diagram blocks", () => {
  test("two diagrams are drawn independently under ids of their own, in light and dark", async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "two"), "two.md"), TWO_DIAGRAMS);
    await openFromTopBar(a, file);

    const drawn = await waitForBlocks(a, "both diagrams drawn", (blocks) => blocks.length === 2 && blocks.every((b) => b.kind === "drawn"));
    expect(new Set(drawn.map((b) => b.block)).size).toBe(2);
    expect(new Set(drawn.map((b) => b.svgId)).size).toBe(2);
    for (const block of drawn) expect(block.svgId?.startsWith(`${block.block}-`)).toBe(true);
    expect(drawn[0]!.text).toContain("Start");
    expect(drawn[1]!.text).toContain("Hello Bob");
    // The drawing sits in the code block's frame, in place of the code.
    expect(
      await a.browser.execute(() =>
        [...document.querySelectorAll("article.markdown-body .mermaid")].every((d) => d.parentElement?.tagName === "PRE"),
      ),
    ).toBe(true);
    await animationsSettled(a);
    await a.screenshot("diagrams-light");

    await a.call("test.set_system_dark", { dark: true });
    try {
      const dark = await waitForBlocks(a, "both diagrams drawn again in dark", (blocks) =>
        blocks.length === 2 && blocks.every((b, i) => b.kind === "drawn" && b.svgId !== drawn[i]!.svgId),
      );
      // The same blocks, drawn with the dark theme's colours.
      expect(dark.map((b) => b.block)).toEqual(drawn.map((b) => b.block));
      const background = await a.browser.execute(() => {
        const label = document.querySelector("article.markdown-body .mermaid .node rect, article.markdown-body .mermaid .node polygon");
        return label ? getComputedStyle(label).fill : "";
      });
      expect(background).not.toBe("");
      await animationsSettled(a);
      await a.screenshot("diagrams-dark");
    } finally {
      await a.call("test.set_system_dark", { dark: false });
    }
  });

  test("a diagram with broken syntax shows its source with the red edge, and is drawn again once fixed", async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "broken"), "broken.md"), TWO_DIAGRAMS);
    await openFromTopBar(a, file);
    await waitForBlocks(a, "both diagrams drawn", (blocks) => blocks.length === 2 && blocks.every((b) => b.kind === "drawn"));

    await replaceInEditor(a, "B -->|yes| C[Draw]", "B -->|yes C[[Draw");
    const broken = await waitForBlocks(a, "the error form", (blocks) => blocks[0]?.kind === "error");
    expect(broken[0]!.text).toBe(FLOWCHART.replace("B -->|yes| C[Draw]", "B -->|yes C[[Draw"));
    expect(broken[1]!.kind).toBe("drawn");
    const edge = await a.browser.execute(() => {
      const error = document.querySelector("article.markdown-body pre.mermaidError")!;
      const style = getComputedStyle(error);
      const danger = getComputedStyle(document.documentElement).getPropertyValue("--color-danger").trim();
      return { width: style.borderLeftWidth, colour: style.borderLeftColor, styleName: style.borderLeftStyle, danger };
    });
    expect(edge).toMatchObject({ width: "3px", colour: "rgb(220, 38, 38)", styleName: "solid", danger: "#dc2626" });
    await a.screenshot("diagrams-error");

    await replaceInEditor(a, "B -->|yes C[[Draw", "B -->|yes| C[Draw]");
    const fixed = await waitForBlocks(a, "the diagram drawn again", (blocks) => blocks.length === 2 && blocks.every((b) => b.kind === "drawn"));
    expect(fixed[0]!.text).toContain("Draw");
  });

  test("hostile diagrams run nothing, load nothing, open nothing and stay in their blocks", async () => {
    const a = app();
    const hostile = [
      // An init directive that asks for the loose level, with a click handler and a link.
      '%%{init: {"securityLevel": "loose", "startOnLoad": true, "themeCSS": ".node rect { fill: url(https://example.com/init.png) }"}}%%\nflowchart TD\n  A[Click A] --> B[Click B]\n  click A call sentinelHit()\n  click B "https://example.com/b" _self\n',
      // Labels carrying markup: an image with a handler, a script, a link.
      "flowchart LR\n  X[\"<img src='https://example.com/label.png' onerror='window.__sentinel=1'> <script>window.__sentinel=2</script> label X\"] --> Y[\"<a href='https://example.com/a'>link Y</a>\"]\n",
      // Front matter that asks for the loose level, and a script link.
      "---\nconfig:\n  securityLevel: loose\n  fontFamily: \"x; background: url(https://example.com/font.png)\"\n---\nflowchart LR\n  P[Click P] --> Q\n  click P href \"javascript:window.__sentinel=3\"\n",
      // A label that tries to cover the window.
      "flowchart LR\n  M[\"<div style='position:fixed;left:0;top:0;width:4000px;height:4000px;background:red'>cover M</div>\"] --> N[Node N]\n",
    ];
    const oversized = `flowchart TD\n${Array.from({ length: 4000 }, (_, i) => `  n${i}[node number ${i}] --> n${i + 1}`).join("\n")}\n`;
    const text = `# Hostile\n\n${hostile.map((d) => `\`\`\`mermaid\n${d}\`\`\`\n`).join("\nText.\n\n")}\n\`\`\`mermaid\n${oversized}\`\`\`\n`;
    const file = put(path.join(folderFor(a, "hostile"), "hostile.md"), text);

    await a.browser.execute(() => {
      const w = window as unknown as Record<string, unknown>;
      w.__sentinel = "untouched";
      w.sentinelHit = () => {
        w.__sentinel = "hit";
      };
    });
    const openedBefore = await a.call<string[]>("test.opened");
    await openFromTopBar(a, file);

    const blocks = await waitForBlocks(a, "every hostile diagram drawn", (all) =>
      all.length === 5 && all.slice(0, 4).every((b) => b.kind === "drawn") && all[4]!.kind === "error",
    60_000);
    // The oversized one is shown as its source.
    expect(blocks[4]!.text).toBe(oversized);

    const markup = await a.browser.execute(() =>
      [...document.querySelectorAll("article.markdown-body .mermaid")].map((d) => d.innerHTML).join("\n"),
    );
    expect(markup).not.toContain("example.com");
    expect(markup).not.toMatch(/javascript:|onerror|onclick|<script/i);

    // Click every node, label and link of every drawing.
    const targets = await a.browser.$$("article.markdown-body .mermaid :is(.node, a, .label, foreignObject div)");
    expect(targets.length).toBeGreaterThan(4);
    for (const target of targets) {
      await a.browser.execute((element: HTMLElement) => {
        element.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, view: window }));
      }, target as unknown as HTMLElement);
    }
    // And the labels that carry click directives and links, with the pointer, as a person would.
    // (The driver refuses to click inside an SVG's foreign objects; the X server does not.)
    const frame = a.window();
    for (const label of ["Click A", "Click B", "Click P", "link Y"]) {
      const centre = await a.browser.execute((wanted: string) => {
        const element = [...document.querySelectorAll<HTMLElement>(".mermaid .nodeLabel")].find((e) => e.textContent?.trim() === wanted);
        if (!element) return null;
        element.scrollIntoView({ block: "center" });
        const box = element.getBoundingClientRect();
        return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
      }, label);
      expect(centre, label).not.toBeNull();
      await sleep(200);
      xdotool("mousemove", String(frame.x + centre![0]!), String(frame.y + centre![1]!));
      xdotool("click", "1");
      await sleep(200);
    }
    await sleep(1000);

    expect(await a.browser.execute(() => (window as unknown as { __sentinel: unknown }).__sentinel)).toBe("untouched");
    expect(await a.call<string[]>("test.opened")).toEqual(openedBefore);
    expect(await a.browser.execute(() => location.href)).toBe(entryUrl);
    expect(
      await a.browser.execute(() =>
        performance.getEntriesByType("resource").map((entry) => entry.name).filter((name) => name.includes("example.com")),
      ),
    ).toEqual([]);

    // The label that asked for the whole window covers none of it outside its own block.
    const escaped = await a.browser.execute(() => {
      const points = [
        [5, 5],
        [window.innerWidth - 5, 5],
        [5, window.innerHeight - 5],
        [window.innerWidth / 2, 40],
      ];
      return points.map(([x, y]) => document.elementFromPoint(x!, y!)?.closest(".mermaid") !== null && document.elementFromPoint(x!, y!) !== null);
    });
    expect(escaped).toEqual([false, false, false, false]);
    await a.screenshot("diagrams-hostile");

    // The page still takes typing.
    await focusEditorEnd(a);
    await typeText(a, "ok");
    await waitFor("the typed text", async () => (await editorText(a))?.endsWith("ok"));
  }, 180_000);
});

describe("images pasted into the source editor", () => {
  test("land in assets/, show in the preview, and a second within the same second keeps the first", async () => {
    const a = app();
    const folder = folderFor(a, "paste");
    const file = put(path.join(folder, "day.md"), "# Day\n\n");
    await openFromTopBar(a, file);
    await focusEditorEnd(a);

    const red = execFileSync("convert", ["-size", "60x40", "xc:#dc2626", "png:-"]).toString("base64");
    const blue = execFileSync("convert", ["-size", "60x40", "xc:#2563eb", "png:-"]).toString("base64");
    const dispatched = await a.browser.execute(
      (images: string[]) =>
        images.map((base64) => {
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          const data = new DataTransfer();
          data.items.add(new File([bytes], "shot.png", { type: "image/png" }));
          const event = new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true });
          document.querySelector(".cm-content")!.dispatchEvent(event);
          return event.defaultPrevented;
        }),
      [red, blue],
    );
    expect(dispatched).toEqual([true, true]);

    const text = await waitFor("two image references", async () => {
      const now = await editorText(a);
      return (now?.match(/!\[\]\(assets\/image-\d{8}-\d{6}(-\d+)?\.png\)/g)?.length ?? 0) === 2 ? now : undefined;
    });
    const references = [...text!.matchAll(/!\[\]\((assets\/[^)]+)\)/g)].map((m) => m[1]!);
    expect(new Set(references).size).toBe(2);
    const assets = path.join(folder, "assets");
    expect(readdirSync(assets).sort()).toEqual(references.map((r) => path.basename(r)).sort());
    // Each file holds the image pasted for its reference: the second did not replace the first.
    const contents = new Set(references.map((r) => readFileSync(path.join(folder, r)).toString("base64")));
    expect(contents).toEqual(new Set([red, blue]));
    expect(references.every((r) => existsSync(path.join(folder, r)))).toBe(true);

    const loaded = await waitFor("both images in the preview", async () => {
      const sizes = await a.browser.execute(() =>
        [...document.querySelectorAll<HTMLImageElement>("article.markdown-body img")].map((img) => img.naturalWidth),
      );
      return sizes.length === 2 && sizes.every((w) => w === 60) ? sizes : undefined;
    }, 15_000);
    expect(loaded).toEqual([60, 60]);
    await a.screenshot("paste-images");
  });
});
