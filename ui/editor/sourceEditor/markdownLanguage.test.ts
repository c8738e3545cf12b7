import { syntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { findCodeLanguage, markdownSupport } from "./markdownLanguage";

describe("fenced code languages are found by name, alias or file extension", () => {
  it.each([
    { info: "javascript", language: "JavaScript" },
    { info: "JavaScript", language: "JavaScript" },
    { info: "js", language: "JavaScript" },
    { info: "bash", language: "Shell" },
    { info: "c++", language: "C++" },
    { info: "py", language: "Python" },
    { info: "rs", language: "Rust" },
    { info: "cxx", language: "C++" },
    { info: "BUILD", language: "Python" },
    { info: "build", language: "Python" },
    { info: ".ts", language: "TypeScript" },
    { info: "ts title=app.ts", language: "TypeScript" },
    { info: "  yaml", language: "YAML" },
  ])("$info is $language", ({ info, language }) => {
    expect(findCodeLanguage(info)?.name).toBe(language);
  });

  it.each(["", "   ", "no-such-language", "{.class}"])("%j finds nothing", (info) => {
    expect(findCodeLanguage(info)).toBeNull();
  });
});

describe("Markdown support", () => {
  function nodeNames(doc: string): Set<string> {
    const state = EditorState.create({ doc, extensions: markdownSupport() });
    const names = new Set<string>();
    syntaxTree(state).iterate({ enter: (node) => void names.add(node.name) });
    return names;
  }

  it("parses the GitHub-flavoured extensions and the extra inline syntax", () => {
    const names = nodeNames(
      "| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n\n~~gone~~ www.example.com H~2~O x^2^ :smile:\n",
    );
    for (const name of ["Table", "Task", "Strikethrough", "URL", "Subscript", "Superscript", "Emoji"]) {
      expect(names, name).toContain(name);
    }
  });

  // The node names from the innermost node at `needle` (inside nested languages) outwards.
  function namesAt(doc: string, needle: string): string[] {
    const state = EditorState.create({ doc, extensions: markdownSupport() });
    const names: string[] = [];
    const innermost = syntaxTree(state).resolveInner(doc.indexOf(needle), 1);
    for (let node: typeof innermost | null = innermost; node; node = node.parent) {
      names.push(node.name);
    }
    return names;
  }

  it("parses a fenced block in its language once that language has loaded", async () => {
    await findCodeLanguage("rs")!.load();
    expect(namesAt("```rs\nfn main() {}\n```\n", "main")).toContain("FunctionItem");
  });

  it("leaves a block in an unknown language as plain code text", () => {
    expect(namesAt("```nolang\nfn main() {}\n```\n", "main")).toEqual(["CodeText", "FencedCode", "Document"]);
  });
});
