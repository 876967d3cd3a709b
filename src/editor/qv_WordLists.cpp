// The tokenizer, the word count and the search word list.

#include "editor/qv_WordLists.h"

#include <QSet>

namespace qv {

// One pass over 1-based positions, cutting a word at each delimiter. With "a, bc", the delimiters
// blank and comma, and positions on, the comma at 2 closes "a=1", the blank at 3 finds no word to
// add, and the step past the end at 6 closes "bc=4".
int GetWordListFromText(const QString &text, const QString &delimiters, bool keepDelimiters, bool positions,
                        QStringList *list)
{
    if (text.isEmpty() || delimiters.isEmpty() || !list)
        return 0;
    list->clear();
    const QString delims = delimiters.toUpper();
    QString word;
    int wordStart = 1;
    // One step past the end flushes the last word.
    for (int p = 1; p <= text.size() + 1; ++p) {
        const bool pastEnd = p > text.size();
        const QChar c = pastEnd ? QChar() : text[p - 1];
        // Both sides are raised to upper case, which makes a letter delimiter match in either
        // case; the listed word keeps the text's own letter case.
        const bool delimiter = !pastEnd && delims.contains(QString(c).toUpper());
        if (delimiter || pastEnd) {
            if (!word.isEmpty())
                list->append(positions ? word + u'=' + QString::number(wordStart) : word);
            word.clear();
            wordStart = p + 1;
            if (delimiter && keepDelimiters)
                list->append(positions ? QString(c) + u'=' + QString::number(p) : QString(c));
        } else {
            word += c;
        }
    }
    return int(list->size());
}

QString WordCountDelimiters()
{
    return QStringLiteral(" ;,.?!1234567890()\"\r\n");
}

int CountWordsInText(const QString &text)
{
    QStringList words;
    GetWordListFromText(text, WordCountDelimiters(), false, false, &words);
    // Single characters that the delimiters let through: "A - b2" splits into A, - and b, and the
    // lone - is dropped, giving 2.
    static const QString kNotWords = QStringLiteral("/\\[](){}\"@#~-_=+*&^%$\u00A3!<>|,.;:0123456789?");
    int count = 0;
    for (const QString &w : std::as_const(words))
        if (w.size() != 1 || !kNotWords.contains(w[0]))
            ++count;
    return count;
}

QString WebsiteSearchWordList(const QString &text, const QString &delimiters, const QStringList &stopWords,
                              int *wordCount, int *added)
{
    QStringList words;
    GetWordListFromText(text, delimiters + QStringLiteral("\r\n"), false, false, &words);
    QSet<QString> stop;
    for (const QString &s : stopWords)
        if (!s.trimmed().isEmpty())
            stop.insert(s.trimmed().toCaseFolded());
    QStringList kept;
    for (const QString &w : std::as_const(words)) {
        if (w.size() <= 2 || stop.contains(w.toCaseFolded()))
            continue;
        if (w.startsWith(u'[') || w.contains(u':') || w.contains(u'\\') || w.contains(u'/'))
            continue;
        kept << w;
    }
    // wordCount is the number of words before filtering, added the number kept.
    if (wordCount)
        *wordCount = int(words.size());
    if (added)
        *added = int(kept.size());
    return kept.join(u',');
}

int StoredWordCount(const QString &stored)
{
    bool ok = false;
    // Works on a copy, so stored keeps its commas: "1,234" gives 1234, "12.5" gives 0.
    const int n = QString(stored).remove(u',').trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace qv
