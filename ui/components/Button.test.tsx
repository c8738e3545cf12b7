import { afterEach, describe, expect, it, vi } from "vitest";
import { Button } from "./Button";
import { cleanup, render } from "./testRender";

afterEach(cleanup);

describe("Button", () => {
  it.each([
    { size: "sm", iconSize: "15" },
    { size: "md", iconSize: "17" },
    { size: "lg", iconSize: "20" },
  ] as const)("draws its icons at $iconSize px at size $size", ({ size, iconSize }) => {
    const { container } = render(
      <Button size={size} leadingIcon="download" trailingIcon="chevron-down">
        Export
      </Button>,
    );
    const icons = container.querySelectorAll("svg");
    expect(icons).toHaveLength(2);
    for (const icon of icons) expect(icon.getAttribute("width")).toBe(iconSize);
  });

  it("shows leading icon, label and trailing icon in that order", () => {
    const { container } = render(
      <Button leadingIcon="download" trailingIcon="chevron-down">
        Export
      </Button>,
    );
    const parts = Array.from(container.querySelector("button")!.children).map(
      (child) => child.getAttribute("data-icon") ?? child.textContent,
    );
    expect(parts).toEqual(["download", "Export", "chevron-down"]);
  });

  it("is a plain button unless told otherwise, so it never submits a form by accident", () => {
    const submitted = vi.fn((event: Event) => event.preventDefault());
    const { container } = render(
      <form onSubmit={(event) => submitted(event.nativeEvent)}>
        <Button>Plain</Button>
        <Button type="submit">Send</Button>
      </form>,
    );
    const [plain, send] = container.querySelectorAll("button");
    plain.click();
    expect(submitted).not.toHaveBeenCalled();
    send.click();
    expect(submitted).toHaveBeenCalledTimes(1);
  });

  it("passes ordinary button properties through and ignores clicks while disabled", () => {
    const onClick = vi.fn();
    const { container, rerender } = render(
      <Button title="Tip" onClick={onClick}>
        Go
      </Button>,
    );
    const button = container.querySelector("button")!;
    expect(button.title).toBe("Tip");
    button.click();
    expect(onClick).toHaveBeenCalledTimes(1);

    rerender(
      <Button disabled onClick={onClick}>
        Go
      </Button>,
    );
    button.click();
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});
