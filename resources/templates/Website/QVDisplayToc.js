// The contents pane of the web site: draws the entries of tocTab (QVTocTab.js) into the
// frame "toc" with the look of QVTocParas.js, opens and closes headings, and follows the
// page shown in the frame "content".
// A row of tocTab: number path ("2.0.1"), title, link, help ID, context string.

var tocCopyright = "[$X$COPYRIGHT]";
var tocTopicImage = "[$TOPIC_IMG]", tocOpenImage = "[$OPEN_IMG]", tocClosedImage = "[$CLOSED_IMG]";
var tocCurrentImage = "[$TOPIC_IMG]";
var tocHomePage = "[$HOME_INDEX_PAGE]";

var tocOpen = {};      // number path -> true while the heading is open
var tocCurrent = -1;   // row of the page shown
var tocVisited = {};   // rows opened before

// The copyright line is left out when the project has none.
if (tocCopyright.indexOf("[$X" + "$") === 0) tocCopyright = "";

function tocLevel(i) { return String(tocTab[i][0]).split(".").length - 1; }

function tocIsHeading(i) {
  return i + 1 < tocTab.length && String(tocTab[i + 1][0]).indexOf(String(tocTab[i][0]) + ".") === 0;
}

// Every heading above the row is open.
function tocShown(i) {
  var parts = String(tocTab[i][0]).split(".");
  for (var n = 1; n < parts.length; ++n)
    if (!tocOpen[parts.slice(0, n).join(".")]) return false;
  return true;
}

function tocEscape(text) { return String(text).replace(/"/g, "&quot;"); }

function tocImage(name) { return name ? '<img src="Images/' + tocEscape(name) + '" alt="">' : ""; }

function tocFrame() {
  try { return window.frames["toc"]; } catch (e) { return null; }
}

function tocRowsHtml() {
  var html = "";
  var top = tocTab.length ? tocTab[0] : null;
  if (top && top[1]) {
    var style = 'color:' + tocTitleColor + ';font-family:' + tocTitleFont + ';font-size:' + tocTitleSize + 'em;';
    if (top[2]) html += '<a class="QVTocTitle" href="' + tocEscape(top[2]) + '" target="content" style="' + style + '">' + top[1] + '</a>';
    else html += '<span class="QVTocTitle" style="' + style + '">' + top[1] + '</span>';
  }
  for (var i = 1; i < tocTab.length; ++i) {
    if (!tocShown(i)) continue;
    var level = tocLevel(i), heading = tocIsHeading(i), link = tocTab[i][2];
    var colour = i === tocCurrent ? tocActiveColor : (tocVisited[i] ? tocLastVisitedColor : tocHeadingColor);
    var style = 'color:' + colour + ';font-family:' + tocHeadingFont + ';font-size:' + tocEntrySize + 'em;' +
      (level <= mLevel ? 'font-weight:bold;' : '');
    var image = heading ? (tocOpen[tocTab[i][0]] ? tocOpenImage : tocClosedImage) : (i === tocCurrent ? tocCurrentImage : tocTopicImage);
    var cls = (heading ? 'QVTocHeading' : 'QVTocTopic') + (i === tocCurrent ? ' QVTocCurrent' : '');
    var click = heading ? 'parent.QVTocToggle(' + i + ');' : 'parent.QVTocSelect(' + i + ');';
    html += '<span class="QVTocRow" id="QVTocRow' + i + '" style="padding-left:' + (level * 16) + 'px">';
    if (link) html += '<a class="' + cls + '" href="' + tocEscape(link) + '" target="content" style="' + style + '" onclick="' + click + 'return true;">';
    else html += '<a class="' + cls + '" href="javascript:void(0)" style="' + style + '" onclick="' + click + 'return false;">';
    html += tocImage(image) + tocTab[i][1] + '</a></span>';
  }
  if (tocCopyright) html += tocCopyright;
  return html;
}

// Draws the pane; the first time it writes the whole document of the frame.
function tocDraw() {
  var frame = tocFrame();
  if (!frame) return;
  var doc;
  try { doc = frame.document; } catch (e) { return; }
  var box = doc ? doc.getElementById("QVToc") : null;
  if (box) {
    box.innerHTML = tocRowsHtml();
  } else {
    doc.open();
    doc.write('<html><head><title>Contents</title><link rel="stylesheet" type="text/css" href="QVContent.css">' +
      '<style type="text/css">body{background-color:' + tocBackColor + ';}</style></head>' +
      '<body class="QVTocBody"><div id="QVToc">' + tocRowsHtml() + '</div></body></html>');
    doc.close();
  }
  if (tocScroll && tocCurrent > 0) {
    try {
      var row = frame.document.getElementById("QVTocRow" + tocCurrent);
      if (row && row.scrollIntoView) row.scrollIntoView({ block: "nearest" });
    } catch (e) { }
  }
}

// Opens the headings above a row; with the closing behaviour every other heading closes.
function tocReveal(i) {
  if (tocBehaviour[1] === 1) tocOpen = {};
  var parts = String(tocTab[i][0]).split(".");
  for (var n = 1; n < parts.length; ++n) tocOpen[parts.slice(0, n).join(".")] = true;
}

function QVTocToggle(i) {
  var path = tocTab[i][0];
  var opening = !tocOpen[path];
  if (opening) tocReveal(i);
  tocOpen[path] = opening;
  if (tocTab[i][2]) tocSetCurrent(i);
  setTimeout(tocDraw, 0);
}

function QVTocSelect(i) {
  tocSetCurrent(i);
  setTimeout(tocDraw, 0);
}

function tocSetCurrent(i) {
  if (tocCurrent > 0) tocVisited[tocCurrent] = true;
  tocCurrent = i;
}

// A page's file as the contents name it: its path from the frameset's folder ("guide/start.htm"
// for a page in a sub-folder), whether the address is the frame's full one or a link of tocTab.
function tocFileName(address) {
  var name = String(address).split("#")[0].split("?")[0].replace(/\\/g, "/");
  var here = String(window.location.href).split("#")[0].split("?")[0];
  var folder = here.substring(0, here.lastIndexOf("/") + 1);
  if (folder && name.indexOf(folder) === 0) name = name.substring(folder.length);
  try { name = decodeURIComponent(name); } catch (e) { }
  return name.toLowerCase();
}

function tocRowOfFile(file) {
  for (var i = 1; i < tocTab.length; ++i)
    if (tocTab[i][2] && tocFileName(tocTab[i][2]) === file) return i;
  return -1;
}

function tocRowOfName(name) {
  for (var i = 1; i < tocTab.length; ++i)
    if (String(tocTab[i][4]).toLowerCase() === String(name).toLowerCase()) return i;
  return -1;
}

function tocExtension() {
  for (var i = 0; i < tocTab.length; ++i) {
    var m = /(\.[A-Za-z0-9]+)$/.exec(String(tocTab[i][2]).split("?")[0]);
    if (m) return m[1];
  }
  return ".htm";
}

// The home page's onload with the contents shown: page is the context string of the first page.
function reDisplay(page, showContents, showIndex, showSearch) {
  var row = tocRowOfName(page);
  if (row > 0) { tocReveal(row); tocSetCurrent(row); }
  if (showContents) tocDraw();
  return false;
}

// The content frame has loaded a page: the pane marks it and the address names it.
function QVContentLoaded(frame) {
  var address;
  try { address = frame.contentWindow.location.href; } catch (e) { return; }
  // The start page loading before the requested one does not count.
  if (tocRequested) {
    if (tocFileName(address) !== tocFileName(tocRequested + tocExtension())) return;
    tocRequested = "";
  }
  var row = tocRowOfFile(tocFileName(address));
  if (row > 0 && row !== tocCurrent) {
    tocReveal(row);
    tocSetCurrent(row);
    var toc = tocFrame();
    try { if (toc && toc.document.getElementById("QVToc")) tocDraw(); } catch (e) { }
  }
  if (URLMatchesCurrentPage && row > 0) {
    // A context string's folder parts ("guide\start") as the address writes them ("guide/start").
    try { window.history.replaceState(null, "", window.location.pathname + "?" + String(tocTab[row][4]).replace(/\\/g, "/")); } catch (e) { }
  }
}

// "index.htm?Name" shows the page Name in the content frame, "index.htm?guide/Name" the page
// Name of the site's folder guide; read before anything changes the address. Only a path
// inside the site's folder is taken: no scheme, no leading or doubled "/", no "..".
var tocRequested = (function () {
  var query = String(window.location.search).replace(/^\?/, "").split("&")[0];
  if (!query || query.indexOf("=") >= 0) return "";
  var name;
  try { name = decodeURIComponent(query).replace(/\\/g, "/"); } catch (e) { return ""; }
  return /^[^\/:]+(\/[^\/:]+)*$/.test(name) && name.indexOf("..") < 0 ? name : "";
})();

function QVOpenRequestedPage() {
  var content = window.frames["content"];
  if (tocRequested && content) content.location.href = tocRequested + tocExtension();
}
