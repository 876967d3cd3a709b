/*
 * Fills page variables into text and offers independent helpers for strings, documents and
 * folders. ReplaceTopicVariables scans for "[$", looks the form up in a fixed table and appends
 * the value that VariableValueOf computes from the page fields and one given moment.
 * CopyFolderFiles checks its two folders and leaves the work to CopyInto, which calls itself for
 * subfolders. The functions share no changing state; copy failures are logged and reported as
 * false.
 */
#include "common/qv_PageVariables.h"

#include "platform/richtext/RVDocument.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <array>

namespace qv {
namespace {

enum class Var { Title, HelpID, ContextString, Today, Time, DateAndTime, DateLastModified, DateAndTimeLastModified };

// Each form includes its closing bracket, so none is the beginning of another and the table order
// does not matter: "[$DATE_AND_TIME]" cannot match inside "[$DATE_AND_TIME_LAST_MODIFIED]".
struct Form {
    const char *text;
    Var var;
};

// Every written form of every variable; a form is matched with case.
constexpr std::array<Form, 30> kForms{{
    {"[$TITLE]", Var::Title}, {"[$Title]", Var::Title}, {"[$title]", Var::Title},
    {"[$HELPID]", Var::HelpID}, {"[$HelpID]", Var::HelpID}, {"[$Helpid]", Var::HelpID}, {"[$helpid]", Var::HelpID},
    {"[$CONTEXT_STRING]", Var::ContextString}, {"[$Context_String]", Var::ContextString},
    {"[$Context_string]", Var::ContextString}, {"[$context_string]", Var::ContextString},
    {"[$TODAY]", Var::Today}, {"[$Today]", Var::Today}, {"[$today]", Var::Today},
    {"[$TIME]", Var::Time}, {"[$Time]", Var::Time}, {"[$time]", Var::Time},
    {"[$DATE_AND_TIME]", Var::DateAndTime}, {"[$Date_And_Time]", Var::DateAndTime},
    {"[$Date_and_Time]", Var::DateAndTime}, {"[$Date_and_time]", Var::DateAndTime},
    {"[$date_and_time]", Var::DateAndTime},
    {"[$DATE_LAST_MODIFIED]", Var::DateLastModified}, {"[$Date_Last_Modified]", Var::DateLastModified},
    {"[$Date_last_modified]", Var::DateLastModified}, {"[$date_last_modified]", Var::DateLastModified},
    {"[$DATE_AND_TIME_LAST_MODIFIED]", Var::DateAndTimeLastModified},
    {"[$Date_And_Time_Last_Modified]", Var::DateAndTimeLastModified},
    {"[$Date_and_time_last_modified]", Var::DateAndTimeLastModified},
    {"[$date_and_time_last_modified]", Var::DateAndTimeLastModified},
}};

QString ShortDate(const QDateTime &dt) { return dt.isValid() ? QLocale().toString(dt.date(), QLocale::ShortFormat) : QString(); }

QString DateAndTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    QString s = ShortDate(dt);
    // Exactly midnight is taken as a date without a time, so only the date is written.
    if (dt.time() != QTime(0, 0))
        s += QLatin1Char(' ') + QLocale().toString(dt.time(), QLocale::LongFormat);
    return s;
}

// Dates and times follow the default QLocale, so the same page gives different text under another
// locale.
QString VariableValueOf(Var var, const TopicVariableFields &page, const QDateTime &now)
{
    switch (var) {
    case Var::Title: return page.Title;
    case Var::HelpID: return QString::number(page.HelpID);
    case Var::ContextString: return page.ContextString;
    case Var::Today: return ShortDate(now);
    case Var::Time: return QLocale().toString(now.time(), QLocale::LongFormat);
    case Var::DateAndTime: return DateAndTime(now);
    case Var::DateLastModified: return ShortDate(page.ModifiedDateTime);
    case Var::DateAndTimeLastModified: return DateAndTime(page.ModifiedDateTime);
    }
    return {};
}

// A free name for a copy in folder: "name (2).ext", "name (3).ext", ...
QString FreeName(const QDir &folder, const QFileInfo &file)
{
    // Only the last extension is split off: "a.tar.gz" becomes "a.tar (2).gz". Counting starts at
    // 2 because the file already there is the first.
    const QString base = file.completeBaseName(), suffix = file.suffix();
    for (int n = 2;; ++n) {
        const QString name = suffix.isEmpty() ? QStringLiteral("%1 (%2)").arg(base).arg(n)
                                              : QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
        if (!folder.exists(name))
            return folder.filePath(name);
    }
}

// Copies one folder level and calls itself for each subfolder. A failed entry is logged and the
// rest still copied, so false can mean a partial copy. Only a folder that cannot be created ends
// its own level early.
bool CopyInto(const QString &source, const QString &destination)
{
    const QDir src(source), dst(destination);
    if (!dst.exists() && !QDir().mkpath(destination)) {
        LogException(QStringLiteral("CopyFolderFiles"), QStringLiteral("Cannot create the folder \"%1\"").arg(destination));
        return false;
    }
    bool ok = true;
    // Hidden and system entries are copied too. Leaving out "." and ".." keeps the recursion from
    // running back into the same folder or up to its parent.
    const QFileInfoList entries = src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QString into = QDir(destination).absolutePath();
    for (const QFileInfo &e : entries) {
        if (e.absoluteFilePath() == into) // a destination inside the source is not copied into itself
            continue;
        if (e.isDir()) {
            // The call stands before "&& ok"; the other way round, one earlier failure would skip
            // all later subfolders. A subfolder that already exists is merged into, not renamed.
            ok = CopyInto(e.absoluteFilePath(), dst.filePath(e.fileName())) && ok;
            continue;
        }
        const QString target = dst.exists(e.fileName()) ? FreeName(dst, e) : dst.filePath(e.fileName());
        if (QString error; !CopyFileChecked(e.absoluteFilePath(), target, &error)) {
            LogException(QStringLiteral("CopyFolderFiles"),
                         QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(e.absoluteFilePath(), target, error));
            ok = false;
        }
    }
    return ok;
}

} // namespace

QString ReplaceTopicVariables(const QString &text, const TopicVariableFields &page)
{
    // The clock is read once per text, so several date and time variables in it agree.
    return ReplaceTopicVariables(text, page, QDateTime::currentDateTime());
}

QString ReplaceTopicVariables(const QString &text, const TopicVariableFields &page, const QDateTime &now)
{
    if (!text.contains(QLatin1String("[$")))
        return text;
    QString out;
    qsizetype from = 0;
    // At each turn, out holds the finished result for the text before from. For "A [$TITLE]!" with
    // the title "B", at is 2, "A " and "B" are appended, from becomes 10, and the tail "!" is
    // added after the loop.
    for (qsizetype at = text.indexOf(QLatin1String("[$")); at >= 0; at = text.indexOf(QLatin1String("[$"), from)) {
        out += QStringView(text).mid(from, at - from);
        const Form *hit = nullptr;
        for (const auto &f : kForms)
            if (QStringView(text).mid(at).startsWith(QLatin1String(f.text))) {
                hit = &f;
                break;
            }
        if (hit) {
            out += VariableValueOf(hit->var, page, now);
            from = at + qsizetype(qstrlen(hit->text));
        } else {
            out += QLatin1String("[$");
            // An unknown form stays as written. Only its two opening characters are passed over,
            // so in "[$[$TITLE]" the inner variable is still found.
            from = at + 2;
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

// Builds a new string in one pass, so a replacement that itself holds the character is not
// expanded again.
QString ReplaceCharW(const QString &text, QChar character, const QString &replacement)
{
    QString out;
    for (const QChar c : text) {
        if (c == character)
            out += replacement;
        else
            out += c;
    }
    return out;
}

bool IsRichViewEmpty(const RVDocument &doc)
{
    try {
        // The first item with content decides. The style is tested before the text, so a table or
        // control with an empty name still counts as content.
        for (const RVItem &item : doc.Items()) {
            if (item.StyleNo == rvsTable)
                return false;
            if (item.StyleNo == rvsControl) {
                LogLine(QStringLiteral("There is an image in this rv"));
                return false;
            }
            if (!item.Text.isEmpty()) {
                LogLine(QStringLiteral("There is text in this rv"));
                return false;
            }
        }
    } catch (const std::exception &) {
        // A document that cannot be walked counts as empty, as its callers expect.
    }
    return true;
}

int LastPos(const QString &part, const QString &text)
{
    // An empty part would match at every position, so it is answered before the search.
    if (part.isEmpty())
        return 0;
    qsizetype last = -1;
    // Moving on by one character rather than by the length of part finds overlapping matches: "aa"
    // in "aaa" is found at 0 and 1, giving 2. Without a match, last stays -1 and the result is 0.
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1))
        last = at;
    return int(last + 1);
}

// Expects nothing but digits after the sign. Characters are counted, not checked, so a decimal
// point would be grouped like a digit.
QString AddThousandsSeparators(const QString &digits)
{
    const bool signed_ = !digits.isEmpty() && (digits.at(0) == QLatin1Char('-') || digits.at(0) == QLatin1Char('+'));
    const QString sign = signed_ ? digits.left(1) : QString();
    const QString body = signed_ ? digits.mid(1) : digits;
    if (body.size() < 4)
        return digits;
    QString out;
    // The first group takes what is left over from groups of three: 7 digits give a head of 1,
    // "1,234,567". For 6 digits the remainder is 0 and the head must be 3, or the result would
    // begin with a comma.
    const qsizetype head = body.size() % 3 == 0 ? 3 : body.size() % 3;
    out += QStringView(body).left(head);
    for (qsizetype i = head; i < body.size(); i += 3) {
        out += QLatin1Char(',');
        out += QStringView(body).mid(i, 3);
    }
    return sign + out;
}

bool CopyFolderFiles(const QString &source, const QString &destination)
{
    if (!QFileInfo(source).isDir()) {
        LogException(QStringLiteral("CopyFolderFiles"), QStringLiteral("The folder \"%1\" does not exist").arg(source));
        return false;
    }
    // Copying a folder onto itself would find every file name taken and leave a "(2)" copy of
    // each, so it counts as done.
    if (QDir(source).absolutePath() == QDir(destination).absolutePath())
        return true;
    return CopyInto(source, destination);
}

} // namespace qv
