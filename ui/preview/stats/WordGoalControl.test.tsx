import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, render } from "../../components/testRender";
import { resetSettingsForTests, useSettingsStore } from "../../stores/settingsStore";
import { text } from "../../text/catalogue";
import { WordGoalControl } from "./WordGoalControl";

const PATH = "/w/essay.md";

const goals = () => useSettingsStore.getState().wordGoals;
const trigger = () => document.querySelector<HTMLButtonElement>("button[aria-haspopup]")!;
const popover = () => document.querySelector<HTMLElement>('[role="dialog"]');
const input = () => popover()!.querySelector<HTMLInputElement>("input")!;
const popoverButton = (label: string) =>
  [...popover()!.querySelectorAll("button")].find((button) => button.textContent === label) ?? null;

function setGoal(goal: number): void {
  act(() => useSettingsStore.getState().setWordGoal(PATH, goal));
}

function openPopover(): void {
  act(() => trigger().click());
}

/** Types `value` into the popover's field the way React sees typing. */
function typeInto(value: string): void {
  const field = input();
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  setValue.call(field, value);
  fire(field, new Event("input", { bubbles: true }));
}

function press(key: string): void {
  fire(input(), new KeyboardEvent("keydown", { key, bubbles: true }));
}

beforeEach(resetSettingsForTests);
afterEach(() => {
  cleanup();
  resetSettingsForTests();
});

describe("WordGoalControl trigger", () => {
  it("offers to set a goal while the path has none", () => {
    render(<WordGoalControl path={PATH} words={40} />);
    expect(trigger().textContent).toBe(text.wordGoal.set);
    expect(trigger().title).toBe(text.wordGoal.set);
    expect(trigger().getAttribute("aria-label")).toBe(text.wordGoal.set);
    expect(trigger().querySelector('[data-icon="circle"]')).not.toBeNull();
  });

  it.each([
    [250, 1000, "25%", 25, false],
    [0, 1000, "0%", 0, false],
    [999, 1000, "100%", 100, false],
    [1000, 1000, text.wordGoal.reached, 100, true],
    [4000, 1000, text.wordGoal.reached, 100, true],
  ])("with %i words of %i shows %j and a ring at %i%%", (words, goal, shown, percent, reached) => {
    setGoal(goal);
    render(<WordGoalControl path={PATH} words={words} />);
    expect(trigger().textContent).toBe(shown);
    expect(trigger().title).toBe(`${words} / ${goal} words`);
    expect(trigger().getAttribute("aria-label")).toBe(`${words} / ${goal} words`);
    const arc = trigger().querySelectorAll("circle")[1];
    expect(arc.getAttribute("data-percent")).toBe(String(percent));
    const circumference = 2 * Math.PI * 6;
    expect(Number(arc.getAttribute("stroke-dashoffset"))).toBeCloseTo(circumference * (1 - percent / 100));
    expect(arc.getAttribute("class")?.includes("reached")).toBe(reached);
  });

  it("ignores a stored goal that is not a positive number", () => {
    act(() => useSettingsStore.setState({ wordGoals: { [PATH]: "many" as unknown as number } }));
    render(<WordGoalControl path={PATH} words={10} />);
    expect(trigger().textContent).toBe(text.wordGoal.set);
  });
});

describe("WordGoalControl popover", () => {
  it("opens as a labelled dialog with the current goal in a focused field, and closes on a second click", () => {
    setGoal(500);
    render(<WordGoalControl path={PATH} words={10} />);
    openPopover();
    expect(popover()!.getAttribute("aria-label")).toBe(text.wordGoal.title);
    expect(input().value).toBe("500");
    expect(input().placeholder).toBe(text.wordGoal.placeholder);
    expect(document.activeElement).toBe(input());
    expect(trigger().getAttribute("aria-expanded")).toBe("true");
    openPopover();
    expect(popover()).toBeNull();
  });

  it("opens with an empty field and no Clear while there is no goal", () => {
    render(<WordGoalControl path={PATH} words={10} />);
    openPopover();
    expect(input().value).toBe("");
    expect(popoverButton(text.wordGoal.clear)).toBeNull();
  });

  it.each<[string, string, Record<string, number>]>([
    ["a number", "750", { [PATH]: 750 }],
    ["a number followed by letters", "12abc", { [PATH]: 12 }],
    ["a number after spaces", "  40", { [PATH]: 40 }],
    ["zero, which removes the goal", "0", {}],
    ["a negative number, which removes the goal", "-5", {}],
    ["letters, which keep the goal", "abc", { [PATH]: 300 }],
    ["nothing, which keeps the goal", "", { [PATH]: 300 }],
  ])("Enter on %s sets %j and closes", (_name, typed, expected) => {
    setGoal(300);
    render(<WordGoalControl path={PATH} words={10} />);
    openPopover();
    typeInto(typed);
    press("Enter");
    expect(goals()).toEqual(expected);
    expect(popover()).toBeNull();
    expect(document.activeElement).toBe(trigger());
  });

  it("applies through the Set goal button as well", () => {
    render(<WordGoalControl path={PATH} words={10} />);
    openPopover();
    typeInto("1200");
    act(() => popoverButton(text.wordGoal.apply)!.click());
    expect(goals()).toEqual({ [PATH]: 1200 });
    expect(popover()).toBeNull();
  });

  it("closes on Escape without changing the goal, even after typing", () => {
    setGoal(300);
    render(<WordGoalControl path={PATH} words={10} />);
    openPopover();
    typeInto("900");
    press("Escape");
    expect(popover()).toBeNull();
    expect(goals()).toEqual({ [PATH]: 300 });
  });

  it("clears the goal through Clear", () => {
    setGoal(300);
    useSettingsStore.getState().setWordGoal("/w/other.md", 50);
    render(<WordGoalControl path={PATH} words={10} />);
    openPopover();
    act(() => popoverButton(text.wordGoal.clear)!.click());
    expect(goals()).toEqual({ "/w/other.md": 50 });
    expect(popover()).toBeNull();
  });

  it("closes on a mouse press outside the control, but not on one inside it", () => {
    render(<WordGoalControl path={PATH} words={10} />);
    openPopover();
    fire(popover()!, new MouseEvent("mousedown", { bubbles: true }));
    expect(popover()).not.toBeNull();
    fire(document.body, new MouseEvent("mousedown", { bubbles: true }));
    expect(popover()).toBeNull();
  });

  it.each([
    ["closed", true],
    ["unmounted while open", false],
  ])("stops listening for presses outside once %s", (_name, closeFirst) => {
    const add = vi.spyOn(document, "addEventListener");
    const remove = vi.spyOn(document, "removeEventListener");
    const view = render(<WordGoalControl path={PATH} words={10} />);
    openPopover();
    if (closeFirst) press("Escape");
    view.unmount();
    const listeners = (spy: typeof add) =>
      spy.mock.calls.filter(([type]) => type === "mousedown").map(([, listener]) => listener);
    expect(listeners(add)).toHaveLength(1);
    expect(listeners(remove)).toEqual(listeners(add));
  });
});
