import { afterEach, describe, expect, it } from "vitest";
import { installFakeHost, removeFakeHost } from "../test/fakeHost";
import { imageSourceCandidates, resolveImageSource } from "./resolveImageSource";

// The fake host's conversion: the path, URL-encoded, under its file scheme.
const asset = (path: string) => `tindra-file://localhost/${encodeURIComponent(path)}`;

afterEach(removeFakeHost);

describe("resolveImageSource inside the host", () => {
  it.each([
    ["a relative name", "img/x.png", "/notes", asset("/notes/img/x.png")],
    ["one leading ./ dropped", "./img/x.png", "/notes", asset("/notes/img/x.png")],
    ["only one ./ dropped", "././x.png", "/notes", asset("/notes/./x.png")],
    ["../ left for the file system", "../x.png", "/notes", asset("/notes/../x.png")],
    ["trailing separators of the folder removed", "x.png", "/notes//", asset("/notes/x.png")],
    ["a Windows folder", "img\\x.png", "C:\\notes\\", asset("C:\\notes/img\\x.png")],
    ["percent escapes decoded", "my%20pic%C3%A4.png", "/notes", asset("/notes/my picä.png")],
    ["a malformed escape kept", "100%.png", "/notes", asset("/notes/100%.png")],
  ])("%s", (_name, src, basePath, expected) => {
    installFakeHost();
    expect(resolveImageSource(src, basePath)).toBe(expected);
  });

  it.each([
    ["http", "http://example.com/a.png"],
    ["https", "https://example.com/a.png"],
    ["upper-case scheme", "HTTPS://example.com/a.png"],
    ["data", "data:image/png;base64,AAAA"],
    ["asset", "asset://localhost/a.png"],
    ["file", "file:///a.png"],
    ["blob", "blob:abc"],
    ["an absolute path", "/images/a.png"],
    ["a drive path with a slash", "C:/images/a.png"],
    ["a drive path with a backslash", "d:\\images\\a.png"],
    ["an empty source", ""],
  ])("keeps %s sources as written", (_name, src) => {
    installFakeHost();
    expect(resolveImageSource(src, "/notes")).toBe(src);
  });

  it.each([
    ["no folder", undefined],
    ["a null folder", null],
    ["an empty folder", ""],
  ])("keeps a relative source of an untitled document (%s)", (_name, basePath) => {
    installFakeHost();
    expect(resolveImageSource("img/x.png", basePath)).toBe("img/x.png");
  });

  it("keeps the source when the conversion fails", () => {
    const host = installFakeHost();
    host.bridge.convertFileSrc = () => {
      throw new Error("no conversion");
    };
    expect(resolveImageSource("img/x.png", "/notes")).toBe("img/x.png");
  });
});

describe("imageSourceCandidates inside the host", () => {
  it.each([
    ["a plain name, once", "img/x.png", [asset("/notes/img/x.png")]],
    ["a name with escapes, as written first, then decoded", "a%20b.png", [asset("/notes/a%20b.png"), asset("/notes/a b.png")]],
    ["one leading ./ dropped from both", "./my%C3%A4.png", [asset("/notes/my%C3%A4.png"), asset("/notes/myä.png")]],
    ["a malformed escape, once", "100%.png", [asset("/notes/100%.png")]],
    ["a web source, as written", "https://example.com/a%20b.png", ["https://example.com/a%20b.png"]],
  ])("%s", (_name, src, expected) => {
    installFakeHost();
    expect(imageSourceCandidates(src, "/notes")).toEqual(expected);
  });

  it("keeps a relative source of an untitled document", () => {
    installFakeHost();
    expect(imageSourceCandidates("a%20b.png", null)).toEqual(["a%20b.png"]);
  });
});

describe("resolveImageSource in a plain browser", () => {
  it("keeps relative sources as written", () => {
    expect(resolveImageSource("img/x.png", "/notes")).toBe("img/x.png");
  });
});
