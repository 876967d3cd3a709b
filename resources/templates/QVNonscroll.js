// Keeps a page's non-scrolling region in view: the element with id "QVNonscrollRegion"
// stays at the top and the rest of the page scrolls below it.
function QVNonscrollLayout() {
  var region = document.getElementById("QVNonscrollRegion");
  var body = document.getElementById("QVScrollRegion");
  if (!region || !body) return;
  region.style.position = "fixed";
  region.style.top = "0";
  region.style.left = "0";
  region.style.right = "0";
  region.style.zIndex = "10";
  body.style.marginTop = region.offsetHeight + "px";
}
if (window.addEventListener) {
  window.addEventListener("load", QVNonscrollLayout);
  window.addEventListener("resize", QVNonscrollLayout);
} else if (window.attachEvent) {
  window.attachEvent("onload", QVNonscrollLayout);
  window.attachEvent("onresize", QVNonscrollLayout);
}
