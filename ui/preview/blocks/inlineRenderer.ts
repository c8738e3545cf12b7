import { BlockSession, type RenderUpdate } from "./blockSession";
import { SessionTexts, type RenderReply } from "./protocol";
import type { Renderer } from "./renderClient";

/**
 * Renders on the calling thread, each text at once and in one piece: for engines without
 * workers, and for tests, which then see a page as soon as the text is set.
 */
export function createInlineRenderer(receive: (reply: RenderReply) => void): Renderer {
  const sessions = new Map<number, BlockSession>();
  const texts = new SessionTexts();
  return {
    send(request) {
      if (request.type === "close") {
        sessions.delete(request.session);
        texts.delete(request.session);
        return;
      }
      let session = sessions.get(request.session);
      if (!session) sessions.set(request.session, (session = new BlockSession()));
      const pacing = { post: (update: RenderUpdate) => receive({ session: request.session, update }) };
      if (request.type === "want") void session.renderRange(request.from, request.to, request.generation, pacing);
      else void session.render(texts.apply(request), request.generation, pacing);
    },
  };
}
