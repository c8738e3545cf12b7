import { execSync } from "node:child_process";
import path from "node:path";
import { it } from "vitest";
import { launchApp, sleep } from "./harness";
import { folderFor, openFromTopBar, put, waitFor } from "./page";
it("probe", { timeout: 600_000 }, async () => {
  const a = await launchApp({ name: "probe" });
  try {
    const size = Number(process.env.PROBE_BYTES ?? 5_000_000);
    const text = execSync(`node /tmp/gen.mjs ${size}`, { maxBuffer: 1e9 }).toString();
    const file = put(path.join(folderFor(a, "big"), "big.md"), text);
    const t0 = Date.now();
    await openFromTopBar(a, file, 120_000);
    console.log("tab open", Date.now() - t0);
    await waitFor("first block", async () => a.browser.execute(() => (document.querySelector("article")?.textContent?.length ?? 0) > 0), 120_000);
    console.log("first block", Date.now() - t0);
    for (let i = 0; i < 8; i++) {
      await sleep(5000);
      console.log("after", Date.now() - t0, "elements", await a.browser.execute(() => document.querySelectorAll("*").length), "height", await a.browser.execute(() => document.querySelector("article")?.scrollHeight));
    }
    const pss = () => {
      try { return execSync(`for p in $(pgrep -f tindra-markdown-test; pgrep -f WebKitWebProcess; pgrep -f WebKitNetworkProcess); do awk '/^Pss:/{s+=$2} END{print s}' /proc/$p/smaps_rollup 2>/dev/null; done | awk '{s+=$1} END{print s/1024 " MB"}'`).toString().trim(); } catch { return "?"; }
    };
    console.log("pss", pss());
    // key echo: time from keydown to the next animation frame, for 15 keys
    await a.browser.execute(() => {
      const w = window as unknown as { echo: number[] };
      w.echo = [];
      document.addEventListener("keydown", (e) => {
        const start = e.timeStamp;
        requestAnimationFrame(() => setTimeout(() => w.echo.push(performance.now() - start), 0));
      }, true);
      const line = document.querySelectorAll(".cm-line")[2] as HTMLElement;
      line.click();
    });
    await sleep(500);
    for (const c of "abcdefghijklmno") { await a.browser.keys([c]); await sleep(150); }
    await sleep(1000);
    console.log("echo", JSON.stringify(await a.browser.execute(() => (window as unknown as { echo: number[] }).echo.map(Math.round))));
    const t1 = Date.now();
    await waitFor("typed in preview", async () => a.browser.execute(() => document.querySelector("article")?.textContent?.includes("o") && /abcdefghijklmno/.test(document.querySelector("article")?.textContent ?? "")), 120_000);
    console.log("preview after typing", Date.now() - t1);
    console.log("pss", pss());
    await a.screenshot("probe-big");
  } finally {
    await a.close?.();
  }
});
