import { useEffect, useRef } from "react";

/**
 * The application root. Marks the document as ready (`data-ready="true"` on the root element)
 * once its first render is in the page; end-to-end tests wait for that mark before acting.
 */
export function App() {
  const ref = useRef<HTMLElement>(null);

  useEffect(() => {
    const rootElement = ref.current?.ownerDocument.documentElement;
    if (!rootElement) return;
    rootElement.dataset.ready = "true";
    return () => {
      delete rootElement.dataset.ready;
    };
  }, []);

  return (
    <main ref={ref} className="app">
      <h1>Tindra Markdown</h1>
    </main>
  );
}
