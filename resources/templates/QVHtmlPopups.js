// HTML popups: a page shown in a small frame over the page, closed by a click elsewhere
// or by Escape. x, y: the position, -1 for beside the mouse; width in pixels.
var QVPopupFrame = null;
var QVLastMouse = { x: 20, y: 20 };

document.onmousemove = function (e) {
  e = e || window.event;
  QVLastMouse.x = e.clientX;
  QVLastMouse.y = e.clientY;
};

function HideHtmlPopup() {
  if (QVPopupFrame) {
    QVPopupFrame.parentNode.removeChild(QVPopupFrame);
    QVPopupFrame = null;
  }
}

function DisplayHtmlPopup(url, x, y, width) {
  HideHtmlPopup();
  var frame = document.createElement("iframe");
  frame.src = url;
  frame.style.position = "absolute";
  frame.style.width = (width > 0 ? width : 240) + "px";
  frame.style.height = "120px";
  frame.style.border = "1px solid #808080";
  frame.style.background = "#FFFFE1";
  frame.style.zIndex = "100";
  var scrollX = window.pageXOffset || document.documentElement.scrollLeft || 0;
  var scrollY = window.pageYOffset || document.documentElement.scrollTop || 0;
  frame.style.left = ((x >= 0 ? x : QVLastMouse.x + 8) + scrollX) + "px";
  frame.style.top = ((y >= 0 ? y : QVLastMouse.y + 8) + scrollY) + "px";
  frame.onload = function () {
    try {
      var doc = frame.contentWindow.document;
      frame.style.height = (doc.body.scrollHeight + 16) + "px";
      doc.onclick = HideHtmlPopup;
    } catch (e) { /* another origin: keep the default height */ }
  };
  document.body.appendChild(frame);
  setTimeout(function () { document.onclick = HideHtmlPopup; }, 0);
  return false;
}

document.onkeydown = function (e) {
  e = e || window.event;
  if (e.keyCode === 27) HideHtmlPopup();
};
