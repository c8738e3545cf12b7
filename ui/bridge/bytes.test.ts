import { describe, expect, it } from "vitest";
import { base64ToBytes, bytesToBase64 } from "./bytes";

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

describe("base64 matches the standard encoding", () => {
  it.each([
    ["", ""],
    ["f", "Zg=="],
    ["fo", "Zm8="],
    ["foo", "Zm9v"],
    ["foob", "Zm9vYg=="],
    ["fooba", "Zm9vYmE="],
    ["foobar", "Zm9vYmFy"],
  ])("%j encodes to %j and back", (text, encoded) => {
    expect(bytesToBase64(ascii(text))).toBe(encoded);
    expect(base64ToBytes(encoded)).toEqual(ascii(text));
  });

  it("uses + and / for the high values", () => {
    expect(bytesToBase64(new Uint8Array([0xfb, 0xff, 0xbf]))).toBe("+/+/");
  });
});

describe("base64 round trip", () => {
  it("keeps every byte value", () => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    const decoded = base64ToBytes(bytesToBase64(all));
    expect(decoded).toBeInstanceOf(Uint8Array);
    expect(decoded).toEqual(all);
  });

  it("keeps a large array across the encoder's slices", () => {
    // Larger than several slices and not a multiple of three, so padding and slice joins both show.
    const large = Uint8Array.from({ length: 300_001 }, (_, i) => (i * 131 + (i >> 8)) & 0xff);
    const encoded = bytesToBase64(large);
    expect(encoded).toHaveLength(Math.ceil(large.length / 3) * 4);
    const decoded = base64ToBytes(encoded);
    expect(decoded).toHaveLength(large.length);
    // Element-wise deep equality is slow on this size; the first differing index says as much.
    expect(decoded.findIndex((byte, i) => byte !== large[i])).toBe(-1);
  });

  it("encodes only the viewed part of a subarray", () => {
    const backing = Uint8Array.from([9, 9, 0x66, 0x6f, 0x6f, 9]);
    expect(bytesToBase64(backing.subarray(2, 5))).toBe("Zm9v");
  });
});

describe("base64ToBytes", () => {
  it("rejects text that is not base64", () => {
    expect(() => base64ToBytes("not base64!")).toThrow();
  });
});
