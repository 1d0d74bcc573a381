// Offline notice of the main window: when a page finishes loading with nothing in it, cover
// the window with a short explanation, the app's address, "Try again" and "Open in browser".
// Runs at document start in the main frame of every document; exposes nothing to the page.
(() => {
  "use strict";

  // Filled in by the program as a JavaScript string literal.
  const APP_URL = "@APP_URL@";
  // Names the machine as its owner would.
  const COMPUTER = /^Mac/.test(navigator.platform) ? "Mac" : "computer";

  const STYLE = `
:root { color-scheme: light dark }
#ql-offline { position: fixed; inset: 0; z-index: 2147483647; display: flex; align-items: center; justify-content: center; background: #F7F6F3; color: #1E1D1A; font: 13px/1.5 -apple-system, BlinkMacSystemFont, "SF Pro Text", system-ui, sans-serif; -webkit-font-smoothing: antialiased; -webkit-user-select: none; user-select: none }
#ql-offline .box { max-width: 30rem; padding: 0 32px; text-align: center }
#ql-offline h1 { margin: 0 0 8px; font-size: 17px; font-weight: 600; letter-spacing: -.012em }
#ql-offline p { margin: 0; color: #5C5A54; font-size: 13px }
#ql-offline .addr { margin-top: 14px; color: #8A8780; font-size: 11px; word-break: break-all }
#ql-offline .row { margin-top: 22px; display: flex; gap: 8px; justify-content: center }
#ql-offline button { height: 28px; padding: 0 14px; border-radius: 6px; font: inherit; font-weight: 500; cursor: pointer; border: 1px solid #C9C7BF; background: #fff; color: #1E1D1A; transition: filter .1s ease }
#ql-offline button.primary { background: #1E1D1A; color: #F7F6F3; border-color: #1E1D1A }
#ql-offline button:active { filter: brightness(.96) }
@media (prefers-color-scheme: dark) {
  #ql-offline { background: #1A1917; color: #EFEEEB }
  #ql-offline p { color: #B4B1AA }
  #ql-offline .addr { color: #807D76 }
  #ql-offline button { background: #21211F; color: #EFEEEB; border-color: #55534F }
  #ql-offline button.primary { background: #EFEEEB; color: #1A1917; border-color: #EFEEEB }
}
`;

  // A server that sent nothing leaves no script and no text; an app that is starting up has
  // scripts even before it renders, so any script element means "not empty".
  function looksEmpty() {
    if (!document.body) return true;
    if (document.getElementsByTagName("script").length > 0) return false;
    return document.body.innerText.trim().length === 0;
  }

  function element(tag, attributes, text) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function draw() {
    if (document.getElementById("ql-offline")) return;
    // Without a body the document is not an HTML page (an SVG or other XML document that the
    // engine shows as it is): it has nowhere to hold the notice's markup, and adding markup to
    // its root would change the very document on screen. It stays as the server sent it.
    if (!document.body) return;

    document.documentElement.setAttribute("data-ql-offline", "");
    const style = element("style", {}, STYLE);

    const container = element("div", { id: "ql-offline" });
    const box = element("div", { class: "box", role: "alert" });
    const address = element("div", { class: "addr" });
    const row = element("div", { class: "row" });
    const retry = element("button", { class: "primary", id: "ql-retry" }, "Try again");
    const open = element("button", { id: "ql-open" }, "Open in browser");
    row.append(retry, open);
    box.append(
      element("h1", {}, "Quillora is not responding"),
      element(
        "p",
        {},
        "The app reached the server but it sent nothing back. This is the service, not your " +
          COMPUTER +
          ", " +
          "so it is usually over in a few minutes."
      ),
      address,
      row
    );
    container.append(box);

    (document.head || document.documentElement).append(style);
    document.body.append(container);
    address.textContent = APP_URL;

    // replace() keeps the empty page out of the history, so Back does not return to it.
    retry.addEventListener("click", () => location.replace(APP_URL));
    // The shell hands new-window requests to the system's browser.
    open.addEventListener("click", () => window.open(APP_URL, "_blank"));
  }

  function check() {
    if (looksEmpty()) draw();
  }

  // Waiting for the full load, not the end of parsing, gives script-rendered apps their chance
  // before the notice could cover them by mistake.
  if (document.readyState === "complete") check();
  else window.addEventListener("load", check);
})();
