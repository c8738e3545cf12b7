/*
 * Holds the JavaScript that gives the page its window.__TINDRA__ object. Calls go out through the
 * "tindra" message handler and come back as promises, while host events arrive through __emit and
 * reach the handlers that listen stored under the same name. External links and alert use the same
 * invoke path, so they depend on that handler too.
 */
#include "host/injected_scripts.hpp"

namespace tindra {

const char* const kBridgeScript = R"JS(
(() => {
  "use strict";
  if (window.__TINDRA__) return;
  const channel = window.webkit.messageHandlers.tindra;
  const listeners = new Map();

  const bridge = {
    invoke(command, args) {
      let request;
      try {
        // As JSON text: the host then reads the arguments with their keys in the page's order,
        // which files like the settings record keep.
        request = channel.postMessage(JSON.stringify({ cmd: String(command), args: args ?? {} }));
      } catch (error) {
        return Promise.reject(error instanceof Error ? error : new Error(String(error)));
      }
      return request.catch((error) => {
        throw error instanceof Error ? error : new Error(String(error));
      });
    },
    listen(event, handler) {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (payload) => handler(payload);
      listeners.get(name).add(entry);
      return () => {
        const set = listeners.get(name);
        if (set) set.delete(entry);
      };
    },
    convertFileSrc(path) {
      return "tindra-file://localhost/" + encodeURIComponent(String(path));
    },
  };
  // The host delivers its events through this one entry point.
  Object.defineProperty(bridge, "__emit", {
    value(event, payload) {
      const set = listeners.get(event);
      if (!set) return;
      for (const handler of [...set]) {
        try {
          handler(payload);
        } catch (error) {
          console.error(error);
        }
      }
    },
  });
  Object.defineProperty(window, "__TINDRA__", { value: Object.freeze(bridge) });

  // Addresses meant for a new browsing context go to the system's browser or mail program: the
  // web view itself never leaves the interface.
  const externalSchemes = new Set(["http:", "https:", "mailto:", "tel:"]);
  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!link) return;
    const wantsNewContext = link.target === "_blank" || event.ctrlKey || event.shiftKey;
    if (!wantsNewContext) return;
    let url;
    try {
      url = new URL(link.href, window.location.href);
    } catch {
      return;
    }
    if (!externalSchemes.has(url.protocol)) return;
    event.preventDefault();
    bridge.invoke("opener.open_url", { url: url.href }).catch((error) => console.error(error));
  });

  window.alert = (message) => {
    bridge.invoke("dialog.message", { message: String(message ?? "") }).catch(() => {});
  };
})();
)JS";

}  // namespace tindra
