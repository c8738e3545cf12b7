import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../components/testRender";
import { LARGE_TEXT_LENGTH, SETTLE_DELAY_MS, useSettledText } from "./useSettledText";

let seen: (string | null)[] = [];

function Probe({ text, source }: { text: string | null; source: string | null }) {
  seen.push(useSettledText(text, source));
  return null;
}

const large = (tail: string) => "x".repeat(LARGE_TEXT_LENGTH) + tail;
const last = () => seen[seen.length - 1];

beforeEach(() => {
  seen = [];
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("useSettledText", () => {
  it("hands every change of a short text on at once", () => {
    const view = render(<Probe text="a" source="doc" />);
    view.rerender(<Probe text="ab" source="doc" />);
    expect(last()).toBe("ab");
    view.rerender(<Probe text={null} source={null} />);
    expect(last()).toBeNull();
  });

  it("holds a long text's changes until they pause, then hands on the latest", () => {
    const view = render(<Probe text={large("0")} source="doc" />);
    expect(last()).toBe(large("0"));
    for (const tail of ["1", "2", "3"]) {
      view.rerender(<Probe text={large(tail)} source="doc" />);
      act(() => vi.advanceTimersByTime(SETTLE_DELAY_MS - 1));
      expect(last()).toBe(large("0"));
    }
    act(() => vi.advanceTimersByTime(1));
    expect(last()).toBe(large("3"));
  });

  it("starts a text that grew past the limit from its latest short value", () => {
    const short = "y".repeat(LARGE_TEXT_LENGTH - 1);
    const view = render(<Probe text="start" source="doc" />);
    view.rerender(<Probe text={short} source="doc" />);
    view.rerender(<Probe text={`${short}zz`} source="doc" />);
    expect(last()).toBe(short);
    act(() => vi.advanceTimersByTime(SETTLE_DELAY_MS));
    expect(last()).toBe(`${short}zz`);
  });

  it("takes a long text of another source at once", () => {
    const view = render(<Probe text={large("a")} source="first" />);
    view.rerender(<Probe text={large("b")} source="second" />);
    expect(last()).toBe(large("b"));
  });

  it("leaves no timer behind when it goes away", () => {
    const view = render(<Probe text={large("a")} source="doc" />);
    view.rerender(<Probe text={large("b")} source="doc" />);
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
