#pragma once
// The page editor's tokenizer and what rests on it: the word count of a text and the word
// list of a page for the web-site full-text search. Plain functions over the page's plain
// text; the main window's commands export the text and call them.

#include <QString>
#include <QStringList>

namespace qv {

// Splits text at the delimiters (letters split on both cases) into list, which is cleared
// first; with keepDelimiters the delimiters are listed too, with positions each entry gets
// "=" and its 1-based start. Returns the count; 0 and the list untouched when the text or
// the delimiters are empty or no list is given.
int GetWordListFromText(const QString &text, const QString &delimiters, bool keepDelimiters, bool positions,
                        QStringList *list);

// The delimiters of the word count: blank ; , . ? ! the digits ( ) the double quote CR LF.
QString WordCountDelimiters();
// Words of a plain text: lone punctuation, symbols and digits do not count, single letters do.
int CountWordsInText(const QString &text);

// The page's search words joined by ",": words of more than two characters that are not
// stop words (letter case ignored), hold no ":", "\" or "/" and do not begin with "[";
// repeats stay.
QString WebsiteSearchWordList(const QString &text, const QString &delimiters, const QStringList &stopWords,
                              int *wordCount = nullptr, int *added = nullptr);

// A stored count as a number: thousands separators "," dropped; 0 when it is no whole number.
int StoredWordCount(const QString &stored);

} // namespace qv
