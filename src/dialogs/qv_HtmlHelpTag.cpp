#include "dialogs/qv_HtmlHelpTag.h"

#include "common/KxIni.h"

namespace qv {

namespace {

const QChar kQuote = QLatin1Char('"');
const QString kClose = QStringLiteral("</OBJECT>");

struct TMessage {
    const char *Name;
    const char *Number;
};

const TMessage kMessages[] = {
    {"WM_CLOSE", "16"},      {"WM_COMMAND", "273"}, {"WM_NOTIFY", "78"}, {"WM_PASTE", "770"},
    {"WM_SETTEXT", "12"},    {"WM_SYSCOMMAND", "274"}, {"WM_TCARD", "82"},
};

// The text after a marker, or empty when the marker is not there.
QString After(const QString &text, const QString &marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? QString() : text.mid(at + marker.size());
}

// Drops n characters from the end; a shorter text gives an empty one.
QString DropLast(const QString &text, qsizetype n)
{
    return text.size() < n ? QString() : text.left(text.size() - n);
}

// Splits off the text before the first separator; false when there is none.
bool TakeUntil(QString &rest, QChar sep, QString &head)
{
    const qsizetype at = rest.indexOf(sep);
    if (at < 0)
        return false;
    head = rest.left(at);
    rest = rest.mid(at + 1);
    return true;
}

QString CommandValue(THHKind kind, const THHTagFields &f)
{
    switch (kind) {
    case THHKind::ShortCut: return QStringLiteral("ShortCut");
    case THHKind::RelatedTopics:
        return f.PopupMenu ? QStringLiteral("Related Topics, MENU") : QStringLiteral("Related Topics");
    case THHKind::CloseWindow: return QStringLiteral("Close");
    case THHKind::ALinkSearch: return f.PopupMenu ? QStringLiteral("ALink, MENU") : QStringLiteral("ALink");
    case THHKind::KLink: return f.PopupMenu ? QStringLiteral("KLink, MENU") : QStringLiteral("KLink");
    case THHKind::Splash: return QStringLiteral("Splash");
    case THHKind::WinHelp: return f.WinHelpPopup ? QStringLiteral("WinHelp, Popup") : QStringLiteral("WinHelp");
    case THHKind::Index: return QStringLiteral("Index");
    case THHKind::TCard: return QStringLiteral("TCard");
    case THHKind::Tag:
    case THHKind::ALinkName: break;
    }
    return QString();
}

QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

THHTagSettings THHTagSettings::FromIni(const TIniSettings *ini)
{
    THHTagSettings s;
    if (!ini)
        return s;
    s.ObjectID = ini->HHObjectID;
    s.ClassID = ini->HHClassID;
    s.Codebase = ini->HHCodebase;
    if (!ini->DefaultHtmlExtension.isEmpty())
        s.HtmlExtension = ini->DefaultHtmlExtension;
    return s;
}

QString THtmlHelpTag::KindName(THHKind kind)
{
    switch (kind) {
    case THHKind::Tag: return QStringLiteral("TAG");
    case THHKind::ShortCut: return QStringLiteral("ShortCut");
    case THHKind::RelatedTopics: return QStringLiteral("Related Topics");
    case THHKind::CloseWindow: return QStringLiteral("CloseWindow");
    case THHKind::ALinkSearch: return QStringLiteral("ALinkSearch");
    case THHKind::KLink: return QStringLiteral("KLink");
    case THHKind::Splash: return QStringLiteral("Splash");
    case THHKind::WinHelp: return QStringLiteral("WinHelp");
    case THHKind::Index: return QStringLiteral("Index");
    case THHKind::TCard: return QStringLiteral("TCard");
    case THHKind::ALinkName: return QStringLiteral("ALinkName");
    }
    return QString();
}

QList<THHKind> THtmlHelpTag::AllKinds()
{
    return {THHKind::Tag,    THHKind::ShortCut, THHKind::RelatedTopics, THHKind::CloseWindow,
            THHKind::ALinkSearch, THHKind::KLink, THHKind::Splash, THHKind::WinHelp,
            THHKind::Index,  THHKind::TCard,    THHKind::ALinkName};
}

std::optional<THHKind> THtmlHelpTag::KindFromName(const QString &hhType)
{
    for (THHKind k : AllKinds())
        if (KindName(k) == hhType)
            return k;
    return std::nullopt;
}

QStringList THtmlHelpTag::MessageNames()
{
    QStringList names;
    for (const TMessage &m : kMessages)
        names << QString::fromLatin1(m.Name);
    return names;
}

QString THtmlHelpTag::MessageNumber(const QString &name)
{
    for (const TMessage &m : kMessages)
        if (name == QLatin1String(m.Name))
            return QString::fromLatin1(m.Number);
    return QString();
}

QString THtmlHelpTag::MessageName(const QString &number)
{
    for (const TMessage &m : kMessages)
        if (number == QLatin1String(m.Number))
            return QString::fromLatin1(m.Name);
    return QString();
}

QString THtmlHelpTag::ParamLine(const QString &name, const QString &value)
{
    return QStringLiteral("\t<PARAM name=") + kQuote + name + kQuote + QStringLiteral(" value=") + kQuote
        + value + kQuote + QLatin1Char('>');
}

QStringList THtmlHelpTag::OpeningLines(const THHTagSettings &s, const QString &sizeText)
{
    return {QStringLiteral("<OBJECT id=") + s.ObjectID,
            QStringLiteral("\tclassid=") + kQuote + s.ClassID + kQuote,
            QStringLiteral("\tcodebase=") + kQuote + s.Codebase + kQuote + sizeText + QLatin1Char('>')};
}

QString THtmlHelpTag::SizeText(THHDisplay display, const QString &caption)
{
    if (display == THHDisplay::Hidden)
        return QString();
    if (display == THHDisplay::Caption && caption.isEmpty())
        return QStringLiteral(" width=12 height=12");
    return QStringLiteral(" width=100 height=100");
}

QString THtmlHelpTag::ButtonValue(THHDisplay display, const QString &text)
{
    switch (display) {
    case THHDisplay::Hidden: return QString();
    case THHDisplay::Caption: return QStringLiteral("Text:") + text;
    case THHDisplay::Bitmap: return QStringLiteral("Bitmap:") + text;
    case THHDisplay::Icon: return QStringLiteral("Icon:") + text;
    }
    return QString();
}

QString THtmlHelpTag::TopicValue(const THHRelatedTopic &t, const QString &htmlExtension)
{
    QString page = t.Page;
    if (!htmlExtension.isEmpty() && !page.contains(htmlExtension))
        page += htmlExtension;
    QString value = t.Title + QLatin1Char(';') + page;
    if (!t.Url.isEmpty())
        value += QLatin1Char(';') + t.Url;
    return value;
}

QStringList THtmlHelpTag::Compose(THHKind kind, const THHTagFields &f, const THHTagSettings &s)
{
    if (kind == THHKind::Tag)
        return f.FreeLines;
    if (kind == THHKind::ALinkName)
        return ALinkNameLines(f.ALinkName);

    QString size;
    if (kind == THHKind::Index) {
        const QString pc = f.Percentages ? QStringLiteral("%") : QString();
        size = QStringLiteral(" width=") + f.Width + pc + QStringLiteral(" height=") + f.Height + pc;
    } else if (kind != THHKind::Splash) {
        size = SizeText(f.Display, f.ButtonText);
    }
    QStringList lines = OpeningLines(s, size);
    lines << ParamLine(QStringLiteral("Command"), CommandValue(kind, f));
    const QString button = ButtonValue(f.Display, f.ButtonText);
    auto item = [&lines](int n, const QString &value) {
        lines << ParamLine(QStringLiteral("Item") + QString::number(n), value);
    };

    switch (kind) {
    case THHKind::ShortCut: {
        lines << ParamLine(QStringLiteral("Button"), button);
        item(1, f.WindowClass + QLatin1Char(',') + f.Program + QLatin1Char(',') + f.Parameters);
        const QString number = MessageNumber(f.Message);
        QString item2;
        if (!number.isEmpty()) {
            const QString w = f.WParam.isEmpty() ? QStringLiteral("0") : f.WParam;
            const QString l = f.LParam.isEmpty() ? QStringLiteral("0") : f.LParam;
            item2 = number + QLatin1Char(',') + w + QLatin1Char(',') + l;
        }
        item(2, item2);
        lines << ParamLine(QStringLiteral("Window"), f.ErrorPage);
        break;
    }
    case THHKind::RelatedTopics: {
        lines << ParamLine(QStringLiteral("Button"), button);
        lines << ParamLine(QStringLiteral("Flags"), Flag(f.ForceDialog));
        int n = 1;
        for (const THHRelatedTopic &t : f.Topics)
            item(n++, TopicValue(t, s.HtmlExtension));
        break;
    }
    case THHKind::CloseWindow:
        lines << ParamLine(QStringLiteral("Button"), button);
        break;
    case THHKind::ALinkSearch:
    case THHKind::KLink: {
        lines << ParamLine(QStringLiteral("Button"), button);
        lines << ParamLine(QStringLiteral("Flags"), Flag(f.ForceDialog));
        item(1, f.ChmFile);
        int n = 2;
        for (const QString &name : f.Names)
            item(n++, name);
        break;
    }
    case THHKind::Splash: {
        // No time given means the usual two seconds rather than a zero-length splash.
        const QString secs = f.SplashSeconds.trimmed().isEmpty() ? QStringLiteral("2") : f.SplashSeconds.trimmed();
        item(1, f.SplashImage);
        item(2, secs + QStringLiteral("000"));
        break;
    }
    case THHKind::WinHelp: {
        lines << ParamLine(QStringLiteral("Button"), button);
        QString file = f.HlpFile;
        if (!f.WinHelpPopup && !f.HlpWindow.isEmpty())
            file += QLatin1Char('>') + f.HlpWindow;
        item(1, file);
        item(2, f.HelpID);
        break;
    }
    case THHKind::Index:
        item(1, f.IndexFile);
        break;
    case THHKind::TCard:
        lines << ParamLine(QStringLiteral("Button"), button);
        item(1, f.WParam);
        item(2, f.LParam);
        break;
    case THHKind::Tag:
    case THHKind::ALinkName: break;
    }
    lines << kClose;
    return lines;
}

QString THtmlHelpTag::ParamValue(const QStringList &lines, int line)
{
    if (line < 0 || line >= lines.size())
        return QString();
    const QString &text = lines.at(line);
    const qsizetype at = text.indexOf(QStringLiteral("value="));
    if (at < 0)
        return QString();
    // "value=" and the opening quote; then the closing quote and ">" go.
    return DropLast(text.mid(at + 7), 2);
}

void THtmlHelpTag::ReadButton(const QString &value, THHTagFields &f)
{
    f.ButtonText.clear();
    if (value.isEmpty()) {
        f.Display = THHDisplay::Hidden;
        return;
    }
    const QString head = value.left(4);
    if (head == QLatin1String("Text"))
        f.Display = THHDisplay::Caption;
    else if (head == QLatin1String("Icon"))
        f.Display = THHDisplay::Icon;
    else
        f.Display = THHDisplay::Bitmap;
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    f.ButtonText = colon < 0 ? value : value.mid(colon + 1);
}

void THtmlHelpTag::ReadShortCut(const QStringList &lines, THHTagFields &f)
{
    ReadButton(ParamValue(lines, 4), f);
    QString rest = ParamValue(lines, 5);
    f.WindowClass.clear();
    f.Program.clear();
    if (TakeUntil(rest, QLatin1Char(','), f.WindowClass))
        TakeUntil(rest, QLatin1Char(','), f.Program);
    f.Parameters = rest;

    rest = ParamValue(lines, 6);
    QString number;
    f.Message.clear();
    f.WParam.clear();
    if (TakeUntil(rest, QLatin1Char(','), number)) {
        f.Message = MessageName(number);
        TakeUntil(rest, QLatin1Char(','), f.WParam);
    }
    f.LParam = rest;
    f.ErrorPage = ParamValue(lines, 7);
}

void THtmlHelpTag::ReadRelatedTopics(const QStringList &lines, THHTagFields &f)
{
    f.PopupMenu = ParamValue(lines, 3) == QLatin1String("Related Topics, MENU");
    ReadButton(ParamValue(lines, 4), f);
    f.ForceDialog = ParamValue(lines, 5) == QLatin1String("1");
    f.Topics.clear();
    if (lines.size() <= 7)
        return;
    for (int i = 6; i < lines.size() - 1; ++i) {
        QString rest = ParamValue(lines, i);
        THHRelatedTopic t;
        if (!TakeUntil(rest, QLatin1Char(';'), t.Title)) {
            t.Title = rest;
        } else if (!TakeUntil(rest, QLatin1Char(';'), t.Page)) {
            t.Page = rest;
        } else {
            t.Url = rest;
        }
        f.Topics << t;
    }
}

void THtmlHelpTag::ReadCloseWindow(const QStringList &lines, THHTagFields &f)
{
    ReadButton(ParamValue(lines, 4), f);
}

void THtmlHelpTag::ReadLinkSearch(const QStringList &lines, THHTagFields &f)
{
    const QString command = ParamValue(lines, 3);
    f.PopupMenu = command == QLatin1String("ALink, MENU") || command == QLatin1String("KLink, MENU");
    ReadButton(ParamValue(lines, 4), f);
    f.ForceDialog = ParamValue(lines, 5) == QLatin1String("1");
    f.ChmFile = ParamValue(lines, 6);
    f.Names.clear();
    if (lines.size() <= 8)
        return;
    for (int i = 7; i < lines.size() - 1; ++i)
        f.Names << ParamValue(lines, i);
}

void THtmlHelpTag::ReadSplash(const QStringList &lines, THHTagFields &f)
{
    f.SplashImage = ParamValue(lines, 4);
    f.SplashSeconds.clear();
    if (lines.size() > 5) {
        const QString &text = lines.at(5);
        const qsizetype at = text.indexOf(QStringLiteral("value="));
        if (at >= 0)
            f.SplashSeconds = DropLast(text.mid(at + 7), 5);
    }
}

void THtmlHelpTag::ReadWinHelp(const QStringList &lines, THHTagFields &f)
{
    f.WinHelpPopup = ParamValue(lines, 3) == QLatin1String("WinHelp, Popup");
    ReadButton(ParamValue(lines, 4), f);
    QString rest = ParamValue(lines, 5);
    f.HlpWindow.clear();
    if (TakeUntil(rest, QLatin1Char('>'), f.HlpFile))
        f.HlpWindow = rest;
    else
        f.HlpFile = rest;
    f.HelpID = ParamValue(lines, 6);
}

void THtmlHelpTag::ReadIndex(const QStringList &lines, THHTagFields &f)
{
    f.Width.clear();
    f.Height.clear();
    f.Percentages = false;
    const QString size = DropLast(After(lines.value(2), QStringLiteral("width=")), 1);
    QString width = size.section(QLatin1Char(' '), 0, 0);
    if (width.endsWith(QLatin1Char('%')))
        width.chop(1);
    f.Width = width;
    // The height runs to the end of the line, so four-digit heights keep their unit too.
    QString height = After(size, QStringLiteral("height="));
    if (height.contains(QLatin1Char('%'))) {
        height = height.left(height.indexOf(QLatin1Char('%')));
        f.Percentages = true;
    }
    f.Height = height;
    f.IndexFile = ParamValue(lines, 4);
}

void THtmlHelpTag::ReadTCard(const QStringList &lines, THHTagFields &f)
{
    ReadButton(ParamValue(lines, 4), f);
    f.WParam = ParamValue(lines, 5);
    f.LParam = ParamValue(lines, 6);
}

THHTagFields THtmlHelpTag::Read(THHKind kind, const QStringList &lines)
{
    THHTagFields f;
    switch (kind) {
    case THHKind::Tag: f.FreeLines = lines; break;
    case THHKind::ShortCut: ReadShortCut(lines, f); break;
    case THHKind::RelatedTopics: ReadRelatedTopics(lines, f); break;
    case THHKind::CloseWindow: ReadCloseWindow(lines, f); break;
    case THHKind::ALinkSearch:
    case THHKind::KLink: ReadLinkSearch(lines, f); break;
    case THHKind::Splash: ReadSplash(lines, f); break;
    case THHKind::WinHelp: ReadWinHelp(lines, f); break;
    case THHKind::Index: ReadIndex(lines, f); break;
    case THHKind::TCard: ReadTCard(lines, f); break;
    case THHKind::ALinkName: f.ALinkName = ALinkNameOf(lines); break;
    }
    return f;
}

QStringList THtmlHelpTag::ALinkNameLines(const QString &name)
{
    return {QStringLiteral("<OBJECT type=\"application/x-oleobject\" classid=\"clsid:1e2a7bd0-dab9-11d0-b93a-00c04fc99f9e\">"),
            QStringLiteral("\t<param name=\"ALink Name\" value=\"") + name + QStringLiteral("\">"), kClose};
}

QString THtmlHelpTag::ALinkNameOf(const QStringList &lines)
{
    // The name starts at the 34th character of line 1 and leaves the closing quote and ">".
    const QString line = lines.value(1);
    return line.size() < 33 ? QString() : DropLast(line.mid(33), 2);
}

QStringList THtmlHelpTag::WithALinkName(const QStringList &lines, const QString &name)
{
    QStringList out = lines;
    const QStringList fresh = ALinkNameLines(name);
    while (out.size() < fresh.size())
        out << fresh.at(out.size());
    out[1] = fresh.at(1);
    return out;
}

} // namespace qv
