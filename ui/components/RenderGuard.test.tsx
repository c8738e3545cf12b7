import { afterEach, describe, expect, it, vi } from "vitest";
import { RenderGuard } from "./RenderGuard";
import { cleanup, render } from "./testRender";

function Fragile({ text }: { text: string }) {
  if (text.startsWith("deep")) throw new RangeError("Maximum call stack size exceeded");
  return <p>{text}</p>;
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("RenderGuard", () => {
  it("shows the fallback in place of a part that throws, keeps its siblings, and tries again with new input", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const view = (text: string) => (
      <div>
        <header>top bar</header>
        <RenderGuard retryKey={text} fallback={<p>notice</p>}>
          <Fragile text={text} />
        </RenderGuard>
      </div>
    );
    const { container, rerender } = render(view("fine"));
    expect(container.textContent).toBe("top barfine");

    rerender(view("deep one"));
    expect(container.textContent).toBe("top barnotice");

    rerender(view("fine again"));
    expect(container.textContent).toBe("top barfine again");
  });
});
