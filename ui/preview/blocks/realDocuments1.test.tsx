import { realDocumentsSuite } from "./realDocumentsSuite";

realDocumentsSuite(0, 2);
