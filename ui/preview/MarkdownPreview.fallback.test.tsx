import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../components/testRender";
import { text } from "../text/catalogue";
import { MarkdownPreview } from "./MarkdownPreview";

// Drawing a long page around the view is the preview's own work; here it fails every time.
vi.mock("./blocks/WindowedPage", () => ({
  WindowedPage: () => {
    throw new Error("the windowed page failed");
  },
}));

afterEach(() => {
  cleanup();
});

describe("a preview whose own drawing fails", () => {
  it("still shows the whole document, and not the notice meant for documents that cannot be rendered", () => {
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    const { container } = render(<MarkdownPreview content={"# Title\n\nFirst paragraph.\n\n## Next\n\nSecond paragraph.\n"} />);
    const article = container.querySelector("article")!;
    expect(article.textContent).not.toContain(text.errors.renderFailed);
    expect(article.querySelector("h1#user-content-title")?.textContent).toBe("Title");
    expect([...article.querySelectorAll("p")].map((p) => p.textContent)).toEqual(["First paragraph.", "Second paragraph."]);
    quiet.mockRestore();
  });
});
