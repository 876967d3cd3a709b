#pragma once
// Page variables ("[$TITLE]", "[$TODAY]", ...) in titles and captions that the compilers
// put out, and small text helpers several subsystems share.

#include <QDateTime>
#include <QString>

namespace qv {

class RVDocument;

// The fields of the page whose text is being written (a row of the Topics table).
struct TopicVariableFields {
    QString Title;
    int HelpID = 0;
    QString ContextString;
    QDateTime ModifiedDateTime; // invalid when the field is empty
};

// Replaces the page variables in their written forms ("[$TITLE]", "[$Title]", "[$title]",
// ...), matched with case, by the page's fields and by today's date and time in the user's
// formats. The text is read once from left to right: a value put in is never searched
// again, so a title or context string holding a variable cannot repeat itself. An empty
// modification date gives empty text.
QString ReplaceTopicVariables(const QString &text, const TopicVariableFields &page);
// The same with "now" given, for output that must not depend on the clock.
QString ReplaceTopicVariables(const QString &text, const TopicVariableFields &page, const QDateTime &now);

// Every occurrence of the character replaced by the replacement (empty: removed).
QString ReplaceCharW(const QString &text, QChar character, const QString &replacement);

// True when the document holds no table, no control and no item with text (an item that is
// not text counts by the name it was inserted with).
bool IsRichViewEmpty(const RVDocument &doc);

// 1-based position of the last occurrence of part in text (occurrences may overlap); 0
// when there is none or part is empty.
int LastPos(const QString &part, const QString &text);

// Digit groups of three separated by "," counted from the right ("1234567" ->
// "1,234,567"); a leading sign stays in front ("-1234" -> "-1,234", "-123" -> "-123").
QString AddThousandsSeparators(const QString &digits);

// Copies the files and folders of source into destination (created when missing). A file
// that exists there already is not overwritten: the copy gets a new name ("a (2).txt").
// False, after logging why, when something could not be copied.
bool CopyFolderFiles(const QString &source, const QString &destination);

} // namespace qv
