// The folder explorer: its panel, the user's open-folder flow and the session's way in.
export { ExplorerPanel, type ExplorerPanelProps } from "./ExplorerPanel";
export { explorerSessionFolder, openFolderFlow } from "./openFolder";
