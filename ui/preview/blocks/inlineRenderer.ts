import { BlockSession } from "./blockSession";
import { applyEdit, type RenderReply } from "./protocol";
import type { Renderer } from "./renderClient";

/**
 * Renders on the calling thread, each text at once and in one piece: for engines without
 * workers, and for tests, which then see a page as soon as the text is set.
 */
export function createInlineRenderer(receive: (reply: RenderReply) => void): Renderer {
  const sessions = new Map<number, BlockSession>();
  const texts = new Map<number, string>();
  return {
    send(request) {
      if (request.type === "close") {
        sessions.delete(request.session);
        texts.delete(request.session);
        return;
      }
      const text = request.type === "edit" ? applyEdit(texts.get(request.session) ?? "", request) : request.text;
      texts.set(request.session, text);
      let session = sessions.get(request.session);
      if (!session) sessions.set(request.session, (session = new BlockSession()));
      void session.render(text, request.generation, {
        post: (update) => receive({ session: request.session, update }),
      });
    },
  };
}
