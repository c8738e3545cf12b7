import { describe, expect, it } from "vitest";
import { ICON_NAMES } from "../../components";
import { text } from "../../text/catalogue";
import { BUILT_IN_TEMPLATES } from "./builtInTemplates";

const FENCE = "```";

// Written out line by line, independently of how the module composes them.
const EXPECTED_TEXTS: Record<string, string> = {
  blank: "# Untitled\n\n",
  blog: [
    "---",
    "title: My Blog Post",
    "date: {{date}}",
    "tags: []",
    "---",
    "",
    "# My Blog Post",
    "",
    "A short, compelling introduction that hooks the reader.",
    "",
    "## Background",
    "",
    "Set the context here.",
    "",
    "## Main point",
    "",
    "Explain the core idea. Use examples, code, or images.",
    "",
    `${FENCE}js`,
    'console.log("hello");',
    FENCE,
    "",
    "## Conclusion",
    "",
    "Wrap up and add a call to action.",
    "",
  ].join("\n"),
  meeting: [
    "# Meeting Notes \u2014 {{date}}",
    "",
    "**Time:** {{time}}",
    "**Attendees:**",
    "",
    "## Agenda",
    "",
    "1.",
    "2.",
    "",
    "## Discussion",
    "",
    "-",
    "",
    "## Decisions",
    "",
    "-",
    "",
    "## Action items",
    "",
    "- [ ] Owner \u2014 task \u2014 due date",
    "",
  ].join("\n"),
  readme: [
    "# Project Name",
    "",
    "Short description of what this project does and who it's for.",
    "",
    "## Features",
    "",
    "- Feature one",
    "- Feature two",
    "",
    "## Installation",
    "",
    `${FENCE}bash`,
    "npm install",
    FENCE,
    "",
    "## Usage",
    "",
    `${FENCE}bash`,
    "npm start",
    FENCE,
    "",
    "## Contributing",
    "",
    "Pull requests are welcome.",
    "",
    "## License",
    "",
    "MIT",
    "",
  ].join("\n"),
  daily: ["# {{date}}", "", "## Focus", "", "-", "", "## Tasks", "", "- [ ]", "- [ ]", "", "## Notes", "", "-", "", "## Tomorrow", "", "-", ""].join(
    "\n",
  ),
  plan: [
    "# Project Plan",
    "",
    "## Goal",
    "",
    "What success looks like.",
    "",
    "## Scope",
    "",
    "**In scope:**",
    "",
    "-",
    "",
    "**Out of scope:**",
    "",
    "-",
    "",
    "## Milestones",
    "",
    "| Milestone | Owner | Target |",
    "| --- | --- | --- |",
    "|  |  |  |",
    "",
    "## Risks",
    "",
    "- Risk \u2014 mitigation",
    "",
  ].join("\n"),
};

describe("built-in templates", () => {
  it("are the six templates in display order with their names, descriptions and icons", () => {
    expect(BUILT_IN_TEMPLATES.map(({ id, name, description, icon }) => [id, name, description, icon])).toEqual([
      ["blank", "Blank document", "An empty Markdown file.", "file"],
      ["blog", "Blog post", "Title, intro, sections, and a conclusion.", "edit"],
      ["meeting", "Meeting notes", "Attendees, agenda, notes, and action items.", "list"],
      ["readme", "Project README", "A standard open-source README scaffold.", "markdown"],
      ["daily", "Daily note", "A dated journal entry with tasks.", "circle"],
      ["plan", "Project plan", "Goals, scope, milestones, and risks.", "table"],
    ]);
    for (const template of BUILT_IN_TEMPLATES) expect(ICON_NAMES).toContain(template.icon);
  });

  it.each(BUILT_IN_TEMPLATES.map((template) => [template.id, template]))("%s has its exact text", (id, template) => {
    expect(template.content).toBe(EXPECTED_TEXTS[id]);
  });

  it("blank differs from the text of a new file", () => {
    expect(BUILT_IN_TEMPLATES[0].content).not.toBe(text.newDocTemplate);
  });
});
