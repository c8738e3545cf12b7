// WebDriver spoken directly, for the benchmarks that drive the test build of the application.

import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import { createServer } from "node:net";
import path from "node:path";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A TCP port that was free a moment ago. */
export const freePort = () =>
  new Promise((resolve) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

/** One WebDriver request; resolves with its value, rejects with the driver's answer. */
export async function wd(port, method, url, body, timeoutMs = 60_000) {
  const response = await fetch(`http://127.0.0.1:${port}${url}`, {
    method,
    headers: { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`${method} ${url}: ${JSON.stringify(json.value)}`);
  return json.value;
}

/**
 * Starts WebKitWebDriver and the application `app` with HOME and the XDG folders inside `root`,
 * and waits until its interface is ready. Resolves with script helpers (`sync`, `async`, `until`)
 * and `end`, which ends the session and the driver.
 */
export async function startApplication(app, root) {
  const env = { ...process.env, NO_AT_BRIDGE: "1" };
  for (const [name, dir] of [["HOME", "home"], ["XDG_DATA_HOME", "data"], ["XDG_CONFIG_HOME", "config"], ["XDG_CACHE_HOME", "cache"]]) {
    env[name] = path.join(root, dir);
    mkdirSync(env[name], { recursive: true });
  }
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
  let session;
  const end = async () => {
    if (session) await wd(port, "DELETE", `/session/${session}`).catch(() => {});
    driver.kill("SIGTERM");
  };
  try {
    for (let i = 0; ; i++) {
      try {
        await wd(port, "GET", "/status");
        break;
      } catch (error) {
        if (i > 150) throw error;
        await sleep(100);
      }
    }
    ({ sessionId: session } = await wd(port, "POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: app, args: [] } } },
    }));
    await wd(port, "POST", `/session/${session}/timeouts`, { script: 300_000 });
    const sync = (script, ...args) => wd(port, "POST", `/session/${session}/execute/sync`, { script, args });
    const async = (script, ...args) => wd(port, "POST", `/session/${session}/execute/async`, { script, args }, 310_000);
    const until = async (what, script, ...args) => {
      for (let i = 0; !(await sync(script, ...args)); i++) {
        if (i > 1200) throw new Error(`timed out waiting for ${what}`);
        await sleep(100);
      }
    };
    await until("the interface", "return document.documentElement.dataset.ready === 'true'");
    return { sync, async, until, end };
  } catch (error) {
    await end();
    throw error;
  }
}
