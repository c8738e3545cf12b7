import { invoke } from "./host";

/**
 * Prints the self-contained HTML page `html` through the system print dialog, which also offers
 * saving as PDF. Every printed page carries a running header and footer with `title` (which also
 * names the print job and the file a PDF destination proposes) and `subtitle`. Resolves true once
 * printed, false when the person cancelled the dialog; rejects when printing failed.
 */
export async function printHtml(html: string, title: string, subtitle: string): Promise<boolean> {
  return (await invoke<boolean>("print.html", { html, title, subtitle })) === true;
}
