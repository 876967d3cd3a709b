/*
 * Prepares files that accompany generated HTML output: it copies images from template or shared
 * folders and fills in the home page and small helper pages. Text goes through one load and save
 * pair that converts with the ANSI code page, and copies go through CopySupportFile. File names
 * supplied by callers are first joined to their folder by JoinInside, whose empty result makes the
 * caller skip that file. The home page update loads the page, replaces its placeholders in memory
 * and saves it under the same path.
 */
#include "compiler/qv_HtmlSupportFiles.h"

#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_PageImages.h"
#include "common/qv_generic.h"
#include "platform/system/CodePages.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/system/CheckedFile.h"

namespace qv {

namespace {

// Returns an empty string when the file cannot be opened, so callers see the same result as for an
// empty file.
QString LoadText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return CodePageToWide(f.readAll(), AnsiCodePage());
}

bool SaveText(const QString &path, const QString &text)
{
    CheckedFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = WideToCodePage(text, AnsiCodePage());
    // Success needs both a full write and a successful commit; a short write returns false without
    // reaching commit.
    return f.write(bytes) == bytes.size() && f.commit();
}

// Replaces one occurrence per call and ignores case when searching. Text without the placeholder
// is left unchanged, so a page may omit any of them.
void ReplaceFirst(QString &text, const QString &what, const QString &with)
{
    const int at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, what.size(), with);
}

} // namespace

// False does not always mean an error: with onlyWhenMissing set, an existing destination is kept
// and also gives false. Otherwise the old file is removed before the copy.
bool CopySupportFile(const QString &source, const QString &destination, bool onlyWhenMissing)
{
    if (source.isEmpty() || destination.isEmpty() || !QFileInfo(source).isFile())
        return false;
    if (QFileInfo::exists(destination)) {
        if (onlyWhenMissing)
            return false;
        QFile::remove(destination);
    }
    return FileCopy(source, destination);
}

// An empty result means that SafeJoin refused the name, so callers must test for it before using
// the path. The last parameter only labels the log message.
QString JoinInside(const QString &folder, const QString &name, const QString &what)
{
    if (const auto path = SafeJoin(folder, name))
        return *path;
    LogMessage(what + QStringLiteral(" skipped, its name leaves its folder: ") + name);
    return {};
}

QString TBrowseImages::LeftName() const { return QFileInfo(LeftPath).fileName(); }
QString TBrowseImages::RightName() const { return QFileInfo(RightPath).fileName(); }

TBrowseImages SetupBrowseImages(const QString &templatesFolder, const std::function<QString(int)> &P,
                                const std::function<void(int, const QString &)> &SetP, const QString &copyToFolder,
                                QStringList *zipList)
{
    const QString templateImages = templatesFolder + QStringLiteral("/Images/");
    // Settles one image property and returns the path to use. An empty value or a single space
    // counts as unset. For example, with property 54 empty and the default present, the result is
    // the templates folder plus /Images/BrowseBlueLeft.png, and that path is stored back.
    auto settle = [&](int property, const QString &defaultFile) {
        QString value = P(property);
        const QString defaultPath = templateImages + defaultFile;
        const QString before = value;
        if ((value.isEmpty() || value == QLatin1String(" ")) && QFileInfo(defaultPath).isFile())
            value = defaultPath;
        // Paths of the original installation's templates folder.
        if (value.contains(QLatin1String("F:\\Templates"), Qt::CaseInsensitive))
            value = defaultPath;
        // This fallback does not check the default itself, so the returned path can name a file
        // that is absent; CopySupportFile then copies nothing.
        if (!QFileInfo(value).isFile())
            value = defaultPath;
        // The property is written back only when its value changed, so a valid custom image causes
        // no SetP call.
        if (value != before)
            SetP(property, value);
        return value;
    };
    TBrowseImages images;
    images.LeftPath = settle(54, QStringLiteral("BrowseBlueLeft.png"));
    images.RightPath = settle(55, QStringLiteral("BrowseBlueRight.png"));
    if (zipList)
        *zipList << QStringLiteral("Images\\BrowseBlueRight.png") << QStringLiteral("Images\\BrowseBlueLeft.png");
    LogMessage(QStringLiteral("Copying Browse Images from Templates folder"));
    // The folder has to exist before files can be copied into it.
    QDir().mkpath(copyToFolder);
    for (const QString &path : {images.LeftPath, images.RightPath})
        CopySupportFile(path, copyToFolder + QLatin1Char('/') + QFileInfo(path).fileName(), true);
    return images;
}

QString JsString(QString text)
{
    // Backslashes must be doubled before quotes are escaped, or the backslash added for a quote
    // would be doubled too and the quote would end the string. For example, a"b\c becomes a\"b\\c.
    // The surrounding quotes are not added here.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString UpdateHomePageText(QString text, const THomePageInputs &in)
{
    // The values are the author's text: escaped for where they stand, so that a "<", "&" or
    // a double quote shows as itself instead of ending the element, attribute or string.
    ReplaceFirst(text, QStringLiteral("[$HEIGHT]"), in.TopSectionHeight.toHtmlEscaped());
    ReplaceFirst(text, QStringLiteral("[$WIDTH]"), in.Width.toHtmlEscaped());
    ReplaceFirst(text, QStringLiteral("[$TOP]"), QStringLiteral("QVTop") + in.Ext);
    // As every title of the site: HTML character codes, so that it also survives the page's
    // 8-bit code page.
    ReplaceFirst(text, QStringLiteral("<title></title>"),
                 QStringLiteral("<title>") + GetHtmlCodesForWideString(in.Title) + QStringLiteral("</title>"));
    ReplaceFirst(text, QStringLiteral("[$FRAME_BORDER]"), in.FrameBorder ? QStringLiteral("YES") : QStringLiteral("NO"));
    // Without a contents image the placeholder is replaced by nothing, which leaves no onload
    // attribute.
    ReplaceFirst(text, QStringLiteral("[$ON_LOAD]"),
                 in.UseContentsImage ? QStringLiteral(" onload=\"reDisplay(IndexPageToLoad,1,0,0);\"") : QString());
    // The first matching case wins, so EnableSSL overrides both image flags. With it off and only
    // UseIndexImage set, an Ext of ".htm" gives QVKeywords.htm.
    QString toc;
    if (in.EnableSSL)
        toc = QStringLiteral("QVBlank.html");
    else if (in.UseContentsImage)
        toc = QStringLiteral("about:blank");
    else if (in.UseIndexImage)
        toc = QStringLiteral("QVKeywords") + in.Ext;
    else
        toc = QStringLiteral("QVSearch") + in.Ext;
    ReplaceFirst(text, QStringLiteral("[$TOC_PAGE]"), toc);
    ReplaceFirst(text, QStringLiteral("[$CONTENT_PAGE]"), in.ContentPage.toHtmlEscaped());
    const QString assign = QStringLiteral("var IndexPageToLoad = ");
    // Only the first "Top" after the assignment is replaced, and both searches are case-sensitive.
    // With StartName "Intro", a value of "Top.htm" becomes "Intro.htm". The "<" is encoded after
    // JsString has run, since otherwise the backslash of \x3C would be doubled; the encoding keeps
    // a name containing "</script>" from closing the script element.
    if (const int at = text.indexOf(assign); at >= 0) {
        const int top = text.indexOf(QStringLiteral("Top"), at + assign.size());
        if (top >= 0)
            text.replace(top, 3, JsString(in.StartName).replace(QLatin1Char('<'), QStringLiteral("\\x3C")));
    }
    return text;
}

bool WriteBlankPage(const QString &webFolder)
{
    return SaveText(webFolder + QStringLiteral("/QVBlank.html"), QStringLiteral("<html><head><title></title></head></html>\r\n"));
}

bool UpdateWebHomePage(const QString &webFolder, const QString &homePageName, const THomePageInputs &in)
{
    LogMessage(QStringLiteral("Update the Website Home Page"));
    const QString path = JoinInside(webFolder, homePageName, QStringLiteral("Home page"));
    // UpdateHomePageText points the contents frame at QVBlank.html when EnableSSL is set, so that
    // page must exist. It is written even if the home page name was refused, and its result does
    // not affect the return value.
    if (in.EnableSSL)
        WriteBlankPage(webFolder);
    if (path.isEmpty())
        return false;
    const bool saved = SaveText(path, UpdateHomePageText(LoadText(path), in));
    LogMessage(QStringLiteral("Updated and Saved home page: ") + homePageName);
    return saved;
}

bool WriteRedirectPage(const QString &folder, const QString &name)
{
    const QString path = JoinInside(folder, name, QStringLiteral("Redirect page"));
    if (path.isEmpty())
        return false;
    return SaveText(path, QStringLiteral("<html><head><title>Redirect Page</title>\r\n<script>\r\n"
                                         "window.location.replace(window.location.hash.substring(1));\r\n"
                                         "</script>\r\n</head><body></body></html>\r\n"));
}

// Looks for the exact yellow declaration, including case and spacing, and returns the script
// unchanged if it is absent. Once another color is set, a second call finds nothing to replace.
QString SetHighlightColor(QString script, const QString &color)
{
    const QString yellow = QStringLiteral("var HighlightColor=\"yellow\";");
    const int at = script.indexOf(yellow);
    if (at >= 0)
        script.replace(at, yellow.size(), QStringLiteral("var HighlightColor=\"") + color + QStringLiteral("\";"));
    return script;
}

void CopyExpandImages(const QString &templatesFolder, const QString &outputImages, const QString &hiddenImage,
                      const QString &visibleImage)
{
    const QString templateImages = templatesFolder + QStringLiteral("/Images");
    // Each image is handled independently, so an empty or refused name does not stop the other
    // one. Images already in the output folder are kept.
    for (const QString &name : {hiddenImage, visibleImage}) {
        if (name.isEmpty())
            continue;
        const QString source = JoinInside(templateImages, name, QStringLiteral("Expandable paragraph image"));
        const QString target = JoinInside(outputImages, name, QStringLiteral("Expandable paragraph image"));
        if (!source.isEmpty() && !target.isEmpty())
            CopySupportFile(source, target, true);
    }
}

bool CopyBackgroundImage(const QString &sharedImages, const QString &outputImages, const QString &name)
{
    LogMessage(QStringLiteral("Copying Background Image: ") + name);
    const QString source = JoinInside(sharedImages, name, QStringLiteral("Background image"));
    const QString target = JoinInside(outputImages, name, QStringLiteral("Background image"));
    if (source.isEmpty() || target.isEmpty())
        return false;
    // Creates the target's own parent folder rather than just outputImages, so a name with a
    // subfolder, such as dark/back.png, has somewhere to go.
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Unlike the browse and expand images, an existing background is replaced, so a changed shared
    // image reaches the output.
    return CopySupportFile(source, target, false);
}

} // namespace qv
