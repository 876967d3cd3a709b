// What the RTF writer cannot write by itself in a WinHelp part: the hidden jump text of a
// link from its Links row, and the WinHelp forms of bookmarks, images, macro buttons and
// condition markers.

#include "compiler/qv_WinHelp.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_Pictures.h"
#include "compiler/qv_Compile.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/richtext/RVControl.h"
#include "platform/system/CheckedImageFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTabWidget>

namespace qv {

// Supplies what the RTF writer puts out for a link. The item's tag goes into url first, so a
// switched-off BO_RTF_WINHELP_LINKS, a tag that is not a number, a closed links dataset, a missing
// row or an exception while the row is read leaves the tag itself as the result. The formatted
// text replaces it at the very end. Locate moves the cursor of the shared dsLinks.
void TWinHelpCompile::rvAllURLNeeded(const RVDocument &doc, int itemNo, QString &url)
{
    try {
        url = doc.GetItemTag(itemNo);
        if (!BO_RTF_WINHELP_LINKS)
            return;
        bool ok = false;
        const int id = url.toInt(&ok);
        DataSet &links = m_dm.dsLinks;
        if (!ok || !links.Active() || !links.Locate(QStringLiteral("LinkID"), id))
            return;
        const QString toCS = links.FieldByName(u"LinkToCS").AsString();
        QString bookmark = links.FieldByName(u"Bookmark").AsString();
        // The bookmark field may carry a suffix in brackets after its name; the cut drops it with
        // the space before it, so "Setup [2]" becomes "Setup". A bracket without a space before it
        // stays.
        if (const int cut = int(bookmark.indexOf(QLatin1String(" ["))); cut >= 0)
            bookmark.truncate(cut);
        QString target = toCS + bookmark;
        // One leading percent sign is dropped, but a target that is nothing but "%" is kept, so
        // this step cannot empty it.
        if (target.size() > 1 && target.startsWith(QLatin1Char('%')))
            target.remove(0, 1);
        const QString window = links.FieldByName(u"Window").AsString();
        const QString helpFile = links.FieldByName(u"HelpFile").AsString();
        if (!window.isEmpty())
            target += QLatin1Char('>') + window;
        if (!helpFile.isEmpty() && helpFile.contains(QLatin1String(".HLP"), Qt::CaseInsensitive))
            target += QLatin1Char('@') + helpFile;
        const QString type = links.FieldByName(u"LinkType").AsString().toUpper();
        QString result;
        // In WinHelp RTF a double underline marks a jump and a single one a popup, and the hidden
        // text behind it names the target. These strings close a brace that they do not open, so
        // the brace must stay in step with what the writer puts before them.
        if (type == QLatin1String("T")) {
            result = QStringLiteral("\\uldb\\v ") + target + QLatin1Char('}');
        } else if (type == QLatin1String("P")) {
            result = QStringLiteral("\\ul\\v ") + target + QLatin1Char('}');
        } else if (type == QLatin1String("M")) {
            // Hidden text that starts with an exclamation mark is run as a macro. It is added just
            // when the row lacks it, so "About()" and "!About()" both give "\v !About()}".
            result = QStringLiteral("\\v ") + (target.startsWith(QLatin1Char('!')) ? QString() : QStringLiteral("!")) + target +
                     QLatin1Char('}');
        } else if (type == QLatin1String("I")) {
            // This type works on LinkToCS alone: bookmark, window and help file play no part. Web
            // and mail addresses and names ending in a listed extension become an EF macro, the
            // rest a plain jump. For "readme.txt" the last three letters are "txt", so the macro
            // is written; "page.html" gives "tml", which is not listed.
            const QString upper = toCS.toUpper();
            static const QStringList runExtensions = {QStringLiteral("doc"), QStringLiteral("xls"), QStringLiteral("txt"),
                                                      QStringLiteral("exe"), QStringLiteral("ppt"), QStringLiteral("rtf"),
                                                      QStringLiteral("com")};
            const bool execFile = upper.startsWith(QLatin1String("HTTP")) || upper.startsWith(QLatin1String("MAILTO")) ||
                                  upper.startsWith(QLatin1String("WWW")) || runExtensions.contains(toCS.right(3).toLower());
            result = execFile ? QStringLiteral("\\uldb\\v !EF(\"") + toCS + QStringLiteral("\",\"\",5,\"\")}")
                              : QStringLiteral("\\uldb\\v ") + toCS + QLatin1Char('}');
        }
        // An unknown link type leaves result empty; a single space then goes out in place of the
        // tag.
        url = result.isEmpty() ? QStringLiteral(" ") : result;
        LogMessage(QStringLiteral("  rvAllURLNeeded=") + url);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvAllURLNeeded exception: ") + QString::fromUtf8(e.what()));
    }
}

// Chooses the WinHelp text by the control's class name. For another format, a null control or a
// class not named here, outStr stays as the caller passed it.
void TWinHelpCompile::rvAllSaveComponentToFile(const RVDocument &, int, RVControl *control, RVSaveFormat format,
                                               QString &outStr)
{
    if (format != rvsfRTF || !control)
        return;
    LogMessage(QStringLiteral("rvAllSaveComponentToFile"));
    try {
        const QString cls = control->ClassName();
        if (cls == QLatin1String("TRzToolButton")) {
            QString hint = control->StringProp(QStringLiteral("Hint"));
            if (const int cut = int(hint.indexOf(QLatin1String(" ["))); cut >= 0)
                hint.truncate(cut);
            // A complete group this time, with its braces balanced: WinHelp reads a footnote
            // marked # as a context string, so the bookmark becomes a jump target. Caption and the
            // shortened hint are joined with nothing between them.
            outStr = QStringLiteral("{#{\\footnote{#} ") + control->StringProp(QStringLiteral("Caption")) + hint +
                     QStringLiteral("}}");
        } else if (cls == QLatin1String("TqvHotImage")) {
            const TIniSettings *kx = m_dm.Host().kxIni;
            const QString folder = kx ? (Translation() ? kx->DirTrSharedImages : kx->DirSharedImages) : QString();
            const QString name = control->StringProp(QStringLiteral("ImageName"));
            QString reference = name;
            if (!name.isEmpty() && QFileInfo(QDir(folder).filePath(name)).isFile()) {
                if (!Translation())
                    LogMessage(QStringLiteral("Initial converting"));
                // A BMP copy beside the picture, which the WinHelp compiler can read; shown at
                // another size than its own, the copy is resampled to the shown size.
                const QString converted = ConvertGraphic(folder, name);
                // An empty conversion result keeps bmp empty, which turns off the resampling
                // below; the reference is still written.
                const QString bmp = converted.isEmpty() ? QString() : QDir(folder).filePath(converted);
                const qlonglong w = control->IntProp(QStringLiteral("Width")), h = control->IntProp(QStringLiteral("Height"));
                // Resampling needs a shown size that differs from the actual one and is above zero
                // on both sides. The proportions are not kept, because the copy must fill the
                // shown width and height exactly.
                if ((control->IntProp(QStringLiteral("ActualWidth")) != w || control->IntProp(QStringLiteral("ActualHeight")) != h) &&
                    w > 0 && h > 0 && !bmp.isEmpty()) {
                    LogMessage(QStringLiteral("Resizing..."));
                    const QImage image(bmp);
                    // Replaced whole or not at all: a full disk leaves the picture as it was.
                    QString error;
                    if (!image.isNull() &&
                        !SaveImageFile(image.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), bmp, "BMP", -1, &error))
                        LogMessage(error);
                    LogMessage(QStringLiteral("Resizing Done"));
                }
            } else {
                reference = QDir(kx ? kx->DirTemplates : QString()).filePath(QStringLiteral("Images/ImageNotFound.bmp"));
                // The help shows the placeholder in its place: the author learns which picture to put back.
                m_dialog.CompileWarning(QStringLiteral("The picture %1 is not in the images folder %2, so the help shows a placeholder "
                                                       "picture in its place: put the picture back into that folder.")
                                            .arg(name.isEmpty() ? QStringLiteral("(without a name)") : name, QDir::toNativeSeparators(folder)));
            }
            const QStringList spots = control->Property(QStringLiteral("HotSpots")).toStringList();
            // A list holding one empty string counts as no hotspots.
            const bool hotspots = !spots.isEmpty() && !(spots.size() == 1 && spots.first().isEmpty());
            // Swaps the last three characters, which presumes a three-letter extension: "map.png"
            // becomes "map.bmp", or "map.shg" when there are hotspots.
            reference = reference.left(reference.size() - 3) + (hotspots ? QStringLiteral("shg") : QStringLiteral("bmp"));
            // bml sets the picture at the left margin, bmc in the line like a character, bmr at
            // the right margin. The braces are escaped because the help compiler looks for them as
            // text, not as RTF groups. Another value writes no reference.
            switch (control->IntProp(QStringLiteral("WinHelpAlignment"))) {
            case 0: outStr = QStringLiteral("\\{bml ") + reference + QStringLiteral("\\}"); break;
            case 1: outStr = QStringLiteral("\\{bmc ") + reference + QStringLiteral("\\}"); break;
            case 2: outStr = QStringLiteral("\\{bmr ") + reference + QStringLiteral("\\}"); break;
            default: break;
            }
            LogMessage(outStr);
        } else if (cls == QLatin1String("TzelButton")) {
            outStr = QStringLiteral("\\{button ") + control->StringProp(QStringLiteral("Caption")) + QLatin1Char(',') +
                     control->StringProp(QStringLiteral("Macro")) + QStringLiteral("\\}");
        } else if (cls == QLatin1String("TCondition")) {
            const QString caption = control->StringProp(QStringLiteral("Caption"));
            DataSet &c = m_dm.dsConditions;
            bool ok = false;
            const int id = caption.toInt(&ok);
            outStr.clear();
            // A marker is written just for a condition that exists and is not in use; one in use
            // leaves no trace, so its text stays in the help. With ID 7 unused, the pair is
            // [$X$IF_CON7] and [$X$END_CON7]. RewriteRtfFiles later hands the condition IDs to the
            // rewriting of the parts.
            if (ok && c.Active() && c.Locate(QStringLiteral("ID"), id) && !c.FieldByName(u"Use").AsBoolean())
                outStr = (control->StringProp(QStringLiteral("Hint")) == QLatin1String("IF") ? QStringLiteral("[$X$IF_CON")
                                                                                            : QStringLiteral("[$X$END_CON")) +
                         caption + QLatin1Char(']');
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvAllSaveComponentToFile exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
