import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../components/testRender";
import { AboutDialog } from "./AboutDialog";

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')!;
const section = () => dialog().querySelector<HTMLElement>("[data-update-state]")!;
const buttonNamed = (label: string) =>
  Array.from(dialog().querySelectorAll<HTMLButtonElement>("button")).find((button) => button.textContent === label);

// Lets the pending promises and dynamic imports of the dialog settle.
async function settle() {
  for (let i = 0; i < 20; i += 1) {
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
  }
}

type Handler = (payload: unknown) => void;

// A host bridge that answers the dialog's calls from a table and records what it was asked.
function installHost(answers: Record<string, (emit: (event: string, payload: unknown) => void) => Promise<unknown>>) {
  const listeners = new Map<string, Set<Handler>>();
  const emit = (event: string, payload: unknown) => listeners.get(event)?.forEach((handler) => handler(payload));
  const invoke = vi.fn(async (command: string) => {
    const answer = answers[command];
    if (!answer) throw new Error(`refused: ${command}`);
    return answer(emit);
  });
  window.__TINDRA__ = {
    invoke,
    listen: (event, handler) => {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return () => listeners.get(event)!.delete(handler);
    },
    convertFileSrc: (path) => path,
  };
  return invoke;
}

afterEach(() => {
  cleanup();
  delete window.__TINDRA__;
});

describe("about dialog", () => {
  it("outside the host reads version dev and cannot check", async () => {
    render(<AboutDialog open onClose={vi.fn()} />);
    expect(dialog().querySelector("h2")!.textContent).toBe("About Tindra Markdown");
    await settle();
    expect(dialog().querySelector("[data-testid=about-version]")!.textContent).toBe("dev");
    expect(buttonNamed("Check for Updates")!.disabled).toBe(true);
    expect(dialog().textContent).toContain("A fast, native Markdown viewer and live editor.");
    expect(dialog().textContent).toContain("github.com/tindra-markdown/tindra-markdown");
  });

  it("reads the host's version, or unknown when the host cannot tell", async () => {
    installHost({ "app.version": async () => "1.0.0" });
    const view = render(<AboutDialog open onClose={vi.fn()} />);
    expect(dialog().querySelector("[data-testid=about-version]")!.textContent).toBe("…");
    await settle();
    expect(dialog().querySelector("[data-testid=about-version]")!.textContent).toBe("1.0.0");
    view.unmount();
    installHost({});
    render(<AboutDialog open onClose={vi.fn()} />);
    await settle();
    expect(dialog().querySelector("[data-testid=about-version]")!.textContent).toBe("unknown");
  });

  it("checks, offers the release with its notes, downloads with progress and restarts", async () => {
    const invoke = installHost({
      "app.version": async () => "1.0.0",
      "update.check": async () => ({ version: "1.0.1", body: "Faster preview." }),
      "update.download_and_install": async (emit) => {
        emit("update-progress", { event: "Started", contentLength: 1000 });
        emit("update-progress", { event: "Progress", chunkLength: 333 });
        emit("update-progress", { event: "Finished" });
        return null;
      },
      "process.restart": async () => null,
    });
    render(<AboutDialog open onClose={vi.fn()} />);
    await settle();
    act(() => buttonNamed("Check for Updates")!.click());
    expect(section().textContent).toBe("Checking for updates…");
    await settle();
    expect(section().textContent).toContain("Version 1.0.1 is available.");
    expect(section().textContent).toContain("Faster preview.");
    act(() => buttonNamed("Download & Install")!.click());
    expect(section().textContent).toBe("Downloading… 0%");
    await settle();
    expect(section().textContent).toBe("Installing — the app will restart.");
    expect(invoke.mock.calls.map(([command]) => command)).toEqual([
      "app.version",
      "update.check",
      "update.download_and_install",
      "process.restart",
    ]);
  });

  it("shows the latest-version line, and the single error text after a failure until reopened", async () => {
    installHost({ "app.version": async () => "1.0.0", "update.check": async () => null });
    const onClose = vi.fn();
    const view = render(<AboutDialog open onClose={onClose} />);
    await settle();
    act(() => buttonNamed("Check for Updates")!.click());
    await settle();
    expect(section().textContent).toBe("You're on the latest version.");

    installHost({ "app.version": async () => "1.0.0", "update.check": async () => Promise.reject(new Error("404")) });
    view.rerender(<AboutDialog open={false} onClose={onClose} />);
    view.rerender(<AboutDialog open onClose={onClose} />);
    await settle();
    act(() => buttonNamed("Check for Updates")!.click());
    await settle();
    expect(section().textContent).toBe("Could not check for updates.");
    expect(buttonNamed("Check for Updates")).toBeUndefined();

    view.rerender(<AboutDialog open={false} onClose={onClose} />);
    view.rerender(<AboutDialog open onClose={onClose} />);
    expect(buttonNamed("Check for Updates")).toBeDefined();
    act(() => buttonNamed("Close")!.click());
    expect(onClose).toHaveBeenCalled();
  });

  it("opens the repository through the opener inside the host", async () => {
    const invoke = installHost({ "app.version": async () => "1.0.0", "opener.open_url": async () => null });
    render(<AboutDialog open onClose={vi.fn()} />);
    await settle();
    act(() => buttonNamed("github.com/tindra-markdown/tindra-markdown")!.click());
    await settle();
    expect(invoke).toHaveBeenCalledWith("opener.open_url", { url: "https://github.com/tindra-markdown/tindra-markdown" });
  });
});
