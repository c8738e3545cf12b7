import { isHosted, pickFolder, writeBinaryFile } from "../../bridge";
import { useDocumentStore } from "../../stores/documentStore";
import { useExplorerStore } from "../../stores/explorerStore";
import { flushPendingEdits } from "../../stores/pendingEdits";
import { text } from "../../text/catalogue";
import { itemsOfFolder, itemsOfTabs, type ExportItem } from "./batchItems";
import { batchOutputNames, outputPath } from "./batchNames";
import { loadDocxConverter, loadHtmlPipeline } from "../loaders";
import { useBatchExportStore, type BatchFormat } from "./batchStore";

/** Turns one item into the bytes of its output file. */
type Converter = (item: ExportItem) => Promise<Uint8Array>;

// The converters are loaded when a run first needs them, like the single exports'.
async function converterFor(format: BatchFormat): Promise<Converter> {
  if (format === "html") {
    const [{ markdownToHtml }, { buildHtmlDocument }] = await loadHtmlPipeline();
    const encoder = new TextEncoder();
    return async (item) => encoder.encode(buildHtmlDocument(item.name, markdownToHtml(item.content), {}));
  }
  const { markdownToDocxBlob } = await loadDocxConverter();
  return (item) => markdownToDocxBlob(item.content, item.name, item.basePath ?? undefined);
}

/** The items of the chosen scope, or null after telling the person why there are none. */
async function collect(notifyError: (message: string) => void): Promise<ExportItem[] | null> {
  const { scope } = useBatchExportStore.getState();
  let items: ExportItem[];
  if (scope === "tabs") {
    // Keystrokes an editor has not handed over yet belong to the tab's text.
    flushPendingEdits();
    items = itemsOfTabs(useDocumentStore.getState().documents);
  } else {
    const root = useExplorerStore.getState().root;
    if (root === null) {
      notifyError(text.batch.noFolderOpen);
      return null;
    }
    items = await itemsOfFolder(root);
  }
  if (items.length === 0) {
    notifyError(text.batch.noItems);
    return null;
  }
  return items;
}

// Yields to the page between items, so the progress shows and typing goes on during a long run.
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * One batch export run with the dialog's current scope and format: collects the items, asks
 * for the destination folder, then converts and writes them one after another, flat into that
 * folder, reporting progress through the batch store. Outputs of the same name are kept apart
 * by numbers. Any failure stops the run with "Export failed." (files already written stay);
 * a cancelled folder chooser ends it silently. A run already busy is not started twice.
 */
export async function runBatchExport(notifyError: (message: string) => void): Promise<void> {
  const store = useBatchExportStore;
  if (store.getState().progress !== null) return;
  store.setState({ result: null, progress: { done: 0, total: null } });
  try {
    const items = await collect(notifyError);
    if (items === null) return;
    const destination = isHosted() ? await pickFolder(text.batch.destination) : null;
    if (destination === null) return;

    const { format } = store.getState();
    store.setState({ progress: { done: 0, total: items.length } });
    const convert = await converterFor(format);
    const names = batchOutputNames(
      items.map((item) => item.name),
      format,
    );
    let written = 0;
    for (const [index, item] of items.entries()) {
      await writeBinaryFile(outputPath(destination, names[index]), await convert(item));
      written += 1;
      store.setState({ progress: { done: written, total: items.length } });
      await nextTask();
    }
    store.setState({ result: text.batch.done(written) });
  } catch {
    notifyError(text.errors.export);
  } finally {
    store.setState({ progress: null });
  }
}
