#pragma once
// The word count of everything a translator would translate: pages, popups, index keywords,
// variables, general texts, printed-documentation and web-site texts and project strings,
// of the project or of one translation language, with the report as a page document.

#include "platform/richtext/RVDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qv {

class Connection;

enum TWordArea { waTopics, waPopups, waIndex, waVariables, waGeneral, waDocumentation, waWebsite, waStrings, waCount };

struct TWordCountInput {
    bool Translation = false;
    QString Project;    // fldProject
    QString TrLanguage; // fldTrLanguage: empty when no translation language is chosen
    QString HelpTitle;  // the main window's help title (project mode)
    QString Copyright;  // project property 26 (project mode)
    // The page trees in tree order: topic and popup IDs (vtC, vtP or vtTrT, vtTrP) and the
    // keywords of the index tree (vtI or vtTrI).
    std::vector<int> TopicIDs, PopupIDs;
    QStringList Keywords;
    // The Items column always tells of the project itself.
    int ProjectTopics = 0, ProjectPopups = 0, ProjectKeywords = 0;
    Connection *ProjectDb = nullptr;
    Connection *TranslationDb = nullptr; // the connection holding the Translated... tables
    QDateTime Now;
    std::function<void(const QString &)> Log;
    std::function<void()> ProcessMessages;
};

struct TWordCountResult {
    int Totals[waCount] = {};
    int Total = 0;
    RVDocument Report;
};

// A title-like text: its blanks plus one; an empty text counts 0.
int CountTitleWords(const QString &text);
// A stored rich-text blob: unpacked when it is a zip archive, else read as plain stream;
// one that cannot be read counts 0.
int CountBlobWords(const QByteArray &blob);

TWordCountResult CountProjectWords(const TWordCountInput &input);

// Stored counts group thousands with "," whatever the locale; negatives in brackets.
QString FormatWordCount(int value);
// "Word Count <date time>.rtf" with "/" and "\" as "-" and ":" removed.
QString WordCountReportName(const QString &prefix, const QDateTime &when);
// The date and time text of the report (short date, long time with seconds).
QString WordCountDateTime(const QDateTime &when);

} // namespace qv
