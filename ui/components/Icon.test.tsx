import { afterEach, describe, expect, it } from "vitest";
import { ICON_NAMES, Icon, type IconName } from "./Icon";
import { cleanup, render } from "./testRender";

afterEach(cleanup);

const SVG_SHAPES = "path, circle, rect, line, polyline, polygon, ellipse";

function svgOf(ui: Parameters<typeof render>[0]): SVGSVGElement {
  const { container } = render(ui);
  const svg = container.querySelector("svg");
  if (!svg) throw new Error("no <svg> rendered");
  return svg;
}

describe("the icon set", () => {
  it("holds exactly the named icons the views ask for", () => {
    const expected: IconName[] = [
      "folder", "folder-open", "file", "file-plus", "save", "close", "chevron-right",
      "chevron-down", "sidebar", "split", "sun", "moon", "monitor", "settings", "code", "eye",
      "edit", "download", "printer", "alert", "refresh", "circle", "maximize", "minimize",
      "bold", "italic", "strikethrough", "heading", "list", "list-ordered", "quote", "link",
      "table", "image", "hr", "search", "help", "command", "check", "markdown",
    ];
    expect([...ICON_NAMES].sort()).toEqual([...expected].sort());
  });

  it.each(ICON_NAMES)("draws %s on the 24-unit grid with round strokes in the text colour", (name) => {
    const svg = svgOf(<Icon name={name} />);
    expect(svg.getAttribute("viewBox")).toBe("0 0 24 24");
    expect(svg.querySelectorAll(SVG_SHAPES).length).toBeGreaterThan(0);
    expect(svg.getAttribute("stroke")).toBe("currentColor");
    expect(svg.getAttribute("stroke-width")).toBe("1.8");
    expect(svg.getAttribute("stroke-linecap")).toBe("round");
    expect(svg.getAttribute("stroke-linejoin")).toBe("round");
    expect(svg.getAttribute("fill")).toBe("none");
  });

  it("gives every icon its own drawing", () => {
    const drawings = ICON_NAMES.map((name) => svgOf(<Icon name={name} />).innerHTML);
    expect(new Set(drawings).size).toBe(ICON_NAMES.length);
  });
});

describe("Icon inputs", () => {
  it.each([
    { props: {}, size: "18", strokeWidth: "1.8", fill: "none" },
    { props: { size: 10, filled: true }, size: "10", strokeWidth: "1.8", fill: "currentColor" },
    { props: { size: 30, strokeWidth: 2.4 }, size: "30", strokeWidth: "2.4", fill: "none" },
  ])("applies size, line width and fill $props", ({ props, size, strokeWidth, fill }) => {
    const svg = svgOf(<Icon name="circle" {...props} />);
    expect(svg.getAttribute("width")).toBe(size);
    expect(svg.getAttribute("height")).toBe(size);
    expect(svg.getAttribute("stroke-width")).toBe(strokeWidth);
    expect(svg.getAttribute("fill")).toBe(fill);
  });

  it("keeps the caller's class and style beside its own", () => {
    const svg = svgOf(<Icon name="link" className="accent" style={{ color: "red" }} />);
    expect(svg.classList.contains("accent")).toBe(true);
    expect(svg.classList.length).toBeGreaterThan(1);
    expect(svg.style.color).toBe("red");
  });
});

describe("Icon accessibility", () => {
  it("is decorative and hidden from assistive technology without a title", () => {
    const svg = svgOf(<Icon name="save" />);
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.getAttribute("role")).toBeNull();
    expect(svg.querySelector("title")).toBeNull();
  });

  it("is an image named by its title, which is also its tooltip", () => {
    const svg = svgOf(<Icon name="save" title="Saved" />);
    expect(svg.getAttribute("role")).toBe("img");
    expect(svg.getAttribute("aria-label")).toBe("Saved");
    expect(svg.getAttribute("aria-hidden")).toBeNull();
    expect(svg.querySelector("title")?.textContent).toBe("Saved");
  });

  it("never takes keyboard focus", () => {
    const svg = svgOf(<Icon name="save" title="Saved" />);
    expect(svg.getAttribute("focusable")).toBe("false");
    expect(svg.getAttribute("tabindex")).toBeNull();
  });
});
