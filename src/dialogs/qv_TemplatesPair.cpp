// The template file pair.

#include "dialogs/qv_TemplatesPair.h"

#include "dialogs/qv_TemplateFiles.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/system/CheckedFile.h"

namespace qv {

namespace {

// Maps a template name to its two files and reads, writes, deletes and renames them as a pair.
// Writing first checks the name, then prepares the files under pending names, and only then
// commits them, so a failure while preparing replaces neither file. Renaming is built from the
// same write and delete steps, with the region bytes handed in by the caller rather than read from
// the old files. Failed reads and writes raise an exception, while deleting reports failure
// through its result.
const QString kScrollSuffix = QStringLiteral(".qvt");
// The suffix has no dot before "Nonscroll", so the name "Intro" gives "Intro.qvt" and
// "IntroNonscroll.qvt".
const QString kNonscrollSuffix = QStringLiteral("Nonscroll.qvt");

QByteArray ReadIfExists(const QString &file)
{
    // A missing file gives empty bytes, the same result as a file of zero length, so callers
    // cannot tell the two apart. Only a file that is there but does not open raises an exception.
    if (!QFileInfo(file).isFile())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the template file \"%1\": %2").arg(file, f.errorString()));
    return f.readAll();
}

// Prepared but not yet in place: commit() renames it over the target.
struct PendingFile {
    explicit PendingFile(const QString &file) : save(file) {}
    CheckedFile save;
};

void Prepare(PendingFile &p, const QByteArray &bytes)
{
    // A short write counts as a failure too: the number of bytes written must equal the size asked
    // for, and an error result of -1 never does.
    if (!p.save.open(QIODevice::WriteOnly) || p.save.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Cannot write the template file \"%1\": %2")
                            .arg(p.save.fileName(), p.save.errorString()));
}

void Commit(PendingFile &p)
{
    if (!p.save.commit())
        throw Exception(QStringLiteral("Cannot write the template file \"%1\": %2")
                            .arg(p.save.fileName(), p.save.errorString()));
}

// Turns the yes or no of IsValidName into an exception that carries its reason. Write and Rename
// pass through here; the read functions and Remove take the name as given.
void CheckName(const QString &name)
{
    QString reason;
    if (!TemplatePair::IsValidName(name, &reason))
        throw Exception(reason);
}

} // namespace

QString TemplatePair::ScrollFile(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name + kScrollSuffix);
}

QString TemplatePair::NonscrollFile(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name + kNonscrollSuffix);
}

QStringList TemplatePair::ListNames(const QString &folder)
{
    return TemplateNamesInFolder(folder);
}

bool TemplatePair::IsValidName(const QString &name, QString *reason)
{
    // Lets each check below return in one statement. The reason is stored only when the caller
    // passed a pointer, and it is left untouched when the name is valid.
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Comes before the blank check so that a name of blanks alone, such as "   ", is reported as
    // empty rather than as beginning with a blank.
    if (name.trimmed().isEmpty())
        return fail(QStringLiteral("A Template name cannot be empty."));
    if (name != name.trimmed())
        return fail(QStringLiteral("A Template name cannot begin or end with a blank: \"%1\"").arg(name));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return fail(QStringLiteral("\"%1\" cannot be used as a Template name.").arg(name));
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return fail(QStringLiteral("A Template name cannot hold \"/\", \"\\\" or control characters: \"%1\"")
                            .arg(name));
    }
    // Refuses two dots in a row anywhere, so "a..b" fails here, while single dots as in "v1.2"
    // pass.
    if (name.contains(QLatin1String("..")))
        return fail(QStringLiteral("\"%1\" cannot be used as a Template name.").arg(name));
    return true;
}

// Returns the spelling found in the folder, not the typed one: with "Intro" on disk, "INTRO" gives
// "Intro". The folder is listed again on every call.
QString TemplatePair::ExistingName(const QString &folder, const QString &name)
{
    for (const QString &listed : ListNames(folder))
        if (listed.compare(name, Qt::CaseInsensitive) == 0)
            return listed;
    return {};
}

QByteArray TemplatePair::ReadScroll(const QString &folder, const QString &name)
{
    return ReadIfExists(ScrollFile(folder, name));
}

QByteArray TemplatePair::ReadNonscroll(const QString &folder, const QString &name)
{
    return ReadIfExists(NonscrollFile(folder, name));
}

void TemplatePair::Write(const QString &folder, const QString &name, const QByteArray &nonscroll,
                         const QByteArray &scroll)
{
    WriteScrollAndOptionalNonscroll(folder, name, nonscroll, scroll, true);
}

void TemplatePair::WriteScrollAndOptionalNonscroll(const QString &folder, const QString &name,
                                                   const QByteArray &nonscroll, const QByteArray &scroll,
                                                   bool nonscrollHasContent)
{
    // The name is checked before any path is built from it, so a name holding a separator cannot
    // lead out of the folder.
    CheckName(name);
    PendingFile pendingNonscroll(NonscrollFile(folder, name));
    PendingFile pendingScroll(ScrollFile(folder, name));
    // Both are prepared before either replaces a file.
    if (nonscrollHasContent)
        Prepare(pendingNonscroll, nonscroll);
    // Without content the non-scrolling file is neither prepared nor committed, and one already on
    // disk stays untouched. The scrolling file is written in every case, even with empty bytes.
    Prepare(pendingScroll, scroll);
    if (nonscrollHasContent)
        Commit(pendingNonscroll);
    // The scrolling file goes last. The list leaves out non-scrolling files, so a new template is
    // not listed before its other region is in place.
    Commit(pendingScroll);
}

bool TemplatePair::Remove(const QString &folder, const QString &name)
{
    bool ok = true;
    // Both files are tried even when the first cannot be deleted. A file that does not exist is no
    // failure, so removing an unknown template returns true.
    for (const QString &file : {ScrollFile(folder, name), NonscrollFile(folder, name)})
        if (QFileInfo::exists(file) && !QFile::remove(file))
            ok = false;
    return ok;
}

void TemplatePair::Rename(const QString &folder, const QString &oldName, const QString &newName,
                          const QByteArray &nonscroll, const QByteArray &scroll)
{
    CheckName(newName);
    const QString taken = ExistingName(folder, newName);
    // Also true when both names are identical. For "intro" to "Intro" the lookup above finds the
    // template itself, which must not count as a name taken by another.
    const bool caseOnly = oldName.compare(newName, Qt::CaseInsensitive) == 0;
    if (!taken.isEmpty() && !caseOnly)
        throw Exception(QStringLiteral("A Template named \"%1\" already exists.").arg(taken));
    if (caseOnly) {
        // The same files on a case-insensitive folder: drop the old pair first is unsafe,
        // so write under a temporary name and move it into place.
        const QString temp = newName + QStringLiteral("~rename");
        Write(folder, temp, nonscroll, scroll);
        Remove(folder, oldName);
        QFile::rename(NonscrollFile(folder, temp), NonscrollFile(folder, newName));
        QFile::rename(ScrollFile(folder, temp), ScrollFile(folder, newName));
        return;
    }
    Write(folder, newName, nonscroll, scroll);
    // Reached only once the new pair is written. If deleting fails, the new pair stays and the old
    // one may remain in whole or in part, which is why the message names both templates.
    if (!Remove(folder, oldName))
        throw Exception(QStringLiteral("The Template was saved as \"%1\", but the files of \"%2\" could not be deleted.")
                            .arg(newName, oldName));
}

} // namespace qv
