import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, render } from "../../components/testRender";
import { useDocumentStore } from "../../stores/documentStore";
import { installFakeHost, removeFakeHost, type FakeHost } from "../../test/fakeHost";
import { BatchExportDialog } from "./BatchExportDialog";
import { useBatchExportStore } from "./batchStore";

let host: FakeHost;
const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const buttons = () => Array.from(dialog()!.querySelectorAll<HTMLButtonElement>("footer button, button"));
const exportButton = () => buttons().find((button) => button.textContent?.startsWith("Export"))!;
const segment = (group: string, label: string) =>
  dialog()!.querySelector<HTMLButtonElement>(`[role="radiogroup"][aria-label="${group}"] [role="radio"][title="${label}"]`)!;
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

beforeEach(() => {
  host = installFakeHost();
  useDocumentStore.setState({ documents: [], activeId: null });
  useBatchExportStore.setState({ scope: "tabs", format: "html", progress: null, result: null });
});
afterEach(() => {
  cleanup();
  removeFakeHost();
});

describe("the batch export dialog", () => {
  it("has the two labelled rows with their segments and keeps the choices", () => {
    render(<BatchExportDialog open onClose={vi.fn()} notifyError={vi.fn()} />);
    expect(dialog()!.getAttribute("aria-label") ?? dialog()!.textContent).toContain("Batch Export");
    for (const [group, labels] of [
      ["What to export", ["All open tabs", "Current folder"]],
      ["Format", ["HTML", "Word (.docx)"]],
    ] as const)
      for (const label of labels) expect(segment(group, label)).not.toBeNull();
    act(() => fire(segment("Format", "Word (.docx)"), new MouseEvent("click", { bubbles: true })));
    act(() => fire(segment("What to export", "Current folder"), new MouseEvent("click", { bubbles: true })));
    expect(useBatchExportStore.getState()).toMatchObject({ scope: "folder", format: "docx" });
    expect(segment("Format", "Word (.docx)").getAttribute("aria-checked")).toBe("true");
  });

  it("shows how far a run is on its disabled button, and the result after it, also when reopened", async () => {
    useDocumentStore.getState().openDocument("/w/a.md", "a.md", "# A");
    useDocumentStore.getState().openDocument("/w/b.md", "b.md", "# B");
    host.respond("dialog.open", () => "/out");
    let release!: () => void;
    const blocked = new Promise<void>((resolve) => (release = resolve));
    host.respond("fs.write_file", async (args) => {
      if (String(args.path).endsWith("b.html")) await blocked;
      return null;
    });
    const view = render(<BatchExportDialog open onClose={vi.fn()} notifyError={vi.fn()} />);
    act(() => fire(exportButton(), new MouseEvent("click", { bubbles: true })));
    await vi.waitFor(async () => {
      await settle();
      expect(exportButton().textContent).toBe("Exporting… 1 / 2");
    });
    expect(exportButton().disabled).toBe(true);

    // Closed while busy: the run goes on.
    view.rerender(<BatchExportDialog open={false} onClose={vi.fn()} notifyError={vi.fn()} />);
    release();
    await vi.waitFor(() => expect(useBatchExportStore.getState().progress).toBeNull());
    view.rerender(<BatchExportDialog open onClose={vi.fn()} notifyError={vi.fn()} />);
    expect(dialog()!.querySelector('[role="status"]')?.textContent).toBe("Exported 2 files.");
    expect(exportButton().textContent).toBe("Export");
    expect(exportButton().disabled).toBe(false);
  });
});
