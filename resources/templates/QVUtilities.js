// Helpers every generated page may call.

// Shows or hides an expandable paragraph. id: the paragraph's DIV, its id ("ExpPara12") or
// its number; image (optional): the expander image element or its id, with the sources for
// the hidden and the visible state.
function QVToggleHiddenParagraphs(id, image, hiddenSrc, visibleSrc) {
  // The pages pass the elements themselves (by their ids as globals); a name that several
  // elements share gives a collection, of which the first counts.
  function element(x, prefix) {
    if (x && typeof x === "object" && !x.nodeType && x.length !== undefined) x = x[0];
    if (x && typeof x === "object" && x.nodeType === 1) return x;
    if (x === undefined || x === null) return null;
    var name = (typeof x === "number" || /^[0-9]+$/.test(String(x))) ? prefix + x : String(x);
    return document.getElementById(name);
  }
  var div = element(id, "ExpPara");
  if (!div) return false;
  var show = (div.style.display === "none");
  div.style.display = show ? "" : "none";
  var img = element(image, "ExpParaStateImage");
  if (img && hiddenSrc && visibleSrc) img.src = show ? visibleSrc : hiddenSrc;
  return false;
}

// The file name of an address without its folder, query, anchor and a known page extension.
function extractFileNameWithoutKnownExtension(address) {
  var name = String(address);
  name = name.split("#")[0].split("?")[0];
  name = name.substring(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);
  return name.replace(/\.(html?|xhtml?|php|asp|aspx)$/i, "");
}

// A parameter of the page's query string, decoded; "" when it is missing.
function getParameterByName(name, address) {
  var query = String(address === undefined ? window.location.search : address);
  var escaped = name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  var match = new RegExp("[?&]" + escaped + "(=([^&#]*)|&|#|$)").exec(query);
  if (!match || !match[2]) return "";
  return decodeURIComponent(match[2].replace(/\+/g, " "));
}

// Opens a page of the web site's frameset: page in the content frame; showContents,
// showIndex, showSearch choose the navigation page.
function reDisplay(page, showContents, showIndex, showSearch) {
  var frames = window.top.frames;
  var content = frames["content"] || frames["FrameContent"];
  var nav = frames["toc"] || frames["FrameToc"];
  if (page && page !== "Top" && content) {
    var target = /\.[A-Za-z0-9]+$/.test(page) ? page : page + ".htm";
    content.location.href = target;
  }
  if (nav) {
    if (showContents) nav.location.href = "QVContents.htm";
    else if (showIndex) nav.location.href = "QVKeywords.htm";
    else if (showSearch) nav.location.href = "QVSearch.htm";
  }
  return false;
}
