// What the contents pane looks like and how it behaves; the web compile fills it in from
// the project's web-site options.
var tocBackColor = "[$BACK_COLOR]",
  tocHeadingColor = "[$HEADING_COLOR]",
  tocLastVisitedColor = "[$LAST_VISITED_COLOR]",
  tocActiveColor = "[$ACTIVE_COLOR]",
  tocTitleColor = "[$TITLE_COLOR]",
  // Entries up to this level (0 at the top) are written in bold; -1 for none.
  mLevel = 1,
  tocTitleSize = "[$TITLE_SIZE]",
  tocHeadingSize = "[$HEADING_SIZE]",
  tocEntrySize = 0.8,
  tocTitleSizeIE = "[$TITLE_SIZE_IE]",
  tocHeadingSizeIE = "[$HEADING_SIZE_IE]",
  tocTitleFont = "[$TITLE_FONT]",
  tocHeadingFont = "[$HEADING_FONT]",
  // Scroll the current entry into view.
  tocScroll=true,
  // Second value: 1 closes the other headings when one opens, 2 leaves them open.
  tocBehaviour = new Array(2,0),
  // The address bar names the page shown.
  URLMatchesCurrentPage = true;
