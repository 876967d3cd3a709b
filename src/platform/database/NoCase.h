#pragma once
// Text comparison without regard to case, for all of Unicode. Stored data relies on the
// case-insensitive matching of the original databases (context strings, keywords, string
// IDs), so the NOCASE collation of every connection, Locate, Filter, Sort and LIKE all use
// these functions and agree with each other.
//
// The rule: each code point is replaced by its simple Unicode case folding, then the code
// point sequences are compared. The two characters that fold into ASCII (the Kelvin sign
// and the long s) stay themselves, so that ASCII text compares exactly as under SQLite's
// own NOCASE, which the file's indexes use. It does not depend on the user's locale, so two authors on
// different systems, and the indexes they build, always agree. Accented letters sort by code
// point, not in dictionary order.

#include <QString>
#include <QStringView>
#include <vector>

namespace qv {

char32_t FoldChar(char32_t c);

// <0, 0 or >0.
int CompareNoCase(QStringView a, QStringView b);
bool EqualsNoCase(QStringView a, QStringView b);
bool StartsWithNoCase(QStringView text, QStringView prefix);
// Code point order without folding (the order of SQLite's BINARY collation on UTF-8).
int CompareBinary(QStringView a, QStringView b);
// The folded form: equal exactly when EqualsNoCase; used as a hash key.
QString FoldCase(QStringView s);

// The same comparison on UTF-8 bytes, as the collation receives them from SQLite.
int CompareNoCaseUtf8(const char *a, qsizetype na, const char *b, qsizetype nb);

// Every code point that folds as c does, ascending (c alone when no other does).
std::vector<char32_t> FoldForms(char32_t c);

// LIKE as the stored queries write it, always ignoring case: "%" and "*" match any run of
// characters, "_" and "?" any one character, "[abc]", "[a-z]" and "[!abc]" one character of
// (or not of) a set; a "[" without its "]" is an ordinary character. With an escape
// character (SQL "ESCAPE"), the character after it is taken literally.
bool LikeMatch(QStringView pattern, QStringView text, char32_t escape = 0);

// A pattern that matches exactly the given text (every wildcard character put in brackets).
QString LikeLiteral(QStringView text);

} // namespace qv
