// Keeps the address bar of the frameset naming the page shown, so that it can be
// bookmarked ("index.htm?Page"); used by the keywords page and the search results.
function QVShowPageInUrl(address) {
  try {
    if (typeof URLMatchesCurrentPage !== "undefined" && !URLMatchesCurrentPage) return;
    if (!window.top || window.top === window) return;
    var top = window.top;
    // A page in a sub-folder of the site keeps its folder ("index.htm?guide/Name").
    var name = String(address).split("#")[0].split("?")[0].replace(/\\/g, "/");
    var here = String(top.location.href).split("#")[0].split("?")[0];
    var folder = here.substring(0, here.lastIndexOf("/") + 1);
    name = folder && name.indexOf(folder) === 0 ? name.substring(folder.length) : name.substring(name.lastIndexOf("/") + 1);
    name = name.replace(/\.[A-Za-z0-9]+$/, "");
    if (!name) return;
    var path = top.location.pathname;
    if (top.history && top.history.replaceState) top.history.replaceState(null, "", path + "?" + name);
  } catch (e) {
    // A frameset of another origin, or a file:// address the browser will not change.
  }
}

// The onclick of generated links: the link itself still opens its page.
function setUrlByHref(anchor) {
  if (anchor && anchor.href) QVShowPageInUrl(anchor.href);
  return true;
}
