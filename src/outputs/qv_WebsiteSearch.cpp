// The web site's search script "QVSearch.js": its globals, the records the page writer adds
// (one per page) and the engine the results page runs in the visitor's browser.

#include "outputs/qv_WebsiteRun.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlText.h"
#include "data/qv_DataHost.h"

#include <QCheckBox>

namespace qv {

namespace {

// The weight of property n: its default when it is empty or does not begin with a digit (the
// property then takes the default too), or when it is not a whole number.
int Weight(TWebsiteRun &run, int n, int def)
{
    // Blanks around the number are dropped before the tests, so a property holding " 20 " gives
    // 20. The three weights are read one by one and nothing here makes them add up to 100 or keeps
    // them below it. A larger number is passed to the script as it stands.
    const QString v = run.P(n).trimmed();
    // The emptiness test must come first, because at(0) needs at least one character. A sign is
    // not a digit, so "-5" is overwritten with the default and the weights that reach the engine
    // are not negative. After SetP the project shows the weight that is really in use.
    if (v.isEmpty() || !v.at(0).isDigit()) {
        run.SetP(n, QString::number(def));
        return def;
    }
    bool ok = false;
    const int value = v.toInt(&ok);
    // Text that begins with a digit but is no whole number, such as "25%" or "2.5", and a number
    // too large for an int all end here with ok false. The default is used for this run, but the
    // property keeps what was typed, unlike in the branch above.
    return ok ? value : def;
}

// Gives the caption that stands before a hit's rank in the results list, and stores corrections in
// property 165 on the way. An empty result can mean "not wanted" or "wanted without words".
// WebsiteSearchEngine tells the two apart by testing property 164 itself.
QString RankText(TWebsiteRun &run)
{
    if (run.P(164) != QLatin1String("Yes"))
        return {};
    // kx starts as null in TWebsiteRun, so its file name may only be taken behind this check.
    const QString settings = run.kx ? run.kx->IniFile : QString();
    // RankedBefore is a one-time switch kept in the settings file. While it is 0, property 165 is
    // overwritten with the standard caption, whatever it held, and the switch is set to 1. From
    // then on this block is passed over, so a caption that was changed or emptied afterwards is
    // kept.
    if (ReadIniInteger(settings, QStringLiteral("IDE"), QStringLiteral("RankedBefore"), 0) == 0) {
        WriteIniInteger(settings, QStringLiteral("IDE"), QStringLiteral("RankedBefore"), 1);
        run.SetP(165, LoadStrW(QStringLiteral("IDS_RANK")));
    }
    // Read only now, so that a caption stored by the block above is already the one used in this
    // run.
    QString caption = run.P(165);
    // A caption of just "N" or "Y" counts as no caption and is cleared in the property too. The
    // comparison is exact: "No" or "y" would be shown to the visitor as typed.
    if (caption == QLatin1String("N") || caption == QLatin1String("Y")) {
        caption.clear();
        run.SetP(165, caption);
    }
    return caption;
}

// Turns a text into a complete script literal, with its single quotes. The engine's variables are
// plain statements, so one literal left open by a quote or a line break would be a syntax error,
// and the browser would then run nothing of the script, records included.
QString JsSingleQuoted(QString text)
{
    // A carriage return becomes a blank and a line feed is dropped, so the pair gives exactly one
    // blank: "no\r\nhits" becomes "no hits". A line feed standing alone joins its neighbours:
    // "no\nhits" becomes "nohits".
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    // The apostrophe is exchanged, not escaped, so the visitor sees "Don`t" for "Don't". This also
    // keeps the next line simple: it doubles each backslash it meets, and would double one put
    // before a quote here.
    text.replace(QLatin1Char('\''), QLatin1Char('`'));
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Gives the text for a search without hits. The author's variable wins over the built-in message.
// The engine writes the result into the page unchanged, so it is HTML and markup in the variable
// takes effect, unlike the search pages' texts, which FillSearchPages escapes.
QString NoMatchText(TWebsiteRun &run)
{
    const QString marker = QStringLiteral("[$SEARCH_NO_MATCHES]");
    const QString variable = run.Dialog.ReplaceDmVariables(marker);
    // Getting the marker back unchanged means that nothing was put in its place. That case and an
    // empty value both lead to the built-in text.
    if (variable != marker && !variable.isEmpty())
        return variable;
    // The three sentences are joined by "<br>" and not by line breaks, because JsSingleQuoted
    // would turn those into blanks or drop them.
    return QStringList{LoadStrW(QStringLiteral("IDS_SEARCH_NO_MATCHES")), LoadStrW(QStringLiteral("IDS_SPELL_KEYWORDS_CORRECTLY")),
                       LoadStrW(QStringLiteral("IDS_TRY_DIFFERENT_SEARCH"))}
        .join(QStringLiteral("<br>"));
}

// The engine; %1 to %7: the three weights, ranking on (1/0), the rank caption, the
// percentage symbol and the no-match text.
const char *const kEngine = R"JS(// ---- The search engine: runs when the results page loads ----
var iTitlePercentage = %1;
var iKeywordsPercentage = %2;
var iHelpTextPercentage = %3;
var bRankShown = %4;
var sRankCaption = %5;
var sRankSymbol = %6;
var sNoMatches = %7;

// The query and the hits. A results page of the author's own may read them at any time, also
// before it calls any function below: read, they search first (once), as those functions do.
var jse_d = "", jse_arFound = new Array(), jse_iFound = 0;
Object.defineProperty(window, "d", { configurable: true,
  get: function () { jse_ready(); return jse_d; }, set: function (v) { jse_d = v; bQuery = true; } });
Object.defineProperty(window, "arFound", { configurable: true,
  get: function () { jse_ready(); return jse_arFound; }, set: function (v) { jse_arFound = v; } });
Object.defineProperty(window, "iFound", { configurable: true,
  get: function () { jse_ready(); return jse_iFound; }, set: function (v) { jse_iFound = v; } });
var bExact = false;
var arIncluded = new Array();
// The hits in arFound's order: their records' numbers in s and their ranks.
var arFoundRecord = new Array();
var arFoundRank = new Array();

var bSearched = false;
// False while no query came (from the cookie, the page's address, or the page setting d):
// then nothing is searched and nothing listed, rather than every page for an empty query.
var bQuery = false;

// The query from the cookie; without one there, from the page's address ("?d=", which the
// site's search form adds): a browser that keeps no cookie for a page opened from the disk
// still gets the query.
function jse_query() {
  var parts = String(document.cookie).split(";");
  for (var i = 0; i < parts.length; ++i) {
    var part = parts[i].replace(/^\s+/, "");
    if (part.indexOf("d=") === 0) {
      try { d = unescape(part.substring(2)); } catch (e) { d = part.substring(2); }
      return;
    }
  }
  var fields = String(window.location.search).replace(/^\?/, "").split("&");
  for (var i = 0; i < fields.length; ++i) {
    if (fields[i].indexOf("d=") === 0) {
      var value = fields[i].substring(2);
      try { d = decodeURIComponent(value); } catch (e) { d = unescape(value); }
      return;
    }
  }
}

// Reads the query and searches, once: at the results page's first call of return_query,
// num_jse or out_jse, or when the page has been read. Not from this file's own top level:
// Chromium notes where a script reads the cookie, and with the records' top level on the
// stack it parses all of the records again to find the place (50-60 ms over 10,000 pages
// on a first visit, before anything is shown).
function jse_ready() {
  if (!bSearched) { bSearched = true; jse_query(); jse_search(); }
}

// A term as a case-insensitive pattern; a term that is no valid expression ("c++", "(")
// is looked for as it stands. A term of characters that have no case ("12", "1.2") matches
// the same without the flag, and is then looked for as plain text by the browser's fast
// search instead of a case-folding scan of every record; escapes and classes can stand
// for letters ("\101", "[0-Z]"), so a term with either keeps the flag.
function jse_pattern(term) {
  try {
    var t = String(term);
    if (t.indexOf("\\") < 0 && t.indexOf("[") < 0 && t.toLowerCase() === t && t.toUpperCase() === t) return new RegExp(t);
    return new RegExp(term, "i");
  } catch (e) {
    return new RegExp(String(term).replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "i");
  }
}

// (A text without the characters is returned as it is: a list of thousands of hits asks
// for these thousands of times.)
function jse_escape(text) {
  var t = String(text);
  if (!/[&<>"]/.test(t)) return t;
  return t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// Plain record text shown in the page: no markup of its own.
function jse_text(text) {
  var t = String(text);
  if (t.indexOf("<") < 0 && t.indexOf(">") < 0) return t;
  return t.replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

// A hit links only to a page of the site: a relative name, without a scheme (browsers drop
// blanks and control characters inside an address, so "java script:" counts as one), and
// not from the server's root or another host. Anything else gives "".
function jse_page(name) {
  if (/^[A-Za-z0-9_][A-Za-z0-9_.\-]*$/.test(name)) return String(name);
  var n = String(name).replace(/[\u0000-\u0020\u007f]/g, "");
  var end = n.search(/[\/?#]/);
  if (n === "" || n.charAt(0) === "/" || n.charAt(0) === "\\" || (end < 0 ? n : n.substring(0, end)).indexOf(":") >= 0) return "";
  return n;
}

// The terms of the query: included ones (as typed) for the rank, and the patterns.
function jse_terms(query, stripSigns) {
  var words = String(query).split(" ");
  var included = new Array(), excluded = new Array();
  arIncluded = new Array();
  for (var i = 0; i < words.length; ++i) {
    var w = words[i];
    if (w === "") continue;
    var minus = w.charAt(0) === "-";
    if (!minus) arIncluded[arIncluded.length] = w;
    if (stripSigns && (minus || w.charAt(0) === "+")) w = w.substring(1);
    if (w === "") continue;
    if (minus) excluded[excluded.length] = jse_pattern(w);
    else included[included.length] = jse_pattern(w);
  }
  return { included: included, excluded: excluded };
}

function jse_weight(weight, field, patterns, floor) {
  var n = patterns.length, found = 0;
  for (var i = 0; i < n; ++i) if (patterns[i].test(field)) ++found;
  if (n > 0 && found < n) weight = Math.round(weight * found / n);
  return weight < floor ? (floor === 1 ? 1 : 0) : weight;
}

// patterns: the included terms' patterns, made once per search (a hit otherwise made them
// again for itself).
function jse_rank(record, patterns) {
  if (!patterns) {
    patterns = new Array();
    for (var i = 0; i < arIncluded.length; ++i) patterns[i] = jse_pattern(arIncluded[i]);
  }
  var es = record.split("^");
  var title = jse_weight(iTitlePercentage, es[0] || "", patterns, 0);
  var keywords = jse_weight(iKeywordsPercentage, es[3] || "", patterns, 1);
  if (keywords <= 0) keywords = 1;
  var text = jse_weight(iHelpTextPercentage, (boFTS === 1 ? es[4] : es[2]) || "", patterns, 0);
  return title + keywords + text;
}

// jse_rank for terms found in the record at firstAt[i], which match only inside one field:
// where firstSure[i] says it is the first match, a field before its field does not hold the
// term.
function jse_rank_found(record, patterns, firstAt, firstSure) {
  // Where the first five "^" stand: field f (as split gives it) lies between the one before
  // it and its own, the last field running to the record's end.
  var seps = new Array(), at = record.indexOf("^");
  while (at >= 0 && seps.length < 5) { seps[seps.length] = at; at = record.indexOf("^", at + 1); }
  function field(f) {
    if (f > seps.length) return "";
    return record.substring(f === 0 ? 0 : seps[f - 1] + 1, f < seps.length ? seps[f] : record.length);
  }
  function fieldOf(pos) {
    var f = 0;
    while (f < seps.length && seps[f] < pos) ++f;
    return f;
  }
  var textField = boFTS === 1 ? 4 : 2;
  var n = patterns.length, inTitle = 0, inKeywords = 0, inText = 0;
  var keywords = null, text = null;
  for (var i = 0; i < n; ++i) {
    // The match's own field holds the term; a field after it may, and so may one before a
    // match that need not be the first.
    var f = fieldOf(firstAt[i]), before = !firstSure[i];
    if (f === 0 || (before && patterns[i].test(field(0)))) ++inTitle;
    if (f === 3 || ((f < 3 || before) && patterns[i].test(keywords === null ? (keywords = field(3)) : keywords))) ++inKeywords;
    if (f === textField || ((f < textField || before) && patterns[i].test(text === null ? (text = field(textField)) : text))) ++inText;
  }
  function weight(w, found, floor) {
    if (n > 0 && found < n) w = Math.round(w * found / n);
    return w < floor ? (floor === 1 ? 1 : 0) : w;
  }
  var k = weight(iKeywordsPercentage, inKeywords, 1);
  if (k <= 0) k = 1;
  return weight(iTitlePercentage, inTitle, 0) + k + weight(iHelpTextPercentage, inText, 0);
}

function compareNum(a, b) {
  return parseInt(a.split("^")[0], 10) - parseInt(b.split("^")[0], 10);
}

function jse_search() {
  bSearched = true;
  arFound = new Array();
  var query = String(d);
  if (!bQuery) { arFoundRecord = new Array(); arFoundRank = new Array(); iFound = 0; return; }
  bExact = query.length >= 2 && query.charAt(0) === '"' && query.charAt(query.length - 1) === '"';
  var hits = new Array(), ranks = new Array(), patterns = new Array();
  if (bExact) {
    query = query.replace(/"/g, "");
    jse_terms(query, false);
    for (var i = 0; i < arIncluded.length; ++i) patterns[i] = jse_pattern(arIncluded[i]);
    var phrase = jse_pattern(query);
    for (var r = 0; r < s.length; ++r)
      if (phrase.test(s[r])) { hits[hits.length] = r; ranks[ranks.length] = jse_rank(s[r], patterns); }
  } else {
    var terms = jse_terms(query, true);
    for (var i = 0; i < arIncluded.length; ++i) patterns[i] = jse_pattern(arIncluded[i]);
    var included = terms.included, excluded = terms.excluded;
    // Terms of plain characters (no "^", no expression) match inside one field: where the
    // search found a term first tells which fields before it do not hold it, so that the
    // rank looks only at the fields after it.
    var plain = included.length === patterns.length;
    for (var i = 0; plain && i < arIncluded.length; ++i) plain = !/[\\^$.*+?()[\]{}|\/]/.test(String(arIncluded[i]));
    var firstAt = new Array(included.length), firstSure = new Array(included.length);
    // A term of ASCII letters and digits, in lower case, is a match of its pattern wherever
    // it stands (though not always the first): the browser's plain search finds it sooner.
    // It is kept for a term while it finds more than it misses (a miss costs the pattern's
    // search as well).
    var lower = new Array(included.length), found = new Array(included.length), missed = new Array(included.length);
    for (var i = 0; i < included.length; ++i) {
      var term = String(arIncluded[i]);
      lower[i] = plain && /^[A-Za-z0-9]+$/.test(term) && /[A-Za-z]/.test(term) ? term.toLowerCase() : null;
      found[i] = missed[i] = 0;
    }
    for (var r = 0; r < s.length; ++r) {
      var record = s[r], hit = true;
      if (plain) {
        for (var i = 0; hit && i < included.length; ++i) {
          var at = -1;
          if (lower[i] !== null) {
            at = record.indexOf(lower[i]);
            if (at >= 0) ++found[i];
            else if (++missed[i] > found[i] + 32) lower[i] = null;
          }
          firstSure[i] = at < 0;
          if (at < 0) at = record.search(included[i]);
          firstAt[i] = at;
          hit = at >= 0;
        }
      } else {
        for (var i = 0; hit && i < included.length; ++i) hit = included[i].test(record);
      }
      // An excluded term removes the record wherever it stands in the query.
      for (var i = 0; hit && i < excluded.length; ++i) hit = !excluded[i].test(record);
      if (hit) { hits[hits.length] = r; ranks[ranks.length] = plain ? jse_rank_found(record, patterns, firstAt, firstSure) : jse_rank(record, patterns); }
    }
  }
  // The order of compareNum's stable sort, reversed: highest rank first and, among equal
  // ranks, the later record first. Sorting by the ranks already known spares comparing
  // whole records, which split each record at every comparison.
  var order = new Array(hits.length);
  for (var k = 0; k < hits.length; ++k) order[k] = k;
  order.sort(function (a, b) { return ranks[b] - ranks[a] || b - a; });
  arFoundRecord = new Array(order.length);
  arFoundRank = new Array(order.length);
  var found = new Array(order.length);
  for (var k = 0; k < order.length; ++k) {
    arFoundRecord[k] = hits[order[k]];
    arFoundRank[k] = ranks[order[k]];
    found[k] = ranks[order[k]] + "^" + s[hits[order[k]]];
  }
  arFound = found;
  iFound = found.length;
}

// The first four fields of a record, as split would give them: the list needs no more, and
// the full text after them is not copied for each hit.
function jse_fields(record) {
  var out = new Array(4), from = 0;
  for (var i = 0; i < 4; ++i) {
    var at = from < 0 ? -1 : record.indexOf("^", from);
    out[i] = from < 0 ? undefined : (at < 0 ? record.substring(from) : record.substring(from, at));
    from = at < 0 ? -1 : at + 1;
  }
  return out;
}

function return_query() {
  jse_ready();
  if (document.jse_Form && document.jse_Form.d) document.jse_Form.d.value = d;
}

function num_jse() { jse_ready(); document.write(iFound); }

// The list of the hits from `from` up to `to` (all of them when not given).
function jse_results(from, to) {
  jse_ready();
  // No query came: nothing was searched, so nothing failed to match either.
  if (!bQuery) return "";
  if (iFound === 0) return sNoMatches;
  if (from === undefined) from = 0;
  if (to === undefined || to > iFound) to = iFound;
  var key = (document.jse_Form && document.jse_Form.d) ? document.jse_Form.d.value : d;
  var keyParam = '?key=' + encodeURIComponent(key) + '" onclick="setUrlByHref(this)">';
  var phraseTyped = String(d).replace(/"/g, "");
  var html = "";
  for (var k = from; k < to; ++k) {
    var fields = jse_fields(s[arFoundRecord[k]]);
    var os = [String(arFoundRank[k]), fields[0], fields[1], fields[2]];
    var summary = jse_text(os[3] || "");
    if (bExact && bold === 1 && phraseTyped !== "") {
      var raw = os[3] || "";
      var m = jse_pattern(phraseTyped).exec(raw);
      if (m) summary = jse_text(raw.substring(0, m.index)) + "<b>" + jse_escape(phraseTyped) + "</b>" +
        jse_text(raw.substring(m.index + m[0].length));
    }
    if (include_num === 1) html += (k + 1) + ". ";
    var page = jse_page(os[2] || "");
    html += page === "" ? jse_text(os[1] || "") :
      '<a href="' + jse_escape(page) + keyParam + jse_text(os[1] || "") + "</a>";
    if (bRankShown === 1 && sRankSymbol !== null)
      html += sRankCaption === null ? "" : " " + (sRankCaption !== "" ? sRankCaption + " " : "") + os[0] + sRankSymbol;
    html += "<br>" + summary + "<p>";
  }
  return html;
}

// The first results go into the page as it is read; the rest follow in batches once it has
// been painted, so that a search that finds thousands of pages shows its first ones at once.
// (A batch started sooner runs while the page is still read and its layout holds back the
// first paint.) Each batch is a block of its own that the browser lays out only when it
// comes near the view: laying out a thousand summaries nobody sees took longer than writing
// them, and kept the page busy when the visitor searched again.
var iFirstShown = 100, iShownAtOnce = 500;
function out_jse() {
  jse_ready();
  if (iFound <= iFirstShown) { document.write(jse_results()); return; }
  document.write(jse_results(0, iFirstShown) + '<span id="QVMoreResults"></span>');
  var more = document.getElementById("QVMoreResults"), next = iFirstShown, started = false, height = 0;
  function batch() {
    if (!more || !more.parentNode) return;
    var to = Math.min(next + iShownAtOnce, iFound);
    // A batch not laid out yet takes the height of as many results as those shown first.
    if (height <= 0) height = Math.max(16, Math.round(more.offsetTop / iFirstShown));
    more.insertAdjacentHTML("beforebegin", '<div style="content-visibility: auto; contain-intrinsic-size: auto ' +
      (to - next) * height + 'px;">' + jse_results(next, to) + "</div>");
    next = to;
    if (next < iFound) setTimeout(batch, 0); else more.parentNode.removeChild(more);
  }
  // After the next frame (a page out of view gets none, hence the timer as well).
  function start() {
    function go() { if (!started) { started = true; setTimeout(batch, 0); } }
    if (window.requestAnimationFrame) requestAnimationFrame(go);
    setTimeout(go, 100);
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
}

// A results page that asks for none of them still has the query and the hits once it is read.
if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", jse_ready);
else setTimeout(jse_ready, 0);
)JS";

} // namespace

// Starts the script's lines in the dialog's rvWebsiteIndex. It has to run before the first record
// is added, since it empties the list, and FinishWebsiteSearch has to run after the last one,
// since it takes the list as it then stands and puts the engine behind it.
void PrepareWebsiteSearch(TWebsiteRun &run)
{
    try {
        QStringList &b = run.Dialog.rvWebsiteIndex;
        // The list belongs to the dialog and not to the run, so it can outlive a compile. Without
        // clearing it, records of an earlier compile would be listed again.
        b.clear();
        b << QStringLiteral("// The search records of the web site, one per page, and the search engine.");
        // The three switches are written as the numbers 1 and 0 because the engine compares them
        // with "=== 1". A quoted "1" or the value true would count as off there.
        b << (run.WebFlag(u"SPrefixNumbers") ? QStringLiteral("var include_num = 1;") : QStringLiteral("var include_num = 0;"));
        b << (run.WebFlag(u"SExactMatchBold") ? QStringLiteral("var bold = 1;") : QStringLiteral("var bold = 0;"));
        // boFTS selects the record field that counts as the page's text in the rank. With 1 it is
        // field 4, behind title, page, summary and keywords. With 0 it is the summary, field 2.
        // The records have to be written to match.
        b << (run.FullTextSearch ? QStringLiteral("var boFTS = 1;") : QStringLiteral("var boFTS = 0;"));
        // The array must exist before the first record line, as the records are statements that
        // run when the browser reads the script. The engine takes each record's place in this
        // array as its number.
        b << QStringLiteral("var s = new Array();");
    } catch (const std::exception &e) {
        // A failure is logged and goes no further, so the compile continues with whatever lines
        // the list holds by then.
        LogMessage(QStringLiteral("PrepareWebsiteSearch exception: ") + QString::fromUtf8(e.what()));
    }
}

// Fills the seven places of kEngine from the project's properties. It is more than a reader:
// Weight and RankText may write corrected values back to the project, and RankText may set its
// switch in the settings file.
QString WebsiteSearchEngine(TWebsiteRun &run)
{
    // The defaults add up to 100, the rank of a page with all terms in all three places. With two
    // terms, one in the title, none in the keywords and both in the text, the engine gives
    // round(15 * 1 / 2) = 8, then 1 (the least for keywords), then 60, so 69. The weights matter
    // with ranking off as well, since the hits are sorted by rank in any case.
    const int title = Weight(run, 167, 15), keywords = Weight(run, 168, 25), text = Weight(run, 169, 60);
    // Ranking is on unless property 163 is exactly "No", so an empty property means on. The
    // caption works the other way round and needs an exact "Yes".
    const bool ranked = run.P(163) != QLatin1String("No");
    const bool captionShown = run.P(164) == QLatin1String("Yes");
    // RankText is asked only when ranking is on. Otherwise a project without ranking could use up
    // the one-time switch and have its property 165 overwritten for nothing.
    const QString caption = ranked ? RankText(run) : QString();
    // "No" gives an empty symbol, not null, because the engine leaves out the whole rank when the
    // symbol is null. A rank of 69 is then shown as "69" instead of "69%".
    const QString symbol = run.P(166) == QLatin1String("No") ? QString() : QStringLiteral("%");
    // The four numbers are put in first. The three texts then go in with a single arg call, which
    // does not look for places inside the texts it inserts, so a caption containing "%7" stays as
    // typed. The engine itself must not contain a percent sign followed by a digit anywhere else.
    // A null caption hides the rank altogether, while an empty one shows the number alone.
    return QString::fromLatin1(kEngine)
        .arg(title)
        .arg(keywords)
        .arg(text)
        .arg(ranked ? 1 : 0)
        .arg(captionShown ? JsSingleQuoted(caption) : QStringLiteral("null"), JsSingleQuoted(symbol), JsSingleQuoted(NoMatchText(run)));
}

// Writes the finished script: the lines collected in the dialog's list since PrepareWebsiteSearch,
// a blank line and the engine. Nothing is written to disk before all lines have been encoded.
void FinishWebsiteSearch(TWebsiteRun &run, const QString &fileName)
{
    try {
        // This test stands before the engine is built, so a quick compile also leaves the rank
        // properties and the settings switch alone, not just the script on disk.
        if (run.QuickCompile) {
            LogMessage(QStringLiteral("Quick Compile: the search script stays as it is: ") + fileName);
            return;
        }
        // This is a copy, so the engine is not added to the dialog's own list and a second call
        // would not write it twice.
        QStringList lines = run.Dialog.rvWebsiteIndex;
        // The engine's text has bare line feeds. It is split here so that its lines pass through
        // the same loop as the records and get the same line ends.
        lines << QString() << WebsiteSearchEngine(run).split(QLatin1Char('\n'));
        // The code page chosen here and the mark put in front of the bytes below depend on the
        // same flag and must be changed together. Page 0 goes with the UTF-8 mark, and the run's
        // code page goes without one.
        THtmlText t(run.AppleMac ? run.CodePage : 0);
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += t.Encode(line) + "\r\n";
        // SaveAnsi writes the bytes as they are, so the mark has to be added here. It tells the
        // browser that the script is UTF-8 even when the page that loads it uses another character
        // set.
        SaveAnsi(fileName, run.AppleMac ? bytes : QByteArray("\xEF\xBB\xBF") + bytes);
        LogMessage(QStringLiteral("Saved the search script: ") + fileName);
    } catch (const std::exception &e) {
        // As in PrepareWebsiteSearch, the failure ends in the log and the caller is not told, so
        // the log is the place to look when the script is missing or old.
        LogMessage(QStringLiteral("FinishWebsiteSearch exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
