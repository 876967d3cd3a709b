#pragma once
// The text sections of the Project row (project-file sections, citation, appended header
// text, HTML head text) and the plain-text editors of the options dialogs. A column holds
// UTF-16LE text behind FF FE, one paragraph per line, CR LF between lines. The text
// passes in memory: the bytes stored are the same as through the shared temporary file.

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>

namespace qv {

class DataSet;
class RichViewEdit;

// The text of a section column. Besides the stored form, columns written by older builds
// (a byte-order mark read as ANSI text, UTF-8, or ANSI without a mark) are read too.
QString SectionColumnText(const QByteArray &blob);

// The load repair: the OEM glyphs of CR and LF (U+266A, U+25D9) that a round trip
// through an 8-bit code page left: when U+266A occurs, every U+266A goes and every U+25D9
// becomes a line break.
QString RepairSectionText(const QString &text);

// Fills a plain-text editor (text style 0, paragraph style 0, a paragraph per line) from a
// section column: the repair above, a text of only "?" cleared unless keepQuestionMark,
// the modified flag cleared.
void LoadSectionIntoEditor(RichViewEdit &editor, const QByteArray &blob, bool keepQuestionMark = false);

// The editor's plain text (line width 80) in the stored form.
QByteArray SectionBytesOfEditor(const RichViewEdit &editor);
QByteArray SectionBytes(const QString &text);

// The section editors of an options dialog, loaded from and saved to the row a data set
// stands on. A section that did not load is left out of the save and the load goes on with
// the next one: writing back its empty editor would wipe the column.
class TStoredSections {
public:
    // Test seams: run before a section is loaded or saved (a throw stands for a failure).
    std::function<void(const QString &column)> OnLoad, OnSave;

    void Load(DataSet &row, RichViewEdit &editor, const QString &column, bool keepQuestionMark = false);
    void Save(DataSet &row, const RichViewEdit &editor, const QString &column);
    const QSet<QString> &Unloaded() const { return m_unloaded; }

private:
    QSet<QString> m_unloaded;
};

} // namespace qv
