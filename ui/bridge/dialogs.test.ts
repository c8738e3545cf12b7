import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { pickFolder, pickMarkdownFile, pickSavePath } from "./dialogs";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});
afterEach(removeFakeHost);

const pickers = [
  ["pickFolder", "dialog.open", () => pickFolder("Open Folder")],
  ["pickMarkdownFile", "dialog.open", () => pickMarkdownFile("Open File")],
  ["pickSavePath", "dialog.save", () => pickSavePath("Save", "/w/a.md", "md")],
] as const;

const answersThatAreNoChoice: [string, unknown][] = [
  ["cancel (null)", null],
  ["no answer", undefined],
  ["a list of paths", ["/w/a.md", "/w/b.md"]],
  ["an empty list", []],
  ["a number", 42],
  ["an object", { path: "/w/a.md" }],
];

describe("pickers resolve with null unless the dialog answers one path", () => {
  for (const [picker, command, pick] of pickers) {
    it.each(answersThatAreNoChoice)(`${picker}: %s`, async (_label, answer) => {
      host.respond(command, () => answer);
      await expect(pick()).resolves.toBeNull();
    });
  }
});

describe("the save dialog's filter follows the extension", () => {
  it.each([
    ["docx", { name: "DOCX", extensions: ["docx"] }],
    ["md", { name: "MD", extensions: ["md"] }],
    ["html", { name: "HTML", extensions: ["html"] }],
  ])("%s gives one filter", async (extension, filter) => {
    await pickSavePath("Save", `/w/a.${extension}`, extension);
    expect(host.calls[0]?.args.filters).toStrictEqual([filter]);
  });
});
