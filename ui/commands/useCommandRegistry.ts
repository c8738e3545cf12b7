import { useMemo } from "react";
import { useDocumentStore } from "../stores/documentStore";
import { useSettingsStore } from "../stores/settingsStore";
import { buildCommandRegistry, type AppCommand, type CommandFlows } from "./commandRegistry";

/**
 * The command registry as the current state makes it: built again whenever the active document,
 * the theme preference or `flows` change, so it is current whenever the palette shows it.
 */
export function useCommandRegistry(flows: CommandFlows): AppCommand[] {
  const active = useDocumentStore((state) => state.documents.find((record) => record.id === state.activeId) ?? null);
  const theme = useSettingsStore((state) => state.theme);
  return useMemo(() => buildCommandRegistry({ active, theme }, flows), [active, theme, flows]);
}
