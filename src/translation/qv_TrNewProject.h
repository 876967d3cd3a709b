#pragma once
// Save Translation to a New Project: the conversion of a copy of the project database into
// a project of the translation's own. It reads the loaded language's datasets as they stand
// and writes only the target connection, table by table.

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

class Connection;
class DataSet;

// The language's open datasets: its TranslatedProject row (current), windows, variables,
// web site and documentation (current rows), keywords, strings, topics and popups.
struct TTrNewProjectSources {
    DataSet *Tr = nullptr, *TrW = nullptr, *TrVar = nullptr, *TrWeb = nullptr, *TrDoc = nullptr, *TrK = nullptr,
            *TrSt = nullptr, *TrT = nullptr, *TrP = nullptr;
};

struct TTrNewProjectNames {
    QString Name;     // the new project's name
    QString Title;    // the help title chosen
    QString Language; // the translation language
};

// The translation's fields read from the TranslatedProject row for the property list.
struct TTrProjectFacts {
    QString FontCharset, FontName, Copyright;
    int FontSize = 0;
    bool RightToLeft = false;
};

// The new project's property list from the stored one: the line-break glyphs repaired,
// then items 7, 8, 65 to 68, 11, 26, 63, 50 and 5 replaced (the list grows as needed).
QByteArray RewriteNewProjectProperties(const QByteArray &stored, const TTrNewProjectNames &names, const TTrProjectFacts &facts);

class TTrNewProjectConversion {
public:
    TTrNewProjectConversion(Connection &target, const TTrNewProjectSources &sources);

    std::function<void(const QString &)> ShowStatus; // the progress box's status line
    std::function<void(const QString &)> Log;
    // A test may make one table's step fail ("Project", "Windows", ... "TranslatedProject").
    std::function<void(const QString &table)> FailHook;

    // Converts every table in one transaction; raises qv::Exception on the first error,
    // after rolling the target back.
    void Run(const TTrNewProjectNames &names);

private:
    void Step(const QString &table);
    void ProjectTable(const TTrNewProjectNames &names);
    void ById(const char *table, DataSet &source, const char *const (*pairs)[2], int count, const char *key = "ID",
              const char *statusField = nullptr);
    void FirstRow(const char *table, DataSet &source, const char *const (*pairs)[2], int count);
    void Keys();
    void KeysTopics();
    Connection &m_target;
    TTrNewProjectSources m_src;
};

} // namespace qv
