// An image pasted while a document is edited as Markdown source becomes a file beside the
// document and a reference at the caret. The live editor stores its pasted images itself.
import { useEffect } from "react";
import { isHosted } from "../../bridge";
import { useDocumentStore } from "../../stores/documentStore";
import { useEditorBridge } from "../../stores/editorBridge";
import { text } from "../../text/catalogue";
import { savePastedImage } from "../pastedImages";

function firstImageItem(data: DataTransfer | null): DataTransferItem | null {
  if (!data) return null;
  for (const item of Array.from(data.items ?? [])) {
    if (item.type.startsWith("image/")) return item;
  }
  return null;
}

/**
 * Handles one paste for the whole window. When the clipboard holds an image and the active
 * document is shown in the source editor, the paste is taken over: the image is saved into the
 * document's "assets" folder and "![](assets/{name})" is inserted at the caret (untitled
 * documents and failed writes are reported through `notifyError` instead). Any other paste is
 * left alone. Resolves when the image is saved and referenced, or when nothing is to be done.
 */
export async function pasteImage(event: ClipboardEvent, notifyError: (message: string) => void): Promise<void> {
  const item = firstImageItem(event.clipboardData);
  if (!item) return;
  const record = useDocumentStore.getState().getActive();
  const insertText = useEditorBridge.getState().insertText;
  if (!record || record.mode === "wysiwyg" || !insertText) return;
  if (record.path === null) {
    suppress(event);
    notifyError(text.errors.imageNeedsSavedDoc);
    return;
  }
  const file = item.getAsFile();
  if (!file) return;
  suppress(event);
  const reference = await savePastedImage(file, record.path, notifyError);
  if (reference === null) return;
  // The reference is relative to the document it was saved for.
  if (useDocumentStore.getState().activeId !== record.id) return;
  (useEditorBridge.getState().insertText ?? insertText)(`![](${reference})`);
}

// The editor must not paste the clipboard's text (or nothing) over the selection as well.
function suppress(event: ClipboardEvent): void {
  event.preventDefault();
  event.stopPropagation();
}

/** Takes over pasted images for the source editor while mounted inside the host. */
export function usePastedImages(notifyError: (message: string) => void): void {
  useEffect(() => {
    if (!isHosted()) return;
    const onPaste = (event: ClipboardEvent) => void pasteImage(event, notifyError);
    // Before the editor's own handler, which would otherwise paste the clipboard's text.
    document.addEventListener("paste", onPaste, true);
    return () => document.removeEventListener("paste", onPaste, true);
  }, [notifyError]);
}
