// The colour of search-word marks; the compile puts the author's colour here.
var HighlightColor="yellow";
