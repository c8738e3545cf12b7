import { describe, expect, it } from "vitest";
import { cleanDiagramCss, cleanDiagramSvg } from "./cleanDiagramSvg";

describe("cleaning a drawing's markup", () => {
  it.each([
    ["an event handler", '<svg><g onclick="alert(1)" onmouseover="x()" class="node"></g></svg>', '<svg><g class="node"></g></svg>'],
    ["a link's target", '<svg><a href="https://example.com" xlink:href="javascript:x()"><text>go</text></a></svg>', "<svg><a><text>go</text></a></svg>"],
    ["a fragment link", '<svg><a href="#top"><text>go</text></a></svg>', "<svg><a><text>go</text></a></svg>"],
    ["a web image", '<svg><image href="https://example.com/x.png"></image></svg>', "<svg><image></image></svg>"],
    ["an image in a label", '<svg><foreignObject><div><img src="http://example.com/x.png"></div></foreignObject></svg>', "<svg><foreignObject><div><img></div></foreignObject></svg>"],
    ["an outside use", '<svg><use href="https://example.com/s.svg#a"></use></svg>', "<svg><use></use></svg>"],
    ["an animation that sets a target", '<svg><a><set attributeName="href" to="https://example.com"></set></a></svg>', "<svg><a></a></svg>"],
    ["an embedded frame", '<svg><foreignObject><iframe src="https://example.com"></iframe></foreignObject></svg>', "<svg><foreignObject></foreignObject></svg>"],
    ["a fill from the web", '<svg><rect fill="url(https://example.com/p.png)"></rect></svg>', "<svg><rect></rect></svg>"],
  ])("removes %s", (_, svg, expected) => {
    expect(cleanDiagramSvg(svg)).toBe(expected);
  });

  it.each([
    ["markers and gradients of the drawing", '<svg><path marker-end="url(#mermaid-1-1_arrow)" fill="url(\'#g\')"></path></svg>'],
    ["references to its own parts", '<svg><use href="#shape"></use></svg>'],
    ["an image held in a data address", '<svg><image href="data:image/png;base64,AAAA"></image></svg>'],
    ["plain styles", '<svg><g style="fill: red; stroke-width: 2px"></g></svg>'],
  ])("keeps %s", (_, svg) => {
    expect(cleanDiagramSvg(svg)).toBe(svg);
  });

  // (Style elements inside SVG are parsed by the page's engine only: the test document loses
  // their text. The end-to-end diagrams check them.)
  it("cleans style attributes with the CSS rules", () => {
    const svg = '<svg><g style="background-image: image-set(\'https://e.com/c.png\' 1x); fill: url(https://e.com/p.png)"></g></svg>';
    expect(cleanDiagramSvg(svg)).toBe('<svg><g style="background-image: ignored(\'https://e.com/c.png\' 1x); fill: none"></g></svg>');
  });
});

describe("cleaning a drawing's CSS", () => {
  it.each([
    ["an address", ".a{fill:url(https://e.com/x.png)}", ".a{fill:none}"],
    ["a quoted address", ".a{fill:url( 'http://e.com/x.png' )}", ".a{fill:none}"],
    ["an import", "@import 'https://e.com/a.css';", "@ignored 'https://e.com/a.css';"],
    ["an image set", ".a{background:image-set('x.png' 1x)}", ".a{background:ignored('x.png' 1x)}"],
    ["an escaped address", ".a{fill:\\75 rl(https://e.com/x.png)}", ".a{fill:75 rl(https://e.com/x.png)}"],
    ["nothing in a fragment address", ".a{marker-end:url(#m)}", ".a{marker-end:url(#m)}"],
  ])("neutralises %s", (_, css, expected) => {
    expect(cleanDiagramCss(css)).toBe(expected);
  });
});
