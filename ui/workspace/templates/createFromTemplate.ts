import { pickFolder, readTextFile } from "../../bridge";
import { useDocumentStore } from "../../stores/documentStore";
import { requestEditorFocus } from "../../stores/editorFocus";
import { useSettingsStore } from "../../stores/settingsStore";
import { text } from "../../text/catalogue";
import type { BuiltInTemplate } from "./builtInTemplates";
import type { CustomTemplate } from "./customTemplates";
import { fillPlaceholders } from "./placeholders";

// A document made from a template is an ordinary new one: untitled, unsaved, and the place the
// person's next keys are meant for.
function createFilled(name: string, template: string): string {
  const id = useDocumentStore.getState().createDocument(name, fillPlaceholders(template));
  requestEditorFocus(id);
  return id;
}

/** Makes a new "Untitled" document from a built-in template, placeholders filled; returns its id. */
export function createFromBuiltIn(template: BuiltInTemplate): string {
  return createFilled(text.tabs.untitled, template.content);
}

/**
 * Reads the custom template's file and makes a new document named like the file from it,
 * placeholders filled. Resolves with the new id, or null when the file could not be read (then
 * nothing is made and nothing is reported).
 */
export async function createFromCustom(template: CustomTemplate): Promise<string | null> {
  let content: string;
  try {
    content = await readTextFile(template.path);
  } catch {
    return null;
  }
  return createFilled(template.name, content);
}

/**
 * Asks for the templates folder with the native folder picker and stores the choice; a cancelled
 * or unavailable picker leaves the setting as it was.
 */
export async function chooseTemplatesFolder(): Promise<void> {
  try {
    const path = await pickFolder(text.templates.chooseFolder);
    if (path !== null) useSettingsStore.getState().setTemplatesFolder(path);
  } catch {
    // Without a folder picker (a plain browser) the choice stays as it was.
  }
}
