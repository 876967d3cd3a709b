#pragma once
// Cascading changes into a translation: brings the translation database of one language up
// to date with its base (the project, or another language's translation), area by area,
// and stores a change log with the revision the run belongs to. The first run for a
// language creates its database from the template and fills it.
//
//   TCascade cascade(*dm);
//   if (cascade.CascadeTrChangesSPLIT("German", "1.0", {}, true, "0x0407")) ...
//
// Everything a run writes — project rows and translation rows alike — is one transaction
// on each of the two connections: a run that fails leaves both databases as they were.

#include "data/cascade/qv_CascadeLog.h"

#include <QString>
#include <functional>

namespace qv {

class Tdm;

// Options of the Cascade Changes command (settings "Translations", UpdateIcons and
// UpdateImages): reset the status of items whose original changed; let newer shared
// images overwrite the language's copies.
extern bool UpdateIcons;
extern bool UpdateImages;
// Clear while a run works on the translated strings; the strings page neither loads nor
// saves a string then.
extern bool StringsPageReady;

class TCascade {
public:
    explicit TCascade(Tdm &dm);
    ~TCascade();
    TCascade(const TCascade &) = delete;
    TCascade &operator=(const TCascade &) = delete;

    // False when a check stopped the run before anything was written (other language
    // missing, unreadable or out of date; template missing), at the blank-keyword check,
    // or when an error rolled the run back (the author is told).
    bool CascadeTrChangesSPLIT(const QString &Language, const QString &Revision, const QString &OtherLanguage,
                               bool UseBaseLanguage, const QString &LID);

    // The change log of the last run (rvLog on the sheet rvsLog).
    const TCascadeChangeLog &rvLog() const { return m_log; }

    // Called with the table's name before every row the run inserts; a test throws from it
    // to fail a run half-way.
    std::function<void(const QString &table)> BeforeInsert;

    // One run's work (the cascade's own sources).
    class Run;

private:
    Tdm &m_dm;
    TCascadeChangeLog m_log;
};

} // namespace qv
