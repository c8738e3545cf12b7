// The two words a template may leave to be filled when a document is made from it. They are
// matched exactly (lower case, no blanks inside the braces): other double-brace words are the
// template author's own and stay as written.
const DATE_PLACEHOLDER = "{{date}}";
const TIME_PLACEHOLDER = "{{time}}";

/**
 * Returns `template` with every "{{date}}" replaced by `now` as the locale's default numeric
 * date and every "{{time}}" by its hours and minutes, two digits each, in the locale's format.
 * `locales` defaults to the user's own locale; one moment serves every occurrence.
 */
export function fillPlaceholders(template: string, now: Date = new Date(), locales?: Intl.LocalesArgument): string {
  const date = now.toLocaleDateString(locales);
  const time = now.toLocaleTimeString(locales, { hour: "2-digit", minute: "2-digit" });
  return template.split(DATE_PLACEHOLDER).join(date).split(TIME_PLACEHOLDER).join(time);
}
