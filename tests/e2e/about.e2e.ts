// The about dialog and a real update: the test build is pointed at a manifest server of this
// test on 127.0.0.1, signs its release with a key made here, and installs it over a copy of the
// application, which then starts again as the new executable.

import { execFileSync } from "node:child_process";
import { createHash, generateKeyPairSync, randomBytes, sign, type KeyObject } from "node:crypto";
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { type App, appBinary, launchApp, xdotool } from "./harness";
import { clickButton, waitFor } from "./page";

const DIALOG = '[role="dialog"]';
const SECTION = `${DIALOG} [data-update-state]`;
const NEW_PROGRAM = '#!/bin/sh\necho "1.0.1" > "$(dirname "$0")/started-version.txt"\n';

/** A minisign key made for this test run; the secret stays in memory. */
class ReleaseKey {
  private readonly id = randomBytes(8);
  private readonly pair = generateKeyPairSync("ed25519");

  publicKeyText(): string {
    const raw = Buffer.from(this.pair.publicKey.export({ format: "jwk" }).x!, "base64url");
    const line = Buffer.concat([Buffer.from("Ed"), this.id, raw]).toString("base64");
    const id = Buffer.from(this.id).reverse().toString("hex").toUpperCase();
    return Buffer.from(`untrusted comment: minisign public key ${id}\n${line}\n`).toString("base64");
  }

  /** The Base64 of the prehashed signature file of `data`, as the manifest carries it. */
  signatureText(data: Buffer): string {
    const key: KeyObject = this.pair.privateKey;
    const signature = sign(null, createHash("blake2b512").update(data).digest(), key);
    const comment = "timestamp:1765000000\tfile:tindra-markdown.tar.gz";
    const global = sign(null, Buffer.concat([signature, Buffer.from(comment)]), key);
    const line = Buffer.concat([Buffer.from("ED"), this.id, signature]).toString("base64");
    const file = `untrusted comment: signature from a test key\n${line}\ntrusted comment: ${comment}\n${global.toString("base64")}\n`;
    return Buffer.from(file).toString("base64");
  }
}

/** The release archive: the new program plus incompressible padding, so the download takes blocks. */
function releaseArchive(folder: string): Buffer {
  const content = path.join(folder, "release");
  mkdirSync(content);
  writeFileSync(path.join(content, "tindra-markdown-test"), NEW_PROGRAM, { mode: 0o755 });
  writeFileSync(path.join(content, "padding.bin"), randomBytes(1_200_000), { mode: 0o644 });
  const archive = path.join(folder, "release.tar.gz");
  execFileSync("tar", ["-czf", archive, "--format=ustar", "-C", content, "tindra-markdown-test", "padding.bin"]);
  return readFileSync(archive);
}

/** Serves latest.json and the archive; the archive goes out slowly, in small blocks with its length. */
async function serveRelease(manifest: () => unknown, archive: Buffer): Promise<{ server: Server; base: string }> {
  const server = createServer((request, response) => {
    if (request.url === "/latest.json") {
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify(manifest()));
      return;
    }
    if (request.url === "/tindra-markdown.tar.gz") {
      response.writeHead(200, { "Content-Type": "application/gzip", "Content-Length": archive.length });
      let sent = 0;
      const next = () => {
        if (sent >= archive.length) return void response.end();
        response.write(archive.subarray(sent, sent + 48_000));
        sent += 48_000;
        setTimeout(next, 60);
      };
      next();
      return;
    }
    response.writeHead(404).end();
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = (server.address() as { port: number }).port;
  return { server, base: `http://127.0.0.1:${port}` };
}

const sectionText = (a: App) => a.browser.$(SECTION).getText();

async function openAbout(a: App): Promise<void> {
  await a.browser.$('button[title="About Tindra Markdown"]').click();
  await waitFor("the version", async () => (await a.browser.$(`${DIALOG} [data-testid=about-version]`).getText()) === "1.0.0", 10_000);
}

describe("about and updates", () => {
  const scratch = mkdtempSync(path.join(tmpdir(), "tindra-e2e-update-"));
  const key = new ReleaseKey();
  const archive = releaseArchive(scratch);
  let signature = key.signatureText(archive);
  let release: { server: Server; base: string };

  // A copy of the test build in a folder of its own: the update replaces it.
  const installCopy = (name: string) => {
    const folder = path.join(scratch, name);
    mkdirSync(folder);
    const program = path.join(folder, "tindra-markdown-test");
    copyFileSync(appBinary, program);
    chmodSync(program, 0o755);
    return program;
  };

  const launchPointedAtRelease = async (name: string, program: string) => {
    const a = await launchApp({ name, binary: program });
    await a.call("test.set_update_source", { endpoint: `${release.base}/latest.json`, publicKey: key.publicKeyText() });
    return a;
  };

  beforeAll(async () => {
    release = await serveRelease(
      () => ({
        version: "1.0.1",
        notes: "Faster preview and a new outline.",
        pub_date: "2026-12-01T10:00:00Z",
        platforms: { "linux-x86_64": { url: `${release.base}/tindra-markdown.tar.gz`, signature } },
      }),
      archive,
    );
  });

  afterAll(async () => {
    await new Promise((resolve) => release?.server.close(resolve));
    rmSync(scratch, { recursive: true, force: true });
  });

  it("finds 1.0.1, downloads it with progress, installs it and starts the new executable", async () => {
    const program = installCopy("installed");
    const a = await launchPointedAtRelease("update", program);
    try {
      // An unsaved document makes the window's normal closing ask first, which holds the window
      // open on the installing line until the test answers.
      await clickButton(a, "header", "New File");
      await openAbout(a);
      await a.screenshot("about-idle");
      await clickButton(a, DIALOG, "Check for Updates");
      await waitFor("the offer", async () => (await sectionText(a)).includes("Version 1.0.1 is available."), 15_000);
      expect(await sectionText(a)).toContain("Faster preview and a new outline.");
      await a.screenshot("about-available");

      // Every text the section shows while it installs, in order.
      await a.browser.execute((selector: string) => {
        const seen: string[] = [];
        (window as unknown as { __seen: string[] }).__seen = seen;
        const section = document.querySelector(selector)!;
        new MutationObserver(() => {
          const now = section.textContent ?? "";
          if (seen[seen.length - 1] !== now) seen.push(now);
        }).observe(section, { subtree: true, childList: true, characterData: true });
      }, SECTION);
      await clickButton(a, DIALOG, "Download & Install");
      await waitFor("a download percent", async () => /Downloading… [1-9]\d?%/.test(await sectionText(a)), 15_000);
      await a.screenshot("about-downloading");
      await waitFor("the installing line", async () => (await sectionText(a)) === "Installing — the app will restart.", 30_000);
      const seen = await a.browser.execute(() => (window as unknown as { __seen: string[] }).__seen);
      const percents = seen.filter((t) => t.startsWith("Downloading")).map((t) => Number(/(\d+)%/.exec(t)![1]));
      expect(percents[0]).toBe(0);
      expect(percents[percents.length - 1]).toBe(100);
      expect(percents.some((p) => p > 0 && p < 100)).toBe(true);
      expect(percents).toEqual([...percents].sort((x, y) => x - y));
      expect(seen[seen.length - 1]).toBe("Installing — the app will restart.");

      // The executable was replaced in place and kept its mode before anything restarted.
      expect(readFileSync(program, "utf8")).toBe(NEW_PROGRAM);
      expect(statSync(program).mode & 0o777).toBe(0o755);
      const question = await waitFor("the question before closing", async () => {
        try {
          return xdotool("search", "--onlyvisible", "--name", "^Save changes\\?$").split("\n")[0] || null;
        } catch {
          return null;
        }
      }, 10_000);
      await a.screenshot("about-installing");
      xdotool("windowfocus", "--sync", question);
      xdotool("key", "--clearmodifiers", "alt+d");

      // The window closed, and the process started again as the new executable on the same path.
      const started = path.join(path.dirname(program), "started-version.txt");
      await waitFor("the new executable to run", async () => existsSync(started), 20_000);
      expect(readFileSync(started, "utf8").trim()).toBe("1.0.1");
    } finally {
      await a.close();
    }
  });

  it("a wrong signature ends in the error line and leaves the executable as it was", async () => {
    const program = installCopy("untouched");
    const before = readFileSync(program);
    signature = new ReleaseKey().signatureText(archive);
    const a = await launchPointedAtRelease("badsig", program);
    try {
      await openAbout(a);
      await clickButton(a, DIALOG, "Check for Updates");
      await waitFor("the offer", async () => (await sectionText(a)).includes("Version 1.0.1 is available."), 15_000);
      await clickButton(a, DIALOG, "Download & Install");
      await waitFor("the error line", async () => (await sectionText(a)) === "Could not check for updates.", 30_000);
      await a.screenshot("about-error");
      expect(readFileSync(program).equals(before)).toBe(true);
      expect(statSync(program).mode & 0o777).toBe(0o755);
      expect(execFileSync("ls", ["-A", path.dirname(program)], { encoding: "utf8" }).trim()).toBe("tindra-markdown-test");
    } finally {
      await a.close();
    }
  });

  it("a manifest that is not newer says the version is the latest", async () => {
    const a = await launchApp({ name: "uptodate" });
    try {
      const server = await serveRelease(() => ({ version: "1.0.0", notes: "", pub_date: "", platforms: {} }), archive);
      try {
        await a.call("test.set_update_source", { endpoint: `${server.base}/latest.json`, publicKey: key.publicKeyText() });
        await openAbout(a);
        await clickButton(a, DIALOG, "Check for Updates");
        await waitFor("the latest-version line", async () => (await sectionText(a)) === "You're on the latest version.", 15_000);
        await a.screenshot("about-up-to-date");
      } finally {
        await new Promise((resolve) => server.server.close(resolve));
      }
    } finally {
      await a.close();
    }
  });
});
