import { describe, expect, it } from "vitest";
import { fillPlaceholders } from "./placeholders";

// 7 March 2026, 09:05:30 local time: single-digit day, month, hour and minute show padding rules.
const MORNING = new Date(2026, 2, 7, 9, 5, 30);
// 22 November 2026, 16:40: an afternoon hour shows the locale's 12- or 24-hour clock.
const AFTERNOON = new Date(2026, 10, 22, 16, 40, 0);

describe("placeholder filling", () => {
  const cases: { locale: string; now: Date; template: string; expected: string }[] = [
    { locale: "en-US", now: MORNING, template: "{{date}}", expected: "3/7/2026" },
    { locale: "en-GB", now: MORNING, template: "{{date}}", expected: "07/03/2026" },
    { locale: "de-DE", now: MORNING, template: "{{date}}", expected: "7.3.2026" },
    { locale: "en-US", now: MORNING, template: "{{time}}", expected: "09:05 AM" },
    { locale: "en-US", now: AFTERNOON, template: "{{time}}", expected: "04:40 PM" },
    { locale: "de-DE", now: MORNING, template: "{{time}}", expected: "09:05" },
    { locale: "de-DE", now: AFTERNOON, template: "{{time}}", expected: "16:40" },
    {
      locale: "de-DE",
      now: AFTERNOON,
      template: "# {{date}} {{time}}\nagain {{date}} and {{time}}",
      expected: "# 22.11.2026 16:40\nagain 22.11.2026 and 16:40",
    },
    { locale: "de-DE", now: MORNING, template: "{{Date}} {{ date }} {{TIME}} {{time }}", expected: "{{Date}} {{ date }} {{TIME}} {{time }}" },
    { locale: "de-DE", now: MORNING, template: "{{title}} {date} {{{date}}}", expected: "{{title}} {date} {7.3.2026}" },
    { locale: "de-DE", now: MORNING, template: "no placeholders here\n", expected: "no placeholders here\n" },
  ];

  // Versions of the locale data differ in the blank before AM/PM (a narrow no-break space or not).
  const plainBlanks = (filled: string) => filled.replace(/\u202f/g, " ");

  it.each(cases)("$locale: $template", ({ locale, now, template, expected }) => {
    expect(plainBlanks(fillPlaceholders(template, now, locale))).toBe(expected);
  });

  it("uses the user's own locale when none is given", () => {
    const date = MORNING.toLocaleDateString();
    const time = MORNING.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
    expect(fillPlaceholders("{{date}} {{time}}", MORNING)).toBe(`${date} ${time}`);
  });
});
