import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { mountApp } from "./mount";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => {
  document.body.innerHTML = "";
  delete document.documentElement.dataset.ready;
});

describe("mountApp", () => {
  it("stops with an error when the document has no root element", () => {
    const empty = document.implementation.createHTMLDocument("empty");
    expect(() => mountApp(empty)).toThrow(new Error("Root element not found"));
  });

  it("renders the application and marks the document ready, unmarking it on unmount", async () => {
    document.body.innerHTML = '<div id="root"></div>';
    const root = await act(async () => mountApp(document));
    expect(document.getElementById("root")?.textContent).toContain("Tindra Markdown");
    expect(document.documentElement.dataset.ready).toBe("true");
    act(() => root.unmount());
    expect(document.documentElement.dataset.ready).toBeUndefined();
  });
});
