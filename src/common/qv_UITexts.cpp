/*
 * Finds the interface's texts by key in language tables held as resources, and words the message
 * boxes with them. LoadUILanguage fills two shared lists, the current language and English, and
 * the LoadStr functions search them through LookupUIText, which keeps an index for each list. They
 * differ in what they give for a missing text: the English one, the caller's default or an empty
 * string. The box routines first turn keys into texts and then fill in the parameter. Exceptions
 * in the lookups and boxes are logged and answered with a fallback value, so callers need not
 * catch them.
 */
#include "common/qv_UITexts.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_CheckBoxQuestion.h"
#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <array>
#include <exception>
#include <memory>

namespace qv {

QStringList *UIStrings = nullptr;
QStringList *EnglishUIStrings = nullptr;

namespace {
const QString kResourceFolder = QStringLiteral(":/uitexts");

QString messageOf(const std::exception &e) { return QString::fromUtf8(e.what()); }
} // namespace

// May be called again at any time: lists that exist are kept with their content, and only the
// button text function is set anew. LoadUILanguage relies on this.
void CreateUIStringLists()
{
    // Message boxes say Yes, No, OK and Cancel in the interface's language.
    SetMessageBoxButtonTexts([](int result) {
        if (!UIStrings)
            return QString(); // the lists are gone: Qt's words
        switch (result) {
        // The empty default matters: LoadStrW could return "Unknown", which would then stand on a
        // button.
        case IDYES: return LoadStrWDef(QStringLiteral("IDS_YES"), QString());
        case IDNO: return LoadStrWDef(QStringLiteral("IDS_NO"), QString());
        case IDOK: return LoadStrWDef(QStringLiteral("IDS_OK"), QString());
        case IDCANCEL: return LoadStrWDef(QStringLiteral("IDS_CANCEL"), QString());
        default: return QString();
        }
    });
    if (!UIStrings)
        UIStrings = new QStringList;
    if (!EnglishUIStrings)
        EnglishUIStrings = new QStringList;
}

void FreeUIStringLists()
{
    delete UIStrings;
    delete EnglishUIStrings;
    // The null pointers are what the lookups and the button text function test for, and they let
    // CreateUIStringLists start afresh.
    UIStrings = nullptr;
    EnglishUIStrings = nullptr;
}

const QStringList &UILanguageNames()
{
    static const QStringList names = {
        QStringLiteral("English"),    QStringLiteral("French"),    QStringLiteral("German"),
        QStringLiteral("Italian"),    QStringLiteral("Spanish"),   QStringLiteral("Portuguese"),
        QStringLiteral("Polish"),     QStringLiteral("Hungarian"), QStringLiteral("Japanese"),
        QStringLiteral("ChineseSimplified"), QStringLiteral("ChineseTraditional")};
    return names;
}

QByteArray UITextTableData(const QString &language)
{
    if (language.isEmpty())
        return {};
    const QDir dir(kResourceFolder);
    const QString wanted = language + QStringLiteral(".txt");
    // Resource paths are case-sensitive, so the folder is listed and compared instead of opening
    // the name directly: "french" finds "French.txt".
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        QFile f(dir.filePath(entry));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
    }
    return {};
}

void ReadUITextTable(const QByteArray &data, QStringList &list)
{
    list.clear();
    // The size is halved because it counts bytes and the call wants 16-bit units; an odd last byte
    // is dropped.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData()), data.size() / 2);
    const qsizetype n = text.size();
    qsizetype pos = 0;
    int empty = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != QChar(0x0D) && text[end] != QChar(0))
            ++end;
        QString line = text.mid(pos, end - pos);
        if (line.isEmpty()) {
            // The count covers the whole table and is not reset by lines with text in between. The
            // first two empty lines are kept as empty entries.
            if (++empty > 2)
                break;
        } else if (line == QLatin1String("$THE_END")) {
            break;
        } else {
            // A first character that the ANSI code page cannot hold is the byte-order mark.
            const QChar first = line.front();
            // This test runs for each line, not only the first. A line that starts with a key such
            // as "IDS_OK" passes it whole.
            if (first == QLatin1Char('?') || first == QChar(0xFEFF) || !FitsCodePage(QString(first), 1252))
                line.remove(0, 1);
        }
        list << line;
        // Steps over the CR and the LF after it. In "A=1", CR, LF, "B=2" the first line ends at 3
        // and the next starts at 5. After the last line pos lies beyond n, which ends the loop.
        pos = end + 2;
    }
}

bool LoadUITextTable(const QString &language, QStringList &list)
{
    // Cleared before the table is sought, so an unknown language leaves an empty list and not the
    // texts of the one before.
    list.clear();
    const QByteArray data = UITextTableData(language);
    if (data.isEmpty())
        return false;
    ReadUITextTable(data, list);
    return true;
}

bool LoadUILanguage(const QString &language)
{
    CreateUIStringLists();
    const bool ok = LoadUITextTable(language, *UIStrings);
    // With English as the current language a fallback would search the same table twice. For a
    // language without a table English is still loaded, so LoadStrW gives English texts although
    // the result is false.
    if (language.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0)
        EnglishUIStrings->clear();
    else
        LoadUITextTable(QStringLiteral("English"), *EnglishUIStrings);
    return ok;
}

bool IsTextKey(const QString &text) { return text.startsWith(QLatin1String("IDS_"), Qt::CaseSensitive); }

namespace {

// A key as a case-insensitive comparison sees it: each character folded, a lone surrogate
// taken as the replacement character. Two keys compare equal exactly when these are equal.
QString FoldedTextKey(QStringView key)
{
    QString folded;
    folded.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        char32_t c = key[i].unicode();
        // Case folding needs the whole code point, so a surrogate pair is joined here, with ++i
        // consuming its second half, and split again below.
        if (QChar::isHighSurrogate(c) && i + 1 < key.size() && key[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), key[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        c = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            folded += QChar(QChar::highSurrogate(c));
            folded += QChar(QChar::lowSurrogate(c));
        } else {
            folded += QChar(char16_t(c));
        }
    }
    return folded;
}

// The line of each key of a text list (the first, when a key comes twice). Every text of the
// interface is looked up by key, several times for each page shown, in tables of thousands of
// lines: the lists are indexed once each. The index keeps a copy of its list: the copy shares
// the list's data, so a list that changes (a language loaded, a line added) gets data of its
// own and no longer matches.
struct UITextIndex {
    QStringList list;
    QHash<QString, qsizetype> lines;
};

// Finds the index of a list by the address of its data, without comparing texts. The copy held in
// the index keeps that data alive, so no other list can come to lie at the same address while the
// entry stands. The indexes belong to the thread and need no lock. The reference returned is good
// until its slot is reused, so finish with it before asking for another list.
const UITextIndex &IndexOfUITexts(const QStringList &list)
{
    thread_local std::array<UITextIndex, 4> indexes;
    thread_local size_t next = 0;
    for (const UITextIndex &x : indexes)
        if (x.list.constData() == list.constData() && x.list.size() == list.size())
            return x;
    UITextIndex &x = indexes[next];
    // The four slots are refilled in turn: a fifth list takes the place of the first.
    next = (next + 1) % indexes.size();
    x.list = list;
    x.lines.clear();
    x.lines.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const qsizetype eq = list[i].indexOf(QLatin1Char('='));
        // A line without "=" has no key and cannot be found.
        if (eq < 0)
            continue;
        const QString key = FoldedTextKey(QStringView(list[i]).left(eq));
        // The test keeps the first line of a repeated key; a plain insert would put the last one
        // in its place.
        if (!x.lines.contains(key))
            x.lines.insert(key, i);
    }
    return x;
}

} // namespace

QString LookupUIText(const QStringList &list, const QString &key)
{
    // Leaves early so that an empty list, such as the fallback while the interface is English,
    // takes no slot from a list in use.
    if (list.isEmpty())
        return QString();
    const UITextIndex &x = IndexOfUITexts(list);
    const auto it = x.lines.constFind(FoldedTextKey(key));
    if (it == x.lines.constEnd())
        return QString();
    const QString &line = x.list[*it];
    // Only the first "=" divides the line: "IDS_X=a=b" gives "a=b". A key with nothing after "="
    // gives the same empty result as a missing key.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

QString LoadStrW(const QString &key)
{
    try {
        if (!UIStrings || !EnglishUIStrings)
            return QStringLiteral("Unknown");
        QString s = LookupUIText(*UIStrings, key);
        // An entry that is blank or reads "Unknown" counts as not translated. A key that English
        // lacks too gives an empty string, not "Unknown".
        if (s.isEmpty() || s == QLatin1String("Unknown"))
            s = LookupUIText(*EnglishUIStrings, key);
        return s;
    } catch (const std::exception &e) {
        // "Unknown" is the word every caller already shows for a missing text.
        LogErrorLine(QStringLiteral("LoadStrW"), What(e));
        return QStringLiteral("Unknown");
    }
}

QString LoadStrWDef(const QString &key, const QString &def)
{
    try {
        // Forms made before the language is read still get their (English) defaults.
        if (!UIStrings)
            return def;
        // The English table is not asked here: a text missing from the current language gives def.
        const QString s = LookupUIText(*UIStrings, key);
        return s.isEmpty() ? def : s;
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadStrWDef"), What(e));
        return def;
    }
}

int CountOccurrences(const QString &text, const QString &part)
{
    // indexOf finds an empty part at each position, so it would be counted throughout the text.
    if (part.isEmpty())
        return 0;
    int n = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1))
        ++n;
    return n;
}

QString FillPlaceholders(const QString &templ, const QString &value)
{
    static const QString ph = QStringLiteral("%s");
    QString out;
    qsizetype from = 0;
    // The search stays in templ, so a "%s" inside value is left as it is. For "a%sb%s" and "x", at
    // is 1 and then 4, from becomes 3 and then 6, and the result is "axbx".
    for (qsizetype at = templ.indexOf(ph); at >= 0; at = templ.indexOf(ph, from)) {
        out += QStringView(templ).mid(from, at - from);
        out += value;
        from = at + 2;
    }
    out += QStringView(templ).mid(from);
    return out;
}

namespace {
// Lets a caller pass a key as the value: one that starts with "IDS_" is replaced by its text
// before it is filled in.
QString valueText(const QString &value)
{
    if (!IsTextKey(value))
        return value;
    try {
        return LoadStrW(value);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadStrWV 1"), messageOf(e));
        return value;
    }
}
} // namespace

QString LoadStrWExV(const QString &key, const QString &value, const QString &def)
{
    try {
        // Without the lists the result is empty, not def; CompileFailedText depends on seeing
        // this.
        if (!UIStrings)
            return QString();
        QString s = LookupUIText(*UIStrings, key);
        if (s.isEmpty())
            s = def;
        return FillPlaceholders(s, valueText(value));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadStrWExV"), messageOf(e));
        return QString();
    }
}

QString CompileFailedText(const QString &error)
{
    const QString def = QStringLiteral("My apologies! The Compile Failed. The error was: %s. Please send this error to "
                                       "[SUPPORT] so that we can help you. Thank you.");
    QString text = LoadStrWExV(QStringLiteral("IDS_2_COMPILE_WAS_UNSUCCESSFUL_WITH_ERROR"), error, def);
    // Reached when the lists do not exist or the lookup failed, so that the error is told even
    // then.
    if (text.isEmpty())
        text = FillPlaceholders(def, error);
    // Done last, so that it reaches the table's text and the built-in one alike.
    return text.replace(QLatin1String("[SUPPORT]"), SupportContactAddress);
}

QString LoadStrWV(const QString &key, const QString &value)
{
    try {
        if (!UIStrings)
            return QStringLiteral("Unknown");
        // There is neither an English fallback nor a default here: a missing key gives an empty
        // string.
        return FillPlaceholders(LookupUIText(*UIStrings, key), valueText(value));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadStrWV"), messageOf(e));
        return QStringLiteral("Unknown");
    }
}

namespace {
QString lookedUp(const QString &s)
{
    if (!IsTextKey(s))
        return s;
    try {
        return LoadStrW(s);
    } catch (const std::exception &e) {
        // The key itself is shown instead of its text.
        LogErrorLine(QStringLiteral("WideMessageBox text"), What(e));
        return s;
    }
}

// Title, text and parameter are taken by value and changed in place, so the handler logs them as
// far as they were worked out. defaultText is null when the caller has none.
int showBox(QString title, QString text, const QString *defaultText, QString parameter, unsigned flags)
{
    try {
        title = lookedUp(title);
        text = lookedUp(text);
        parameter = lookedUp(parameter);
        if (defaultText && text.isEmpty())
            text = *defaultText;
        // With an empty parameter a "%s" in the title or text stays visible.
        if (!parameter.isEmpty()) {
            title = FillPlaceholders(title, parameter);
            text = FillPlaceholders(text, parameter);
        }
        return MessageBox(text, title, flags);
    } catch (const std::exception &e) {
        // The author did not see the box: its words at least stand in the log.
        LogErrorLine(QStringLiteral("WideMessageBox"), What(e) + QStringLiteral(" - the box not shown: ") + title + QStringLiteral(": ") + text);
        return 0;
    }
}
} // namespace

int WideMessageBox(const QString &title, const QString &text, const QString &parameter, unsigned flags, QWidget *owner)
{
    (void)owner;
    return showBox(title, text, nullptr, parameter, flags);
}

int WideMessageBoxDef(const QString &title, const QString &text, const QString &defaultText, const QString &parameter,
                      unsigned flags, QWidget *owner)
{
    (void)owner;
    return showBox(title, text, &defaultText, parameter, flags);
}

int CheckBoxQuestions(const QString &title, const QString &question, const QString &iniKey)
{
    // The answer starts as no, so an exception or a dialog closed without OK holds the caller
    // back.
    int result = IDNO;
    try {
        const QString caption = lookedUp(title);
        const QString text = lookedUp(question);
        const QString iniFile = kxIni ? kxIni->IniFile : QString();
        // A true value stored under iniKey answers for the user, and no dialog is made.
        if (ReadBoolFromIni(iniFile, QStringLiteral("CheckBoxQuestions"), iniKey, false))
            return 0;
        TfrmCheckBoxQuestion dlg(MainWindow());
        dlg.setWindowTitle(caption);
        dlg.lab->setText(text);
        dlg.FormShow();
        if (ShowModal(dlg) == mrOk) {
            // The tick is stored only together with OK. Ticking the box and cancelling leaves the
            // question to be asked again.
            if (dlg.xbxDontAskAgain->isChecked())
                WriteIniBool(iniFile, QStringLiteral("CheckBoxQuestions"), iniKey, true);
            result = 0;
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("CheckBoxQuestions"), messageOf(e));
    }
    return result;
}

bool IsBeginCaption(const QString &text)
{
    static const QStringList fixed = {QStringLiteral("BEGIN"), QStringLiteral("DEBUT"), QStringLiteral("ZACZNIJ"),
                                      QStringLiteral("KEZDET")};
    if (fixed.contains(text))
        return true;
    const QString own = LoadStrW(QStringLiteral("IDS_BEGIN"));
    // Without the empty test, a missing IDS_BEGIN would make an empty caption count as a match.
    // Both comparisons respect case, so "Begin" matches only if it is the current language's own
    // text.
    return !own.isEmpty() && text == own;
}

} // namespace qv
