// Templates for new documents: the built-in ones, the user's templates folder and the chooser.
export { TemplateChooser, type TemplateChooserProps } from "./TemplateChooser";
export { BUILT_IN_TEMPLATES, type BuiltInTemplate } from "./builtInTemplates";
export { fillPlaceholders } from "./placeholders";
