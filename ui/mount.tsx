import { StrictMode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { App } from "./shell/App";

/**
 * Mounts the application root into the element with the id "root" of `doc` and returns the
 * React root. Throws "Root element not found" when the document has no such element, so a
 * broken entry document stops start-up instead of showing an empty window.
 */
export function mountApp(doc: Document): Root {
  const container = doc.getElementById("root");
  if (!container) {
    throw new Error("Root element not found");
  }
  const root = createRoot(container);
  root.render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  return root;
}
