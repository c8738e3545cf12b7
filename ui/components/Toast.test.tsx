import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Toast } from "./Toast";
import { cleanup, render } from "./testRender";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const alert = () => document.querySelector<HTMLElement>('[role="alert"]');

function wait(ms: number) {
  act(() => {
    vi.advanceTimersByTime(ms);
  });
}

describe("Toast display", () => {
  it.each([null, ""])("shows nothing for the message %j", (message) => {
    render(<Toast message={message} onDismiss={() => {}} />);
    expect(alert()).toBeNull();
  });

  it("announces the message as an alert with a warning icon and a Cancel button", () => {
    render(<Toast message="Could not save the file." onDismiss={() => {}} />);
    const toast = alert()!;
    expect(toast.textContent).toContain("Could not save the file.");
    expect(toast.querySelector('svg[data-icon="alert"]')).not.toBeNull();
    const dismiss = toast.querySelector("button")!;
    expect(dismiss.getAttribute("aria-label")).toBe("Cancel");
    expect(dismiss.querySelector('svg[data-icon="close"]')).not.toBeNull();
  });

  it("dismisses through its button", () => {
    const onDismiss = vi.fn();
    render(<Toast message="Export failed." onDismiss={onDismiss} />);
    act(() => alert()!.querySelector("button")!.click());
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });
});

describe("Toast timing", () => {
  it("dismisses itself five seconds after a message is shown", () => {
    const onDismiss = vi.fn();
    render(<Toast message="Export failed." onDismiss={onDismiss} />);
    wait(4999);
    expect(onDismiss).not.toHaveBeenCalled();
    wait(1);
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it("keeps a replacing message for another five seconds", () => {
    const onDismiss = vi.fn();
    const { rerender } = render(<Toast message="Could not open that file." onDismiss={onDismiss} />);
    wait(3000);
    rerender(<Toast message="Could not save the file." onDismiss={onDismiss} />);
    expect(alert()?.textContent).toContain("Could not save the file.");
    expect(alert()?.textContent).not.toContain("Could not open that file.");
    expect(document.querySelectorAll('[role="alert"]')).toHaveLength(1);
    wait(4999);
    expect(onDismiss).not.toHaveBeenCalled();
    wait(1);
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it("shows the same message raised again anew: a new alert, kept for another five seconds", () => {
    const onDismiss = vi.fn();
    const { rerender } = render(<Toast message="Export failed." raised={1} onDismiss={onDismiss} />);
    const first = alert();
    wait(3000);
    rerender(<Toast message="Export failed." raised={2} onDismiss={onDismiss} />);
    expect(alert()).not.toBe(first);
    expect(document.querySelectorAll('[role="alert"]')).toHaveLength(1);
    wait(4999);
    expect(onDismiss).not.toHaveBeenCalled();
    wait(1);
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it("keeps its time across re-renders of the owner and calls the latest dismiss callback", () => {
    const onDismiss = vi.fn();
    const { rerender } = render(<Toast message="Export failed." onDismiss={() => {}} />);
    wait(3000);
    rerender(<Toast message="Export failed." onDismiss={onDismiss} />);
    wait(2000);
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it("honours a custom duration", () => {
    const onDismiss = vi.fn();
    render(<Toast message="Export failed." onDismiss={onDismiss} duration={1200} />);
    wait(1199);
    expect(onDismiss).not.toHaveBeenCalled();
    wait(1);
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it.each([
    { how: "the message is cleared", next: null },
    { how: "the toast is removed", next: undefined },
  ])("leaves no timer running once $how", ({ next }) => {
    const onDismiss = vi.fn();
    const { rerender, unmount } = render(<Toast message="Export failed." onDismiss={onDismiss} />);
    if (next === undefined) unmount();
    else rerender(<Toast message={next} onDismiss={onDismiss} />);
    wait(10_000);
    expect(onDismiss).not.toHaveBeenCalled();
  });
});
