import GithubSlugger from "github-slugger";

/**
 * Turns heading texts into heading ids that are unique within one document. Create one per
 * document (one extraction or one rendering): its memory of used slugs is what makes the second
 * "Intro" become "intro-1".
 */
export interface HeadingSlugger {
  /** The id of `text`, suffixed with "-1", "-2", … when an earlier call already produced it. */
  slug(text: string): string;
}

/**
 * A fresh slugger following the heading-anchor rule that the preview, the HTML export and the
 * outline share: lower-case, drop punctuation and symbols (letters, combining marks and decimal
 * digits of every script stay), each space becomes "-", repeats get a counter suffix.
 */
export function createHeadingSlugger(): HeadingSlugger {
  // The same library drives the preview's heading ids, so outline slugs and rendered ids agree.
  const slugger = new GithubSlugger();
  return { slug: (text) => slugger.slug(text) };
}
