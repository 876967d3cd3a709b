// Keeps a page's non-scrolling region in view: the heading band (id "QVNonScroll") stays at
// the top and the page's text (id "QVScroll") scrolls in the space below it. The page's own
// style places both regions at the top left and turns the body's scrolling off, so the text
// needs its own scrolling box that starts under the band; the band's height follows its
// content (pictures, a wider or narrower window), so it is measured again on load and resize.
function QVNonscrollLayout() {
  var band = document.getElementById("QVNonScroll");
  var text = document.getElementById("QVScroll");
  if (!band || !text) return;
  band.style.position = "absolute";
  band.style.top = "0";
  band.style.left = "0";
  band.style.right = "0";
  text.style.position = "absolute";
  text.style.left = "0";
  text.style.right = "0";
  text.style.bottom = "0";
  text.style.top = band.offsetHeight + "px";
  text.style.overflow = "auto";
}
if (window.addEventListener) {
  window.addEventListener("DOMContentLoaded", QVNonscrollLayout);
  window.addEventListener("load", QVNonscrollLayout);
  window.addEventListener("resize", QVNonscrollLayout);
} else if (window.attachEvent) {
  window.attachEvent("onload", QVNonscrollLayout);
  window.attachEvent("onresize", QVNonscrollLayout);
}
