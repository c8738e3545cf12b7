import type { IconName } from "../../components";

/** A template that ships with the application. */
export interface BuiltInTemplate {
  id: string;
  name: string;
  description: string;
  icon: IconName;
  /** The template text, placeholders still unfilled. */
  content: string;
}

const FENCE = "```";

// A template text is its blocks, one empty line between each two, ending with one line feed.
function blocks(...parts: string[][]): string {
  return `${parts.map((lines) => lines.join("\n")).join("\n\n")}\n`;
}

/** The built-in templates in the order the chooser shows them. */
export const BUILT_IN_TEMPLATES: readonly BuiltInTemplate[] = [
  {
    id: "blank",
    name: "Blank document",
    description: "An empty Markdown file.",
    icon: "file",
    content: "# Untitled\n\n",
  },
  {
    id: "blog",
    name: "Blog post",
    description: "Title, intro, sections, and a conclusion.",
    icon: "edit",
    content: blocks(
      ["---", "title: My Blog Post", "date: {{date}}", "tags: []", "---"],
      ["# My Blog Post"],
      ["A short, compelling introduction that hooks the reader."],
      ["## Background"],
      ["Set the context here."],
      ["## Main point"],
      ["Explain the core idea. Use examples, code, or images."],
      [`${FENCE}js`, 'console.log("hello");', FENCE],
      ["## Conclusion"],
      ["Wrap up and add a call to action."],
    ),
  },
  {
    id: "meeting",
    name: "Meeting notes",
    description: "Attendees, agenda, notes, and action items.",
    icon: "list",
    content: blocks(
      ["# Meeting Notes \u2014 {{date}}"],
      ["**Time:** {{time}}", "**Attendees:**"],
      ["## Agenda"],
      ["1.", "2."],
      ["## Discussion"],
      ["-"],
      ["## Decisions"],
      ["-"],
      ["## Action items"],
      ["- [ ] Owner \u2014 task \u2014 due date"],
    ),
  },
  {
    id: "readme",
    name: "Project README",
    description: "A standard open-source README scaffold.",
    icon: "markdown",
    content: blocks(
      ["# Project Name"],
      ["Short description of what this project does and who it's for."],
      ["## Features"],
      ["- Feature one", "- Feature two"],
      ["## Installation"],
      [`${FENCE}bash`, "npm install", FENCE],
      ["## Usage"],
      [`${FENCE}bash`, "npm start", FENCE],
      ["## Contributing"],
      ["Pull requests are welcome."],
      ["## License"],
      ["MIT"],
    ),
  },
  {
    id: "daily",
    name: "Daily note",
    description: "A dated journal entry with tasks.",
    icon: "circle",
    content: blocks(
      ["# {{date}}"],
      ["## Focus"],
      ["-"],
      ["## Tasks"],
      ["- [ ]", "- [ ]"],
      ["## Notes"],
      ["-"],
      ["## Tomorrow"],
      ["-"],
    ),
  },
  {
    id: "plan",
    name: "Project plan",
    description: "Goals, scope, milestones, and risks.",
    icon: "table",
    content: blocks(
      ["# Project Plan"],
      ["## Goal"],
      ["What success looks like."],
      ["## Scope"],
      ["**In scope:**"],
      ["-"],
      ["**Out of scope:**"],
      ["-"],
      ["## Milestones"],
      ["| Milestone | Owner | Target |", "| --- | --- | --- |", "|  |  |  |"],
      ["## Risks"],
      ["- Risk \u2014 mitigation"],
    ),
  },
];
