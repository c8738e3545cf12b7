import { realDocumentsSuite } from "./realDocumentsSuite";

realDocumentsSuite(1, 2);
