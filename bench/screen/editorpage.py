#!/usr/bin/python3
"""Writes the page of the editor floor: the script built from editorfloor.ts with DOC's text.

  editorpage.py SCRIPT DOC OUT

The editor sits in a column as wide as the program's source pane in its 1280 px window, with
the program's editor font, spacing and line numbers, so that the first paragraph wraps row for row
as it does in the program and a typed key reflows as much text.
"""
import json
import sys

STYLE = """
html, body { margin: 0; height: 100%; }
body { display: flex; }
#side { flex: none; width: 240px; }
#editor { flex: none; width: 496px; height: 100%; }
#editor .cm-editor { height: 100%; }
#editor .cm-gutters, #editor .cm-content {
  font: 15px ui-monospace, SFMono-Regular, "SF Mono", Menlo, Consolas, "Liberation Mono", monospace;
  line-height: 1.7;
}
#editor .cm-gutters { padding: 0 12px 0 16px; }
#editor .cm-content { padding: 16px 24px; }
"""


def main():
    script_path, doc_path, out_path = sys.argv[1:4]
    with open(script_path, encoding="utf-8") as f:
        script = f.read()
    with open(doc_path, encoding="utf-8") as f:
        text = f.read()
    # Neither the text nor the script may end the script element they sit in.
    data = json.dumps(text).replace("</", "<\\/")
    script = script.replace("</script", "<\\/script")
    page = (f"<!doctype html><html><head><meta charset='utf-8'><style>{STYLE}</style></head><body>"
            f"<div id=side></div><div id=editor></div>"
            f"<script>window.benchDocument = {data};</script><script>{script}</script></body></html>")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
