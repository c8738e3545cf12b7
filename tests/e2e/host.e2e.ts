// The native host as the interface sees it: the window, the served page and its policy, the
// workspace commands on real files, the permission gate, watches, dialogs and outbound links.

import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, test } from "vitest";
import { type App, entryUrl, screenshotDir, sleep, useApp } from "./harness";

const app = useApp("host");

/** A folder of its own for each test, inside the app's temporary folder. */
function scratch(name: string): string {
  const folder = path.join(realpathSync(app().work), name);
  mkdirSync(folder, { recursive: true });
  return folder;
}

function put(file: string, content: string | Buffer): void {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, content);
}

async function waitFor<T>(what: string, probe: () => Promise<T | undefined>, timeoutMs = 5_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

describe("window", () => {
  test("opens centred at 1280×820 with the product name as its title", async () => {
    expect(await app().call("window.inner_size")).toEqual({ width: 1280, height: 820 });
    expect(await app().call("window.title")).toBe("Tindra Markdown");
    expect(await app().browser.execute(() => [window.innerWidth, window.innerHeight])).toEqual([1280, 820]);

    // What the X server holds, independent of what the host reports about itself.
    const x11 = app().window();
    expect(x11.title).toBe("Tindra Markdown");
    expect([x11.width, x11.height]).toEqual([1280, 820]);
    expect([x11.x, x11.y]).toEqual([(1600 - 1280) / 2, (1000 - 820) / 2]);
  });

  test("shows the interface from the app scheme", async () => {
    expect(await app().browser.getUrl()).toBe(entryUrl);
    expect(await app().browser.execute(() => document.getElementById("root")?.childElementCount ?? 0)).toBeGreaterThan(0);

    const file = await app().screenshot("host-window");
    // The PNG is the whole view: its header holds width and height at bytes 16..23.
    const png = readFileSync(file);
    expect(png.readUInt32BE(16)).toBe(1280);
    expect(png.readUInt32BE(20)).toBe(820);
    // The whole screen too, to see the window's place on it.
    const screen = path.join(screenshotDir, "host-screen.png");
    const captured = spawnSync("import", ["-window", "root", screen], { encoding: "utf8" });
    expect(captured.status, captured.stderr).toBe(0);
  });
});

describe("content security policy", () => {
  const expectedPolicy: Record<string, string[]> = {
    "default-src": ["'self'"],
    "style-src": ["'self'", "'unsafe-inline'"],
    "font-src": ["'self'", "data:"],
    "script-src": ["'self'"],
    "connect-src": ["'self'"],
  };

  test("an inline script added by the page does not run and is reported as a violation", async () => {
    const outcome = await app().browser.executeAsync((done: (result: unknown) => void) => {
      const w = window as unknown as { __inlineRan?: boolean };
      const violations: string[] = [];
      document.addEventListener("securitypolicyviolation", (event) => violations.push(event.effectiveDirective));
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true;";
      document.head.appendChild(script);
      let evalRefused = false;
      try {
        // eslint-disable-next-line no-eval
        (0, eval)("1 + 1");
      } catch (error) {
        evalRefused = error instanceof EvalError;
      }
      // Violation reports are queued as a task: give them a turn of the event loop.
      setTimeout(() => done({ ran: w.__inlineRan === true, evalRefused, violations }), 200);
    });
    expect(outcome).toMatchObject({ ran: false, evalRefused: true });
    expect((outcome as { violations: string[] }).violations).toContain("script-src-elem");
  });

  test.each(["/", "/no/such/page", "/index.html"])(
    "fetch(%s) answers the entry document with the policy header",
    async (requestPath) => {
      const answer = (await app().browser.executeAsync((url: string, done: (result: unknown) => void) => {
        fetch(url).then(
          async (response) =>
            done({
              status: response.status,
              type: response.headers.get("content-type"),
              policy: response.headers.get("content-security-policy"),
              body: await response.text(),
            }),
          (error) => done({ error: String(error) }),
        );
      }, requestPath)) as { status: number; type: string; policy: string | null; body: string };

      expect(answer.status).toBe(200);
      expect(answer.type).toMatch(/^text\/html/);
      expect(answer.body).toContain('id="root"');
      expect(answer.policy).not.toBeNull();
      const directives = Object.fromEntries(
        answer.policy!
          .split(";")
          .map((part) => part.trim().split(/\s+/))
          .filter((words) => words[0])
          .map(([name, ...sources]) => [name, sources]),
      );
      expect(directives).toMatchObject(expectedPolicy);
      expect(directives["img-src"]).toEqual(expect.arrayContaining(["'self'", "tindra-file:", "data:", "https:"]));
    },
  );

  test("a request to another origin is refused", async () => {
    const result = await app().browser.executeAsync((done: (result: unknown) => void) => {
      fetch("https://example.com/").then(
        () => done("answered"),
        (error) => done(error instanceof TypeError ? "refused" : String(error)),
      );
    });
    expect(result).toBe("refused");
  });
});

interface TreeNode {
  path: string;
  name: string;
  isDir: boolean;
  children: TreeNode[];
}

describe("workspace commands on real files", () => {
  test("read_dir_tree lists documents, folders first, leaving out tool folders and dot entries", async () => {
    const root = scratch("tree");
    put(path.join(root, "notes", "deep", "c.txt"), "c");
    put(path.join(root, "notes", "b.markdown"), "b");
    put(path.join(root, "notes", "A.md"), "a");
    put(path.join(root, "z.md"), "z");
    put(path.join(root, "Index.mdx"), "i");
    put(path.join(root, "picture.png"), "not a document");
    put(path.join(root, ".hidden.md"), "hidden");
    put(path.join(root, ".config", "settings.md"), "hidden folder");
    put(path.join(root, "node_modules", "pkg", "readme.md"), "tool folder");
    put(path.join(root, "only-images", "x.png"), "no documents inside");

    const tree = await app().call<TreeNode>("read_dir_tree", { path: root });

    const shape = (node: TreeNode): unknown =>
      node.isDir ? { [node.name]: node.children.map(shape) } : node.name;
    expect(tree.path).toBe(root);
    expect(tree.isDir).toBe(true);
    expect(tree.children.map(shape)).toEqual([
      { notes: [{ deep: ["c.txt"] }, "A.md", "b.markdown"] },
      "Index.mdx",
      "z.md",
    ]);
    const paths: string[] = [];
    const collect = (node: TreeNode) => {
      paths.push(node.path);
      node.children.forEach(collect);
    };
    tree.children.forEach(collect);
    expect(paths).toContain(path.join(root, "notes", "deep", "c.txt"));
    for (const p of paths) expect(existsSync(p), p).toBe(true);
  });

  test.each([
    ["accents, symbols, emoji and a tab", "# Überschrift ✓\r\n\nemoji 🌍 and tab\there\n"],
    ["a NUL character and line separators", "before\u0000after\u2028\u2029 \\u0000 \"quoted\"\n"],
    ["nothing", ""],
  ])("read_file returns the stored text exactly: %s", async (name, text) => {
    const file = path.join(scratch("read"), `${name.replace(/\W+/g, "-")}.md`);
    put(file, text);
    expect(await app().call("read_file", { path: file })).toBe(text);
  });

  test("read_file refuses a file that is not UTF-8", async () => {
    const file = path.join(scratch("latin1"), "latin1.md");
    put(file, Buffer.from("caf\xe9 cr\xe8me\n", "latin1"));
    expect(await app().invoke("read_file", { path: file })).toEqual({
      err: "Failed to read file: stream did not contain valid UTF-8",
    });
  });

  test("write_file creates missing folders and stores the bytes exactly", async () => {
    const file = path.join(scratch("write"), "new", "nested", "deeper", "doc.md");
    const content = "# Grüße 日本語 🌍\r\nsecond line\n\n\ttrailing  \n";
    expect(await app().invoke("write_file", { path: file, content })).toEqual({ ok: null });
    expect(readFileSync(file).equals(Buffer.from(content, "utf8"))).toBe(true);

    const replaced = "replaced\n";
    await app().call("write_file", { path: file, content: replaced });
    expect(readFileSync(file, "utf8")).toBe(replaced);
    expect(await app().call("read_file", { path: file })).toBe(replaced);
  });
});

describe("permission gate and arguments", () => {
  test("an operation outside the permission list fails, names the command and changes nothing", async () => {
    const file = path.join(scratch("refused"), "keep.md");
    put(file, "keep me");
    const cases: { command: string; args: Record<string, unknown> }[] = [
      { command: "fs.remove", args: { path: file } },
      { command: "fs.rename", args: { oldPath: file, newPath: `${file}.moved` } },
      { command: "shell.execute", args: { program: "rm", args: [file] } },
      { command: "", args: {} },
    ];
    for (const { command, args } of cases) {
      expect(await app().invoke(command, args), command).toEqual({ err: `Command ${command} is not allowed.` });
    }
    expect(readFileSync(file, "utf8")).toBe("keep me");
    expect(existsSync(`${file}.moved`)).toBe(false);
  });

  test("a missing or ill-typed argument names the argument and the command, and nothing runs", async () => {
    const folder = scratch("arguments");
    const target = path.join(folder, "never.md");
    const cases: { command: string; args: Record<string, unknown>; err: string }[] = [
      { command: "read_file", args: {}, err: "Command read_file is missing the argument path." },
      { command: "read_file", args: { path: 42 }, err: "Command read_file: the argument path must be a string." },
      // The page passes null for "not given", so null counts as missing rather than ill-typed.
      { command: "read_dir_tree", args: { path: null }, err: "Command read_dir_tree is missing the argument path." },
      { command: "read_dir_tree", args: { path: true }, err: "Command read_dir_tree: the argument path must be a string." },
      { command: "write_file", args: { path: target }, err: "Command write_file is missing the argument content." },
      {
        command: "write_file",
        args: { path: target, content: ["not", "text"] },
        err: "Command write_file: the argument content must be a string.",
      },
      { command: "fs.mkdir", args: { path: path.join(folder, "made"), recursive: "yes" }, err: "Command fs.mkdir: the argument recursive must be a boolean." },
      { command: "fs.unwatch", args: { id: "1" }, err: "Command fs.unwatch: the argument id must be an integer." },
      { command: "opener.open_url", args: {}, err: "Command opener.open_url is missing the argument url." },
    ];
    for (const { command, args, err } of cases) {
      expect(await app().invoke(command, args), `${command} ${JSON.stringify(args)}`).toEqual({ err });
    }
    expect(existsSync(target)).toBe(false);
    expect(existsSync(path.join(folder, "made"))).toBe(false);
  });
});

/** Installs a collector for one event in the page; the collected payloads live in window. */
async function collect(a: App, event: string, slot: string): Promise<void> {
  await a.browser.execute(
    (name: string, key: string) => {
      const w = window as unknown as Record<string, unknown> & {
        __TINDRA__: { listen(e: string, h: (p: unknown) => void): () => void };
      };
      const store: unknown[] = [];
      w[key] = store;
      w[`${key}Stop`] = w.__TINDRA__.listen(name, (payload) => store.push(payload));
    },
    event,
    slot,
  );
}

async function collected<T>(a: App, slot: string): Promise<T[]> {
  return (await a.browser.execute((key: string) => (window as unknown as Record<string, unknown>)[key], slot)) as T[];
}

describe("watching folders", () => {
  test("a file written by another process is reported, and nothing after unwatch", async () => {
    const folder = scratch("watched");
    await collect(app(), "fs-watch", "__watchEvents");
    const id = await app().call<number>("fs.watch", { paths: [folder], delayMs: 200, recursive: false });
    expect(typeof id).toBe("number");

    const written = path.join(folder, "from-outside.md");
    // A separate process, as an editor or a sync tool would be.
    const writer = spawnSync(process.execPath, ["-e", `require("fs").writeFileSync(${JSON.stringify(written)}, "hello")`]);
    expect(writer.status).toBe(0);

    type WatchEvent = { id: number; paths: string[] };
    const event = await waitFor("the watch event", async () =>
      (await collected<WatchEvent>(app(), "__watchEvents")).find(
        (e) => e.id === id && e.paths.includes(written),
      ),
    );
    expect(event.paths).toContain(written);

    expect(await app().invoke("fs.unwatch", { id })).toEqual({ ok: null });
    const before = (await collected<WatchEvent>(app(), "__watchEvents")).length;
    put(path.join(folder, "after-unwatch.md"), "late");
    writeFileSync(written, "changed again");
    // Several times the debounce delay: a live watch would have reported by now.
    await sleep(1_500);
    const after = await collected<WatchEvent>(app(), "__watchEvents");
    expect(after.slice(before)).toEqual([]);
  });
});

describe("dialogs answered by the test", () => {
  test("the open and save dialogs return the queued answers and log each request with its filter", async () => {
    const chosen = path.join(scratch("dialogs"), "chosen.md");
    await app().call("test.queue_dialog_answers", { answers: [chosen, null] });
    const already = (await app().call<unknown[]>("test.dialog_requests")).length;

    const markdown = { name: "Markdown", extensions: ["md", "markdown", "mdx", "txt"] };
    const openArgs = { title: "Open a document", directory: false, multiple: false, filters: [markdown] };
    expect(await app().invoke("dialog.open", openArgs)).toEqual({ ok: chosen });

    const saveArgs = { title: "Save as", defaultPath: path.join(path.dirname(chosen), "draft.md"), filters: [{ name: "MD", extensions: ["md"] }] };
    expect(await app().invoke("dialog.save", saveArgs)).toEqual({ ok: null });

    const requests = (await app().call<unknown[]>("test.dialog_requests")).slice(already);
    expect(requests).toEqual([
      { ...openArgs, kind: "open" },
      { ...saveArgs, kind: "save" },
    ]);
  });

  test("window.alert becomes a native message box", async () => {
    await app().call("test.queue_dialog_answers", { answers: [null] });
    const already = (await app().call<unknown[]>("test.dialog_requests")).length;
    await app().browser.execute(() => window.alert("Saved ✓"));
    const requests = await waitFor("the message request", async () => {
      const all = (await app().call<unknown[]>("test.dialog_requests")).slice(already);
      return all.length > 0 ? all : undefined;
    });
    expect(requests).toEqual([{ message: "Saved ✓", kind: "message" }]);
  });
});

describe("links", () => {
  const cases = [
    { label: "target _blank to https", href: "https://example.com", target: "_blank", opened: "https://example.com/" },
    { label: "target _blank to mailto", href: "mailto:someone@example.com", target: "_blank", opened: "mailto:someone@example.com" },
    { label: "plain https link without a new context", href: "https://example.org/plain", target: "", opened: null },
    { label: "target _blank to the app itself", href: "/index.html#x", target: "_blank", opened: null },
  ];

  test.each(cases)("$label", async ({ href, target, opened }) => {
    const before = await app().call<string[]>("test.opened");
    const link = await app().browser.execute(
      (address: string, frame: string) => {
        const a = document.createElement("a");
        a.href = address;
        if (frame) a.target = frame;
        a.textContent = "outbound link";
        a.id = "e2e-link";
        a.setAttribute("style", "position:fixed;left:20px;top:20px;z-index:99999;font-size:24px;background:#ff0");
        document.getElementById("e2e-link")?.remove();
        document.body.appendChild(a);
        return a.id;
      },
      href,
      target,
    );
    await app().browser.$(`#${link}`).click();

    if (opened) {
      const now = await waitFor("the opener call", async () => {
        const list = await app().call<string[]>("test.opened");
        return list.length > before.length ? list : undefined;
      });
      expect(now.slice(before.length)).toEqual([opened]);
    } else {
      // Give a wrongly handled click time to reach the host before checking it did not.
      await sleep(500);
      expect(await app().call<string[]>("test.opened")).toEqual(before);
    }
    expect(await app().browser.getUrl()).toBe(entryUrl);
    expect(await app().browser.execute(() => location.origin + location.pathname)).toBe(entryUrl);
    await app().browser.execute(() => document.getElementById("e2e-link")?.remove());
  });
});
