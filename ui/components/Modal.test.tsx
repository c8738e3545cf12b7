import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Button } from "./Button";
import { Modal } from "./Modal";
import { cleanup, key, press, render, the } from "./testRender";

afterEach(cleanup);

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');

function accessibleName(element: HTMLElement): string | null {
  const ids = element.getAttribute("aria-labelledby");
  if (!ids) return element.getAttribute("aria-label");
  return ids
    .split(" ")
    .map((id) => document.getElementById(id)?.textContent ?? "")
    .join(" ");
}

function renderModal(props: Partial<Parameters<typeof Modal>[0]> = {}) {
  const onClose = vi.fn();
  const view = render(
    <Modal open title="Save changes?" onClose={onClose} {...props}>
      <p>Body text</p>
      <input aria-label="Field" />
    </Modal>,
  );
  return { onClose, ...view };
}

describe("Modal structure", () => {
  it("renders nothing while closed", () => {
    renderModal({ open: false });
    expect(dialog()).toBeNull();
  });

  it("is a modal dialog named by its title, shown as a heading, then the body", () => {
    renderModal();
    const panel = dialog()!;
    expect(panel.getAttribute("aria-modal")).toBe("true");
    expect(accessibleName(panel)).toBe("Save changes?");
    expect(panel.querySelector("h2")?.textContent).toBe("Save changes?");
    expect(panel.textContent).toContain("Body text");
  });

  it("shows the footer after the body only when one is given", () => {
    renderModal();
    expect(dialog()!.children).toHaveLength(2);
    cleanup();
    renderModal({ footer: <Button variant="primary">Save</Button> });
    const parts = dialog()!.children;
    expect(parts).toHaveLength(3);
    expect(parts[2].textContent).toBe("Save");
  });

  it.each([
    { maxWidth: undefined, css: "440px" },
    { maxWidth: 820, css: "820px" },
  ])("limits the panel to $css wide", ({ maxWidth, css }) => {
    renderModal({ maxWidth });
    expect(dialog()!.style.maxWidth).toBe(css);
  });
});

describe("Modal closing", () => {
  it("asks to close on a press on the overlay", () => {
    const { onClose } = renderModal();
    press(dialog()!.parentElement!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    { where: "the panel", target: () => dialog()! },
    { where: "the title", target: () => the("h2") },
    { where: "a field in the body", target: () => the("input") },
  ])("does not close on a press in $where", ({ target }) => {
    const { onClose } = renderModal();
    press(target());
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    { where: "the document", target: () => document },
    { where: "a field in the panel", target: () => the("input") },
  ])("asks to close on Escape pressed in $where", ({ target }) => {
    const { onClose } = renderModal();
    key("Enter", target());
    expect(onClose).not.toHaveBeenCalled();
    key("Escape", target());
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stops listening for Escape once closed", () => {
    const { onClose, rerender } = renderModal();
    rerender(
      <Modal open={false} title="Save changes?" onClose={onClose}>
        Body
      </Modal>,
    );
    key("Escape");
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe("Modal focus", () => {
  it("moves the focus into the panel when it opens and gives it back when it closes", () => {
    const opener = document.createElement("button");
    document.body.appendChild(opener);
    act(() => opener.focus());
    const onClose = vi.fn();
    const { rerender } = render(
      <Modal open={false} title="Settings" onClose={onClose}>
        Body
      </Modal>,
    );
    expect(document.activeElement).toBe(opener);

    rerender(
      <Modal open title="Settings" onClose={onClose}>
        Body
      </Modal>,
    );
    expect(document.activeElement).toBe(dialog());

    rerender(
      <Modal open={false} title="Settings" onClose={onClose}>
        Body
      </Modal>,
    );
    expect(document.activeElement).toBe(opener);
  });

  it("leaves the focus on a field that focused itself", () => {
    render(
      <Modal open title="Word goal" onClose={() => {}}>
        <input aria-label="Target words" autoFocus />
      </Modal>,
    );
    expect(document.activeElement).toBe(the("input"));
  });

  it.each([
    { from: "last", shift: false, to: "first" },
    { from: "first", shift: true, to: "last" },
  ])("wraps Tab from the $from control to the $to", ({ from, shift, to }) => {
    render(
      <Modal
        open
        title="Save changes?"
        onClose={() => {}}
        footer={
          <>
            <Button id="first">Cancel</Button>
            <Button id="last">Save</Button>
          </>
        }
      />,
    );
    const start = the(`#${from}`);
    act(() => start.focus());
    key("Tab", start, { shiftKey: shift });
    expect(document.activeElement).toBe(the(`#${to}`));
  });
});
