import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SegmentedControl, type SegmentOption } from "./SegmentedControl";
import { cleanup, key, render, the } from "./testRender";

afterEach(cleanup);

type Theme = "system" | "light" | "dark";

const THEMES: SegmentOption<Theme>[] = [
  { value: "system", label: "System", icon: "monitor" },
  { value: "light", label: "Light", icon: "sun" },
  { value: "dark", label: "Dark", icon: "moon" },
];

const radios = () => Array.from(document.querySelectorAll<HTMLButtonElement>('[role="radio"]'));

function renderThemes(value: Theme, onChange = vi.fn(), size?: "sm" | "md") {
  render(
    <SegmentedControl options={THEMES} value={value} onChange={onChange} label="Theme" size={size} />,
  );
  return onChange;
}

describe("SegmentedControl semantics", () => {
  it("is a radio group named by its label, one radio per option", () => {
    renderThemes("light");
    expect(the('[role="radiogroup"]').getAttribute("aria-label")).toBe("Theme");
    expect(radios().map((radio) => radio.textContent)).toEqual(["System", "Light", "Dark"]);
    expect(radios().map((radio) => radio.title)).toEqual(["System", "Light", "Dark"]);
  });

  it.each([
    { value: "system", checked: ["true", "false", "false"] },
    { value: "light", checked: ["false", "true", "false"] },
    { value: "dark", checked: ["false", "false", "true"] },
  ] as const)("checks exactly the segment of $value", ({ value, checked }) => {
    renderThemes(value);
    expect(radios().map((radio) => radio.getAttribute("aria-checked"))).toEqual(checked);
  });

  it("keeps only the checked segment in the tab order", () => {
    renderThemes("dark");
    expect(radios().map((radio) => radio.tabIndex)).toEqual([-1, -1, 0]);
  });

  it("keeps the first segment reachable when no option has the value", () => {
    render(
      <SegmentedControl
        options={THEMES}
        value={"sepia" as Theme}
        onChange={() => {}}
        label="Theme"
      />,
    );
    expect(radios().map((radio) => radio.getAttribute("aria-checked"))).toEqual([
      "false",
      "false",
      "false",
    ]);
    expect(radios()[0].tabIndex).toBe(0);
  });

  it.each([
    { size: "sm", iconSize: "15" },
    { size: "md", iconSize: "16" },
  ] as const)("draws icons at $iconSize px at size $size", ({ size, iconSize }) => {
    renderThemes("light", vi.fn(), size);
    for (const radio of radios()) {
      expect(radio.querySelector("svg")?.getAttribute("width")).toBe(iconSize);
    }
  });

  it("shows segments without icons as text alone", () => {
    render(
      <SegmentedControl
        options={[
          { value: "narrow", label: "Narrow" },
          { value: "wide", label: "Wide" },
        ]}
        value="wide"
        onChange={() => {}}
        label="Preview width"
      />,
    );
    expect(document.querySelector('[role="radio"] svg')).toBeNull();
  });
});

describe("SegmentedControl changes", () => {
  it.each([0, 1, 2])("calls back with the value of clicked segment %i", (index) => {
    const onChange = renderThemes("light");
    act(() => radios()[index].click());
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange).toHaveBeenCalledWith(THEMES[index].value);
  });

  it.each([
    { from: "system", keyName: "ArrowRight", to: "light" },
    { from: "light", keyName: "ArrowDown", to: "dark" },
    { from: "dark", keyName: "ArrowRight", to: "system" },
    { from: "system", keyName: "ArrowLeft", to: "dark" },
    { from: "light", keyName: "ArrowUp", to: "system" },
    { from: "dark", keyName: "Home", to: "system" },
    { from: "system", keyName: "End", to: "dark" },
  ] as const)("chooses $to with $keyName from $from", ({ from, keyName, to }) => {
    const onChange = renderThemes(from);
    const current = radios().find((radio) => radio.getAttribute("aria-checked") === "true")!;
    act(() => current.focus());
    key(keyName, current);
    expect(onChange).toHaveBeenCalledWith(to);
    expect(document.activeElement?.textContent).toBe(THEMES.find((t) => t.value === to)!.label);
  });

  it("ignores other keys", () => {
    const onChange = renderThemes("light");
    key("a", radios()[1]);
    expect(onChange).not.toHaveBeenCalled();
  });
});
