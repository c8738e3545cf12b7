// Diagrams come from downloaded documents. The library already removes scripts and event
// handlers from what it draws; this second pass also keeps a drawing from reaching outside the
// page: no element or style of it may load anything (the page may show web images), and no link
// in it may lead anywhere.

// Elements that load, run or navigate, removed with their content.
const REMOVED_ELEMENTS = new Set([
  "script", "iframe", "frame", "frameset", "object", "embed", "applet", "link", "meta", "base",
  "form", "input", "button", "textarea", "select", "audio", "video", "source", "track",
  "portal", "set", "animate", "animatemotion", "animatetransform", "discard",
]);

// Attributes whose value is an address.
const ADDRESS_ATTRIBUTES = new Set([
  "href", "xlink:href", "src", "srcset", "action", "formaction", "poster", "background", "data",
  "ping", "lowsrc", "dynsrc", "longdesc", "cite", "codebase", "manifest", "archive",
]);

const IMAGE_ELEMENTS = new Set(["img", "image", "feimage"]);

// url( … ) whose target is not a fragment of the drawing itself (markers, gradients).
const OUTSIDE_URL = /url\(\s*(?!["']?#)(?:"[^"]*"|'[^']*'|[^)]*)\)/gi;

/**
 * CSS of a drawing without anything that could fetch: addresses other than fragments become
 * "none", imports and image sets stop being what they were, and escapes (which could spell
 * either of them) are dropped.
 */
export function cleanDiagramCss(css: string): string {
  return css
    .replaceAll("\\", "")
    .replace(OUTSIDE_URL, "none")
    .replace(/@import\b/gi, "@ignored")
    .replace(/image-set\(/gi, "ignored(");
}

function keepsAddress(element: Element, name: string, value: string): boolean {
  const target = value.trim();
  // Links never lead anywhere, not even within the page.
  if (element.localName.toLowerCase() === "a") return false;
  if (target.startsWith("#") && (name === "href" || name === "xlink:href")) return true;
  return IMAGE_ELEMENTS.has(element.localName.toLowerCase()) && (name === "src" || name.endsWith("href")) && /^data:image\//i.test(target);
}

function cleanElement(element: Element): void {
  for (const attribute of [...element.attributes]) {
    const name = attribute.name.toLowerCase();
    const value = attribute.value;
    if (name.startsWith("on")) element.removeAttribute(attribute.name);
    else if (ADDRESS_ATTRIBUTES.has(name)) {
      if (!keepsAddress(element, name, value)) element.removeAttribute(attribute.name);
    } else if (name === "style") element.setAttribute(attribute.name, cleanDiagramCss(value));
    else if (/url\(|\\/i.test(value) && cleanDiagramCss(value) !== value) element.removeAttribute(attribute.name);
  }
  if (element.localName.toLowerCase() === "style") element.textContent = cleanDiagramCss(element.textContent ?? "");
}

/**
 * The markup of a drawing (`svg`), made safe to put into the page: elements that load, run or
 * navigate are gone, event handlers are gone, addresses are gone except fragments and images
 * held in data addresses, links lead nowhere, and CSS fetches nothing. The markup is parsed in
 * an inert template, so nothing in it loads or runs while it is cleaned.
 */
export function cleanDiagramSvg(svg: string): string {
  const template = document.createElement("template");
  template.innerHTML = svg;
  for (const element of [...template.content.querySelectorAll("*")]) {
    // Inside an element removed before it.
    if (!template.content.contains(element)) continue;
    if (REMOVED_ELEMENTS.has(element.localName.toLowerCase())) {
      element.remove();
      continue;
    }
    cleanElement(element);
  }
  return template.innerHTML;
}
