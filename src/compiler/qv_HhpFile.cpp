#include "compiler/qv_HhpFile.h"

#include "common/qv_Charsets.h"
#include "common/qv_CodePages.h"
#include "platform/system/CodePages.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include "platform/system/CheckedFile.h"
#include <QStringConverter>

namespace qv {

namespace {

const QString kImagesPlaceholder = QStringLiteral("[$IMAGES_GO_HERE]");
const QString kPopupsPlaceholder = QStringLiteral("[$POPUPS_GO_HERE]");

QString Quoted(const QString &value) { return QLatin1Char('"') + value + QStringLiteral("\","); }

// Fields 3, 4, 5 and 7 name pages: a bare context string gets the page extension.
QString WithExt(const QString &value, const QString &ext)
{
    return value.isEmpty() || value.contains(QLatin1Char('.')) ? value : value + ext;
}

// The line at `at` replaced by the lines, in one pass over the list.
void Splice(QStringList &lines, int at, const QStringList &with)
{
    QStringList out;
    out.reserve(lines.size() + with.size());
    out << lines.mid(0, at) << with << lines.mid(at + 1);
    lines = std::move(out);
}

bool Y(const std::function<QString(int)> &p, int n) { return p && p(n) == QLatin1String("Y"); }
QString Prop(const std::function<QString(int)> &p, int n) { return p ? p(n) : QString(); }

} // namespace

QString ShortDateTime(const QDateTime &now)
{
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(now.time(), QLocale::ShortFormat);
}

int CodePageOfCharsetName(const QString &charsetName)
{
    const int cp = charsetName.trimmed().isEmpty() ? 0 : GetCodePageNumberForCharsetName(charsetName);
    return cp > 1 && IsSupportedCodePage(cp) ? cp : AnsiCodePage();
}

QStringList HhpBlobLines(const QByteArray &blob)
{
    QString text;
    if (blob.startsWith("\xFF\xFE")) {
        // Stored as UTF-16: the mark says so and goes.
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        text = utf16(blob.mid(2));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8(blob);
        text = utf8.hasError() ? CodePageToWide(blob, AnsiCodePage()) : asUtf8;
        // A mark read as ANSI text: it and whatever came before it are no part of the text.
        const int lineEnd = text.indexOf(QLatin1Char('\n'));
        const int mark = text.left(lineEnd < 0 ? text.size() : lineEnd).indexOf(QStringLiteral("\u00FF\u00FE"));
        if (mark >= 0)
            text = text.mid(mark + 2);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    if (text.isEmpty() || text == QLatin1String("?"))
        return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QString THhpProjectFile::Hex(quint32 value) { return QStringLiteral("0x") + QString::number(value, 16).toUpper(); }

QString THhpProjectFile::WindowLine(const THhpWindow &w, const THhpHeadInputs &in, bool merged)
{
    const bool isMain = w.Name == QLatin1String("Main");
    const bool navPane = w.Flag("HShowButtonBarAndContents");
    QString line = (merged ? QStringLiteral("$global_") : QString()) + w.Name + QLatin1Char('=') +
                   Quoted(in.WindowTitle ? in.WindowTitle(w.Title) : w.Title);
    QString contents = w.ContentsFileName;
    if (contents.isEmpty() && isMain && navPane)
        contents = in.Base + QStringLiteral(".hhc");
    QString index;
    if (in.IncludeIndexTab) {
        index = w.IndexFileName;
        if (index.isEmpty() && isMain)
            index = in.Base + QStringLiteral(".hhk");
    }
    line += Quoted(contents) + Quoted(index) + Quoted(WithExt(w.DefaultTopic, in.Ext)) + Quoted(WithExt(w.HHomeURL, in.Ext)) +
            Quoted(WithExt(w.HJump1URL, in.Ext)) + Quoted(w.HJump1Caption) + Quoted(WithExt(w.HJump2URL, in.Ext)) +
            Quoted(w.HJump2Caption);

    quint32 nav = 0x2000;
    if (navPane) {
        nav = 0x20;
        if (w.Flag("HSavePosition"))
            nav += 0x40000;
        // Without an index tab there is no advanced search; the bit is only cleared, so a
        // window that never had it keeps a sound value.
        if (w.Flag("HShowAdvancedSearch") && in.IncludeIndexTab)
            nav += 0x20000;
        if (Y(in.P, 83))
            nav += 0x10000;
        if (w.Flag("HShowFavorites"))
            nav += 0x1000;
        if (w.Flag("HShowSearchTab"))
            nav += 0x400;
        if (w.Flag("HSyncContentsAndTopics"))
            nav += 0x100;
        if (w.Flag("HAutoShowContents"))
            nav += 0x1;
    }
    line += Hex(nav) + QLatin1Char(',') + QString::number(w.HContentsWidth) + QLatin1Char(',');

    auto sum = [&w](std::initializer_list<std::pair<const char *, quint32>> bits) {
        quint32 v = 0;
        for (const auto &[name, bit] : bits)
            if (w.Flag(name))
                v |= bit;
        return v;
    };
    line += Hex(sum({{"HBFontZoom", 0x100000}, {"HBJump2", 0x80000}, {"HBJump1", 0x40000}, {"HBPrint", 0x2000},
                     {"HBOptions", 0x1000}, {"HBLocate", 0x800}, {"HBHome", 0x40}, {"HBRefresh", 0x20}, {"HBStop", 0x10},
                     {"HBForward", 0x8}, {"HBBack", 0x4}, {"HBHideShow", 0x2}})) +
            QLatin1Char(',');
    line += QLatin1Char('[') + QString::number(w.Left) + QLatin1Char(',') + QString::number(w.Top) + QLatin1Char(',') +
            QString::number(w.Left + w.Width) + QLatin1Char(',') + QString::number(w.Top + w.Height) + QStringLiteral("],");
    line += Hex(sum({{"HSPopup", 0x80000000u}, {"HSAChildWindow", 0x40000000}, {"HSOpenMinimized", 0x20000000},
                     {"HSVisible", 0x10000000}, {"HSADisabled", 0x8000000}, {"HSAClipSiblingWindow", 0x4000000},
                     {"HSAClipChildWindows", 0x2000000}, {"HSOpenMaximized", 0x1000000}, {"HSBorder", 0x800000},
                     {"HSDialogFrame", 0x400000}, {"HSVerticalScroll", 0x200000}, {"HSHorizontalScroll", 0x100000},
                     {"HSSystemMenu", 0x80000}, {"HSThickFrame", 0x40000}, {"HSMazimizeBox", 0x20000},
                     {"HSMinimizeBox", 0x10000}})) +
            QLatin1Char(',');
    line += Hex(sum({{"HSStaticEdge", 0x20000}, {"HSAControlParentWindow", 0x10000}, {"HSLeftScrollBar", 0x4000},
                     {"HSRTLReadOrder", 0x2000}, {"HSRightAlignedText", 0x1000}, {"HSAContextHelp", 0x400},
                     {"HSClientEdge", 0x200}, {"HSToolWindow", 0x80}, {"HSTransparent", 0x20}, {"HSAAcceptFiles", 0x10},
                     {"HSTopmost", 0x8}, {"HSANoParentModify", 0x4}})) +
            QLatin1Char(',');
    line += QLatin1Char(',') + (w.HOpenWithContentsClosed ? QStringLiteral("1") : QString()) + QLatin1Char(',') +
            QString::number(w.HDefaultTab) + QStringLiteral(",,0");
    return line;
}

bool THhpProjectFile::WriteHead(const THhpHeadInputs &in)
{
    const auto &p = in.P;
    QStringList &l = m_lines;
    l << QStringLiteral(";Created with ") + in.ProductTitle + QStringLiteral(" on ") + ShortDateTime(in.Now);
    l << QStringLiteral("[OPTIONS]");
    l << (Y(p, 79) ? QStringLiteral("Binary Index=Yes") : QStringLiteral("Binary Index=No"));
    l << QStringLiteral("Compatibility=1.1 or later");
    l << QStringLiteral("Compiled file=") + in.Base + QStringLiteral(".chm");
    l << QStringLiteral("Contents file=") + in.Base + QStringLiteral(".hhc");
    if (Y(p, 83))
        l << QStringLiteral("Create CHI file=Yes");
    if (!in.TrFontCharset.isEmpty())
        l << QStringLiteral("Default Font=") + in.TrFontName + QLatin1Char(',') + in.TrFontSize + QLatin1Char(',') +
                 GetCharsetNumber(in.TrFontCharset);
    else if (!Prop(p, 66).isEmpty() && !Prop(p, 67).isEmpty())
        l << QStringLiteral("Default Font=") + Prop(p, 67) + QLatin1Char(',') + Prop(p, 68) + QLatin1Char(',') +
                 GetCharsetNumber(Prop(p, 66));
    const bool merged = Y(p, 4);
    l << (merged ? QStringLiteral("Default Window=$global_Main") : QStringLiteral("Default Window=Main"));
    if (in.DefaultTopic)
        l << QStringLiteral("Default topic=") + *in.DefaultTopic;
    l << QStringLiteral("Display compile notes=No") << QStringLiteral("Display compile progress=No");
    l << QStringLiteral("Error log file=") + in.Base + QStringLiteral(".err");
    if (in.IncludeIndexTab)
        l << QStringLiteral("Index file=") + in.Base + QStringLiteral(".hhk");
    l << (Y(p, 82) ? QStringLiteral("Binary TOC=Yes") : QStringLiteral("Binary TOC=No"));
    l << (Y(p, 85) ? QStringLiteral("Flat=Yes") : QStringLiteral("Flat=No"));
    l << (Y(p, 70) ? QStringLiteral("Full-text search=Yes") : QStringLiteral("Full-text search=No"));
    if (!Prop(p, 81).isEmpty())
        l << QStringLiteral("Full text search stop list file=") + Prop(p, 81);
    if (!in.TrLID.isEmpty())
        l << QStringLiteral("Language=") + in.TrLID + QLatin1Char(' ') + in.TrLanguage;
    else if (!Prop(p, 65).isEmpty())
        l << QStringLiteral("Language=") + GetLanguageID(Prop(p, 65)) + QLatin1Char(' ') + Prop(p, 65);
    l << QStringLiteral("TITLE=") + in.Title;
    l << in.HhpOptions;
    l << QStringLiteral(" ") << QStringLiteral("[WINDOWS]");
    for (const THhpWindow &w : in.Windows)
        l << WindowLine(w, in, merged);
    return merged;
}

QStringList THhpProjectFile::StartFiles(const THhpFilesInputs &in, bool wxTarget)
{
    QStringList packed;
    QStringList &l = m_lines;
    l << QStringLiteral(" ") << QStringLiteral("[FILES]");
    if (!in.RedirectPage.isEmpty())
        l << in.RedirectPage;
    if (!in.HhpFiles.isEmpty()) {
        l << QString();
        for (const QString &line : in.HhpFiles) {
            l << line;
            if (wxTarget) {
                QString entry = line.trimmed();
                if (entry.startsWith(QLatin1Char('?')))
                    entry = entry.mid(1);
                if (!entry.isEmpty() && entry != QLatin1String("?"))
                    packed << entry;
            }
        }
    }
    // The pages name these support files, so a book that lacked them would hold pages whose
    // scripts and images lead nowhere: the book packs what the project file lists.
    QStringList support{QStringLiteral("QVUtilities.js")};
    if (in.IncludeNonscroll)
        support << QStringLiteral("QVNonscroll.js");
    if (in.BrowseButtons)
        support << QStringLiteral("Images/") + in.LeftBrowseImage << QStringLiteral("Images/") + in.RightBrowseImage;
    if (in.PopupKind == QLatin1String("Html"))
        support << QStringLiteral("QVHtmlPopups.js");
    else if (in.PopupKind == QLatin1String("Flyover"))
        support << QStringLiteral("QVFlyoverPopups.js") << QStringLiteral("QVFlyoverPopupStyle.css");
    else if (in.PopupKind == QLatin1String("Text"))
        support << QStringLiteral("CS") + in.Base + QStringLiteral(".txt") << QStringLiteral("CS") + in.Base + QStringLiteral(".js");
    if (in.ExpandableParagraphs)
        support << QStringLiteral("Images/") + in.ExpandHiddenImage << QStringLiteral("Images/") + in.ExpandVisibleImage;
    l << support;
    if (wxTarget)
        for (const QString &entry : support)
            if (!entry.endsWith(QLatin1Char('/')))
                packed << entry;
    l << kImagesPlaceholder;
    if (in.PopupKind == QLatin1String("Html"))
        l << kPopupsPlaceholder;
    return packed;
}

void THhpProjectFile::ReplacePopupsPlaceholder(const QStringList &popupFiles)
{
    const int at = m_lines.indexOf(kPopupsPlaceholder);
    if (at < 0)
        return;
    if (popupFiles.isEmpty()) {
        m_lines[at] = QString();
        return;
    }
    Splice(m_lines, at, popupFiles);
}

QStringList THhpProjectFile::Finish(const THhpTailInputs &in, const QString &base, const QString &popupKind)
{
    // Sorted without regard to case, repeats dropped the same way.
    QStringList images;
    QStringList sorted = in.ImageReferences;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString &image : sorted) {
        if (image == QLatin1String("Images\\"))
            continue;
        if (!images.isEmpty() && images.last().compare(image, Qt::CaseInsensitive) == 0)
            continue;
        images << image;
    }
    QStringList &l = m_lines;
    const int at = l.indexOf(kImagesPlaceholder);
    if (at >= 0) {
        if (images.isEmpty())
            l[at] = QString();
        else
            Splice(l, at, images);
    }
    const bool textPopups = popupKind == QLatin1String("Text");
    l << QStringLiteral(" ") << QStringLiteral("[MAP]") << in.MapList << in.HhpMap << in.BookmarkMapList;
    if (textPopups && in.HasPopups)
        l << QStringLiteral("#include CS") + base + QStringLiteral(".h");
    l << QStringLiteral(" ") << QStringLiteral("[ALIAS]") << in.HhpAlias << in.BookmarkAliasList;
    l << QStringLiteral(" ") << QStringLiteral("[TEXT POPUPS]");
    if (textPopups)
        l << QStringLiteral("CS") + base + QStringLiteral(".txt") << QStringLiteral("CS") + base + QStringLiteral(".h");
    l << in.HhpTextPopups;
    l << QStringLiteral(" ") << QStringLiteral("[MERGE FILES]") << in.HhpMergeFiles;

    // Tidying.
    const int files = l.indexOf(QStringLiteral("[FILES]"));
    if (files >= 0 && files + 1 < l.size() && l[files + 1].isEmpty())
        l.removeAt(files + 1);
    for (int i = 0; i < 2; ++i)
        if (const int bare = l.indexOf(QStringLiteral("Images/")); bare >= 0)
            l.removeAt(bare);
    return images;
}

QByteArray THhpProjectFile::Bytes(int codePage, bool utf8, bool *lossy) const
{
    const QString text = m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (lossy)
        *lossy = false;
    if (utf8)
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return WideToCodePage(text, codePage, lossy);
}

bool THhpProjectFile::Save(const QString &path, int codePage, bool utf8, bool *lossy) const
{
    CheckedFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Bytes(codePage, utf8, lossy);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

QString THhpProjectFile::CompiledFileOf(const QString &path, int codePage, bool utf8)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    QString text;
    if (utf8 || bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    else
        text = CodePageToWide(bytes, codePage);
    bool inOptions = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inOptions = line.compare(QLatin1String("[OPTIONS]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inOptions && eq > 0 && line.left(eq).trimmed().compare(QLatin1String("Compiled file"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace qv
