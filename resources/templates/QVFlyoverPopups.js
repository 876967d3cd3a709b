// Flyover popups: a hidden DIV of the page ("QVFlyoverPopup" + number) shown beside the
// mouse while it rests on the link.
var QVFlyoverShown = null;
var QVFlyoverMouse = { x: 0, y: 0 };

document.onmousemove = function (e) {
  e = e || window.event;
  QVFlyoverMouse.x = e.clientX;
  QVFlyoverMouse.y = e.clientY;
};

function QVDisplayFlyoverPopup(id, width) {
  QVHideFlyoverPopup();
  var div = document.getElementById(id);
  if (!div) return;
  var scrollX = window.pageXOffset || document.documentElement.scrollLeft || 0;
  var scrollY = window.pageYOffset || document.documentElement.scrollTop || 0;
  div.style.position = "absolute";
  if (width > 0) div.style.width = width + "px";
  var left = QVFlyoverMouse.x + 12;
  var room = (window.innerWidth || document.documentElement.clientWidth) - (width > 0 ? width : 240) - 16;
  if (left > room) left = Math.max(0, room);
  div.style.left = (left + scrollX) + "px";
  div.style.top = (QVFlyoverMouse.y + 12 + scrollY) + "px";
  div.style.visibility = "visible";
  div.style.display = "block";
  QVFlyoverShown = div;
}

function QVHideFlyoverPopup() {
  if (QVFlyoverShown) {
    QVFlyoverShown.style.visibility = "hidden";
    QVFlyoverShown.style.display = "none";
    QVFlyoverShown = null;
  }
}
