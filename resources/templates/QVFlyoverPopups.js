// Flyover popups: a hidden DIV of the page ("QVFlyoverPopup" + number) shown beside the
// mouse while it rests on the link, with the theme's arrow pointing back at the link. The
// compile writes the theme into the settings below.
// (Numbers are read from texts, so that the script runs before the theme is written too.)
var QVFlyoverShowArrow = parseInt("[$SHOW_ARROW]", 10) || 0;
var QVFlyoverArrowDown = "[$DOWN_ARROW]";
var QVFlyoverArrowUp = "[$UP_ARROW]";
var QVFlyoverArrowReveal = parseInt("[$ARROW_HEIGHT_TO_REVEAL]", 10) || 11, QVFlyoverDistance = parseInt("[$DISTANCE_FROM_LINK]", 10) || 0;
var QVFlyoverOperaAdjustment = parseInt("[$OPERA_ADJUSTMENT]", 10) || 1;
var QVFlyoverIEAdjustment = parseInt("[$IE_ADJUSTMENT]", 10) || 6;

var QVFlyoverShown = null;
var QVFlyoverArrowImage = null;
var QVFlyoverMouse = { x: 0, y: 0 };

document.onmousemove = function (e) {
  e = e || window.event;
  QVFlyoverMouse.x = e.clientX;
  QVFlyoverMouse.y = e.clientY;
};

// The theme names its arrows by their place among the themes; the compile copies each into
// the output's Images folder under its bare file name, which is where the page finds it.
function QVFlyoverArrowAddress(name) {
  return "Images/" + String(name).substring(String(name).lastIndexOf("/") + 1);
}

function QVFlyoverArrow(name) {
  if (!QVFlyoverShowArrow || !name || name.indexOf("[" + "$") === 0) return null;
  var src = QVFlyoverArrowAddress(name);
  if (!QVFlyoverArrowImage) {
    QVFlyoverArrowImage = document.createElement("img");
    QVFlyoverArrowImage.className = "QVFlyoverArrow";
    QVFlyoverArrowImage.id = "QVFlyoverArrow";
    QVFlyoverArrowImage.alt = "";
    document.body.appendChild(QVFlyoverArrowImage);
  }
  if (QVFlyoverArrowImage.getAttribute("src") !== src) QVFlyoverArrowImage.src = src;
  return QVFlyoverArrowImage;
}

function QVDisplayFlyoverPopup(id, width) {
  // The link's own mouse event places the popup: a mouse that came onto the link in one move,
  // or a page scrolled under a resting mouse, left no move of its own there.
  var ev = window.event;
  if (ev && typeof ev.clientX === "number") {
    QVFlyoverMouse.x = ev.clientX;
    QVFlyoverMouse.y = ev.clientY;
  }
  QVHideFlyoverPopup();
  var div = document.getElementById(id);
  if (!div) return;
  var scrollX = window.pageXOffset || document.documentElement.scrollLeft || 0;
  var scrollY = window.pageYOffset || document.documentElement.scrollTop || 0;
  var viewWidth = window.innerWidth || document.documentElement.clientWidth;
  var viewHeight = window.innerHeight || document.documentElement.clientHeight;
  div.style.position = "absolute";
  if (width > 0) div.style.width = width + "px";
  div.style.visibility = "hidden";
  div.style.display = "block";
  var left = QVFlyoverMouse.x - 12;
  var room = viewWidth - div.offsetWidth - 16;
  if (left > room) left = Math.max(0, room);
  if (left < 0) left = 0;
  // Below the link while it fits, else above it; the arrow points back at the link.
  var gap = QVFlyoverDistance + (QVFlyoverShowArrow ? QVFlyoverArrowReveal : 12);
  var below = QVFlyoverMouse.y + gap + div.offsetHeight < viewHeight;
  var top = below ? QVFlyoverMouse.y + gap : QVFlyoverMouse.y - gap - div.offsetHeight;
  div.style.left = (left + scrollX) + "px";
  div.style.top = (Math.max(0, top) + scrollY) + "px";
  div.style.visibility = "visible";
  QVFlyoverShown = div;
  var arrow = QVFlyoverArrow(below ? QVFlyoverArrowUp : QVFlyoverArrowDown);
  if (arrow) {
    arrow.style.left = (QVFlyoverMouse.x - 6 + scrollX) + "px";
    arrow.style.top = (below ? QVFlyoverMouse.y + QVFlyoverDistance + 2 + scrollY
                             : QVFlyoverMouse.y - QVFlyoverDistance - QVFlyoverArrowReveal - 2 + scrollY) + "px";
    arrow.style.visibility = "visible";
  }
}

function QVHideFlyoverPopup() {
  if (QVFlyoverShown) {
    QVFlyoverShown.style.visibility = "hidden";
    QVFlyoverShown.style.display = "none";
    QVFlyoverShown = null;
  }
  if (QVFlyoverArrowImage) QVFlyoverArrowImage.style.visibility = "hidden";
}
