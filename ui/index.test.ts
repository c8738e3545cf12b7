import { describe, expect, it } from "vitest";
import source from "./index.html?raw";

const entry = new DOMParser().parseFromString(source, "text/html");

describe("the entry document", () => {
  it.each([
    ["language", () => entry.documentElement.lang, "en"],
    ["character set", () => entry.querySelector("meta[charset]")?.getAttribute("charset"), "UTF-8"],
    [
      "viewport",
      () => entry.querySelector('meta[name="viewport"]')?.getAttribute("content"),
      "width=device-width, initial-scale=1.0, viewport-fit=cover",
    ],
    ["colour schemes", () => entry.querySelector('meta[name="color-scheme"]')?.getAttribute("content"), "light dark"],
    ["title", () => entry.title, "Tindra Markdown"],
  ])("declares its %s", (_label, read, expected) => {
    expect(read()).toBe(expected);
  });

  it("loads exactly one script, a module from a file, and no inline code", () => {
    const scripts = [...entry.querySelectorAll("script")];
    expect(scripts).toHaveLength(1);
    expect(scripts[0]?.type).toBe("module");
    expect(scripts[0]?.getAttribute("src")).toBe("/main.tsx");
    expect(scripts[0]?.textContent).toBe("");
  });

  it("holds only the mount element in its body", () => {
    const children = [...entry.body.children];
    expect(children.map((child) => `${child.tagName.toLowerCase()}#${child.id}`)).toEqual(["div#root"]);
    expect(children[0]?.childNodes).toHaveLength(0);
  });
});
