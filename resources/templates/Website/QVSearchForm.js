// The search form of the search page and of the results page: the query goes into the
// cookie "d", which the search script reads, and into the results page's address as well
// ("?d="), for a browser that keeps no cookie for a site opened from the disk; the results
// open in the content frame.
function QVSearchSubmit(form) {
  var query = form && form.d ? form.d.value : "";
  document.cookie = "d=" + escape(query) + "; path=/; SameSite=Lax";
  var target = window;
  try {
    if (window.top && window.top.frames && window.top.frames["content"]) target = window.top.frames["content"];
  } catch (e) {
    target = window;
  }
  target.location.href = "[$RESULTS]?d=" + encodeURIComponent(query);
  return false;
}

// Whether the browser keeps cookies here (not for a site opened from the disk, in some
// browsers): search pages of an author's own may ask.
function QVCookiesWork() {
  document.cookie = "QVCookieTest=1; path=/; SameSite=Lax";
  var works = document.cookie.indexOf("QVCookieTest=1") >= 0;
  document.cookie = "QVCookieTest=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/";
  return works;
}
