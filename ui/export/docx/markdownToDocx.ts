import { AlignmentType, Document, LevelFormat, Packer, Paragraph } from "docx";
import type { Root } from "mdast";
import remarkGfm from "remark-gfm";
import remarkParse from "remark-parse";
import { unified } from "unified";
import { remarkFrontMatter } from "../../preview/frontMatterSyntax";
import { toWordContent, wordBlocks } from "./blocks";
import { loadPicture, type LoadedImage } from "./pictures";
import { DOCUMENT_CREATOR, NUMBERING_REFERENCE, PAGE_MARGIN } from "./wordStyle";

// CommonMark with the GitHub extensions and front matter; dollar-delimited math stays text.
const parser = unified().use(remarkParse).use(remarkGfm).use(remarkFrontMatter).freeze();

const NUMBERING_LEVELS = [0, 1, 2, 3].map((level) => ({
  level,
  format: LevelFormat.DECIMAL,
  // Each level shows only its own counter.
  text: `%${level + 1}.`,
  start: 1,
  alignment: AlignmentType.START,
  style: { paragraph: { indent: { left: 720 * (level + 1), hanging: 360 } } },
}));

function pictureUrls(tree: Root): Set<string> {
  const urls = new Set<string>();
  const pending: Array<{ type: string; url?: string; children?: unknown[] }> = [tree];
  while (pending.length > 0) {
    const node = pending.pop()!;
    if (node.type === "image" && typeof node.url === "string") urls.add(node.url);
    if (Array.isArray(node.children)) pending.push(...(node.children as typeof pending));
  }
  return urls;
}

async function loadPictures(tree: Root, baseDir: string | undefined): Promise<Map<string, LoadedImage>> {
  const images = new Map<string, LoadedImage>();
  await Promise.all(
    [...pictureUrls(tree)].map(async (url) => {
      const image = await loadPicture(url, baseDir);
      if (image) images.set(url, image);
    }),
  );
  return images;
}

/**
 * The bytes of a Word document (.docx) for a Markdown text: headings, paragraphs, lists with one
 * shared numbering, tables, code, quotes, links and pictures (from data URLs, the web, or the
 * disk beside the document in `baseDir`). Pictures that cannot be had become their alternative
 * text in italics; any other failure rejects.
 */
export async function markdownToDocxBlob(markdown: string, title: string, baseDir?: string): Promise<Uint8Array> {
  const tree = parser.parse(markdown) as Root;
  const images = await loadPictures(tree, baseDir);
  const content = toWordContent(tree.children.flatMap((node) => wordBlocks(node, images)));
  const document = new Document({
    title,
    creator: DOCUMENT_CREATOR,
    numbering: { config: [{ reference: NUMBERING_REFERENCE, levels: NUMBERING_LEVELS }] },
    sections: [
      {
        properties: { page: { margin: { top: PAGE_MARGIN, right: PAGE_MARGIN, bottom: PAGE_MARGIN, left: PAGE_MARGIN } } },
        children: content.length > 0 ? content : [new Paragraph({})],
      },
    ],
  });
  return new Uint8Array(await Packer.toArrayBuffer(document));
}
