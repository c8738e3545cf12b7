// Printing without the native host: the page is written into an invisible frame whose own print
// dialog prints only it. Inside the host, printing goes through the host instead.

/** The longest a frame waits for the end of printing before it is removed anyway. */
export const PRINT_FRAME_FALLBACK_MS = 60_000;
/** How long the frame stays after printing ended, so the engine can let go of it. */
export const PRINT_FRAME_REMOVAL_DELAY_MS = 500;

/** Today's date for the running header: numeric year, abbreviated month, numeric day. */
export function printDate(date: Date = new Date()): string {
  return new Intl.DateTimeFormat(undefined, { year: "numeric", month: "short", day: "numeric" }).format(date);
}

/**
 * Prints the page `html` through the browser's print dialog from an invisible frame, which is
 * removed once printing ends (or after {@link PRINT_FRAME_FALLBACK_MS}). Throws when the frame
 * cannot take the page.
 */
export function printInFrame(html: string): void {
  const frame = document.createElement("iframe");
  frame.setAttribute("aria-hidden", "true");
  frame.tabIndex = -1;
  Object.assign(frame.style, { position: "fixed", right: "0", bottom: "0", width: "0", height: "0", border: "0" });
  document.body.append(frame);

  let removing = false;
  let fallback: ReturnType<typeof setTimeout> | undefined;
  const remove = () => {
    if (removing) return;
    removing = true;
    clearTimeout(fallback);
    setTimeout(() => frame.remove(), PRINT_FRAME_REMOVAL_DELAY_MS);
  };

  frame.addEventListener("load", () => {
    const view = frame.contentWindow;
    if (!view) {
      remove();
      return;
    }
    view.addEventListener("afterprint", remove);
    view.focus();
    view.print();
    fallback = setTimeout(remove, PRINT_FRAME_FALLBACK_MS);
  }, { once: true });

  const doc = frame.contentDocument;
  if (!doc) {
    frame.remove();
    throw new Error("the print frame has no document");
  }
  doc.open();
  doc.write(html);
  doc.close();
}
