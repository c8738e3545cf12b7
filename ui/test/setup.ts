import { createInlineRenderer } from "../preview/blocks/inlineRenderer";
import { useRenderer } from "../preview/blocks/renderClient";

// Previews render on the test's own thread, so that a page is there as soon as its text is set.
useRenderer(createInlineRenderer);
