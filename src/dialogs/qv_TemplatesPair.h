#pragma once
// Page templates on disk. A template N is the file pair "N.qvt" (the scrolling region) and
// "NNonscroll.qvt" (the non-scrolling region) in the templates folder, each one document
// stream; a missing file is an empty region. The manager, the add-page pane, the Add
// command and Save as template all go through this class.
//
//   TemplatePair::Write(folder, "Intro", nonscrollBytes, scrollBytes);
//   for (const QString &n : TemplatePair::ListNames(folder)) ...

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

class TemplatePair {
public:
    static QString ScrollFile(const QString &folder, const QString &name);
    static QString NonscrollFile(const QString &folder, const QString &name);

    // The template names of the folder: files ending in "qvt" (letter case aside), the
    // four-character extension cut from names longer than five characters, non-scrolling
    // files (a cut name longer than nine characters ending in "Nonscroll") left out.
    // In file-name order.
    static QStringList ListNames(const QString &folder);

    // A typed name must be one file-name component: not empty, no "/", "\", no "." or
    // "..", no control characters, and no blanks at either end. False with the reason.
    static bool IsValidName(const QString &name, QString *reason = nullptr);
    // The listed template whose name equals name without regard to case, or empty.
    static QString ExistingName(const QString &folder, const QString &name);

    // The region's bytes; empty when the file is missing. Raises qv::Exception when an
    // existing file cannot be read.
    static QByteArray ReadScroll(const QString &folder, const QString &name);
    static QByteArray ReadNonscroll(const QString &folder, const QString &name);

    // Writes both files, each through a temporary file renamed into place. Raises
    // qv::Exception (naming the file) when a file cannot be written; a file already
    // written then stays as it was before.
    static void Write(const QString &folder, const QString &name, const QByteArray &nonscroll,
                      const QByteArray &scroll);
    // The non-scrolling file only when the region holds something (Save as template).
    static void WriteScrollAndOptionalNonscroll(const QString &folder, const QString &name,
                                                const QByteArray &nonscroll, const QByteArray &scroll,
                                                bool nonscrollHasContent);
    // Deletes both files; false when an existing one could not be deleted.
    static bool Remove(const QString &folder, const QString &name);
    // Writes the new pair first and deletes the old one only after both were written, so
    // a failed write leaves the old template. Refuses an invalid new name and a name another
    // template has (a change of letter case alone is allowed). Raises qv::Exception.
    static void Rename(const QString &folder, const QString &oldName, const QString &newName,
                       const QByteArray &nonscroll, const QByteArray &scroll);
};

} // namespace qv
