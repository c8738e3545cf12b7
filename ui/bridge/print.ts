import { invoke } from "./host";

/**
 * Prints the self-contained HTML page `html` through the system print dialog, which also offers
 * saving as PDF; `title` names the print job and the file a PDF destination proposes. Resolves
 * true once printed, false when the person cancelled the dialog; rejects when printing failed.
 */
export async function printHtml(html: string, title: string): Promise<boolean> {
  return (await invoke<boolean>("print.html", { html, title })) === true;
}
