// Installing: the install rules put the program and its desktop files in their standard places,
// where the system's validators accept them, and the Debian package holds exactly those, depends
// on what the program links, and starts from an unpacked copy without being installed.

import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { buildDir, withProgramAlone } from "./harness";

const IDENTIFIER = "org.tindra.markdown";
const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512];
const scratch = mkdtempSync(path.join(tmpdir(), "tindra-package-"));
const installed = path.join(scratch, "installed");
const packageDir = path.join(scratch, "package");
const deb = path.join(packageDir, "tindra-markdown_1.0.0_amd64.deb");

const expectedFiles = [
  "./usr/bin/tindra-markdown",
  `./usr/share/applications/${IDENTIFIER}.desktop`,
  `./usr/share/metainfo/${IDENTIFIER}.metainfo.xml`,
  `./usr/share/icons/hicolor/scalable/apps/${IDENTIFIER}.svg`,
  ...ICON_SIZES.map((size) => `./usr/share/icons/hicolor/${size}x${size}/apps/${IDENTIFIER}.png`),
].sort();

beforeAll(() => {
  execFileSync("cmake", ["--install", buildDir, "--prefix", installed], { stdio: "ignore" });
  execFileSync("cpack", ["--config", path.join(buildDir, "CPackConfig.cmake"), "-G", "DEB", "-B", packageDir], {
    stdio: "ignore",
  });
}, 120_000);

// The program may still be writing its last files as it ends: removing is retried.
afterAll(() => rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }));

function run(command: string, args: string[]): { status: number | null; output: string } {
  const result = spawnSync(command, args, { encoding: "utf8" });
  return { status: result.status, output: `${result.stdout}${result.stderr}` };
}

/** Width and height from a PNG file's header. */
function pngSize(file: string): [number, number] {
  const bytes = readFileSync(file);
  expect(bytes.subarray(1, 4).toString("latin1")).toBe("PNG");
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe("the installed files", () => {
  const entry = path.join(installed, "share", "applications", `${IDENTIFIER}.desktop`);

  it("pass desktop-file-validate and appstreamcli validate", () => {
    const desktop = run("desktop-file-validate", [entry]);
    expect(desktop.output).toBe("");
    expect(desktop.status).toBe(0);
    const metainfo = run("appstreamcli", ["validate", "--no-net", path.join(installed, "share", "metainfo", `${IDENTIFIER}.metainfo.xml`)]);
    expect(metainfo.status, metainfo.output).toBe(0);
  });

  it("launch the program for Markdown files under its name, class and icon", () => {
    const lines = readFileSync(entry, "utf8").split("\n");
    for (const line of [
      "Name=Tindra Markdown",
      "Exec=tindra-markdown %F",
      "MimeType=text/markdown;text/x-markdown;",
      "StartupWMClass=tindra-markdown",
      `Icon=${IDENTIFIER}`,
    ]) {
      expect(lines).toContain(line);
    }
    expect(lines.find((line) => line.startsWith("Categories="))).toContain("TextEditor;");
    expect(lines.some((line) => line.startsWith("GenericName="))).toBe(true);
    expect(lines.some((line) => line.startsWith("Comment="))).toBe(true);
  });

  it("hold the icon as SVG and as a PNG of every size", () => {
    expect(existsSync(path.join(installed, "share", "icons", "hicolor", "scalable", "apps", `${IDENTIFIER}.svg`))).toBe(true);
    for (const size of ICON_SIZES) {
      const png = path.join(installed, "share", "icons", "hicolor", `${size}x${size}`, "apps", `${IDENTIFIER}.png`);
      expect(pngSize(png), png).toEqual([size, size]);
    }
  });
});

describe("the Debian package", () => {
  it("holds the program and its desktop files and nothing else", () => {
    const listing = execFileSync("dpkg-deb", ["-c", deb], { encoding: "utf8" })
      .split("\n")
      .filter((line) => line && !line.startsWith("d"))
      .map((line) => line.split(/\s+/).slice(5).join(" "))
      .sort();
    expect(listing).toEqual(expectedFiles);
  });

  it("depends on the libraries the program links, with the package's name, version and architecture", () => {
    const field = (name: string) => execFileSync("dpkg-deb", ["-f", deb, name], { encoding: "utf8" }).trim();
    expect(field("Package")).toBe("tindra-markdown");
    expect(field("Version")).toBe("1.0.0");
    expect(field("Architecture")).toBe("amd64");
    const depends = field("Depends").split(/,\s*/).map((dependency) => dependency.split(" ")[0]);
    for (const library of ["libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libglib2.0-0", "libbrotli1", "libpoppler-glib8"]) {
      expect(depends).toContain(library);
    }
  });

  it("carries the shipped program only, without test seams or build paths", () => {
    const unpacked = path.join(scratch, "seams");
    execFileSync("dpkg-deb", ["-x", deb, unpacked]);
    const bytes = readFileSync(path.join(unpacked, "usr", "bin", "tindra-markdown")).toString("latin1");
    for (const text of ["test.queue_dialog_answers", "test.set_print_output", path.resolve(buildDir)]) {
      expect(bytes.includes(text), text).toBe(false);
    }
  });

  it("starts from an unpacked copy and shows its window, with the entry's class and an icon", async () => {
    const root = path.join(scratch, "root");
    execFileSync("dpkg-deb", ["-x", deb, root]);
    await withProgramAlone(path.join(root, "usr", "bin", "tindra-markdown"), path.join(scratch, "home"), (window, ended) => {
      expect(ended()).toBeNull();
      expect(window).not.toBe("");
      expect(execFileSync("xprop", ["-id", window, "WM_CLASS"], { encoding: "utf8" })).toContain('"tindra-markdown", "tindra-markdown"');
      const icon = execFileSync("xprop", ["-id", window, "-notype", "32c", "_NET_WM_ICON"], { encoding: "utf8" });
      expect(icon).toMatch(/_NET_WM_ICON = \d+, \d+/);
    });
  });
});
