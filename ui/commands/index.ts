// The command registry, the palette that runs it, and the window-wide key bindings.
export { buildCommandRegistry, type AppCommand, type CommandFlows, type RegistryState } from "./commandRegistry";
export { CommandPalette, type CommandPaletteProps } from "./CommandPalette";
export { handleShortcutKey, shortcutFor, useKeyBindings, type ShortcutHandlers } from "./keyBindings";
export { matchesQuery, paletteItems, type PaletteItem } from "./paletteItems";
export { useCommandRegistry } from "./useCommandRegistry";
export { windowShortcuts, type WindowShortcutParts } from "./windowShortcuts";
