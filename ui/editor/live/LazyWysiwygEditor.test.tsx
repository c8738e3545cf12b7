import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../components/testRender";
import { FakeCrepe, resetFakeCrepes } from "./fakeCrepe";
import { LazyWysiwygEditor } from "./LazyWysiwygEditor";
import loadingStyles from "./LazyWysiwygEditor.module.css";
import editorStyles from "./WysiwygEditor.module.css";

vi.mock("@milkdown/crepe", async () => (await import("./fakeCrepe")).fakeCrepeModule);
vi.mock("@milkdown/crepe/feature/code-mirror", async () => (await import("./fakeCrepe")).fakeCodeMirrorModule);

afterEach(() => {
  cleanup();
  resetFakeCrepes();
});

// The loaded module stays loaded for the rest of the file, so the whole first use is one test.
describe("the first use of the live editor", () => {
  it("shows … until the editor has been fetched, then the editor with the document's text", async () => {
    const onChange = vi.fn();
    const { container } = render(
      <LazyWysiwygEditor docId="a" value={"# Fetched\n"} documentPath={null} onChange={onChange} notifyError={vi.fn()} />,
    );

    const loading = container.firstElementChild as HTMLElement;
    expect(loading.textContent).toBe("…");
    expect(loading.className).toBe(loadingStyles.loading);
    expect(FakeCrepe.made).toHaveLength(0);

    await act(() => import("./WysiwygEditor"));
    await vi.waitFor(() => expect(container.querySelector(`.${editorStyles.wysiwyg}`)).not.toBeNull());

    expect(container.textContent).not.toContain("…");
    expect(FakeCrepe.made.map((crepe) => crepe.config.defaultValue)).toEqual(["# Fetched\n"]);
    await act(() => FakeCrepe.made[0]!.finishBuilding());
    act(() => FakeCrepe.made[0]!.edit("# Fetched, edited\n"));
    expect(onChange).toHaveBeenCalledExactlyOnceWith("# Fetched, edited\n");
  });
});
