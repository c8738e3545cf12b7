import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { LanguageDescription, type LanguageSupport } from "@codemirror/language";
import { languages } from "@codemirror/language-data";

/**
 * Finds the language of a fenced code block's info string in `catalogue`: by name or alias
 * first, then by file extension ("rs", "py"); null when none matches. Only the first word of
 * the info string counts ("js title=app" is "js").
 */
export function findCodeLanguage(
  info: string,
  catalogue: readonly LanguageDescription[] = languages,
): LanguageDescription | null {
  const word = /\S*/.exec(info.trim())?.[0] ?? "";
  if (!word) return null;
  const byName = LanguageDescription.matchLanguageName(catalogue, word, true);
  if (byName) return byName;
  const extension = word.replace(/^\./, "").toLowerCase();
  return (
    catalogue.find((description) =>
      description.extensions.some((candidate) => candidate.toLowerCase() === extension),
    ) ?? null
  );
}

let support: LanguageSupport | null = null;

/**
 * Returns the Markdown language support on the GitHub-flavoured base (with sub- and
 * superscript and emoji shortcodes), colouring fenced code by the language of its info string.
 * A language is loaded on first use; an unknown one is left uncoloured. One instance serves
 * every editor, so documents share the loaded languages.
 */
export function markdownSupport(): LanguageSupport {
  support ??= markdown({ base: markdownLanguage, codeLanguages: (info) => findCodeLanguage(info) });
  return support;
}
