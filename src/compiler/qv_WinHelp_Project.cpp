// The WinHelp project file (.hpj) in three stages (head, [MAP] lines from the page passes,
// tail with the RTF names under [FILES]) and the context header files (.hh, .bas).

#include "compiler/qv_WinHelp.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Charsets.h"
#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CodePages.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include "platform/system/CheckedFile.h"

namespace qv {

namespace {

const QString kFilesPlaceholder = QStringLiteral("[#$RTFFILES]");

QByteArray Blob(DataSet &d, const char *field)
{
    if (!d.Active() || d.IsEmpty())
        return {};
    Field *f = d.FindField(QLatin1String(field));
    return f ? f->AsBytes() : QByteArray();
}

// Lines at CR LF, written completely or not at all.
bool SaveLines(const QString &path, const QStringList &lines, int codePage, bool utf8)
{
    QByteArray out;
    if (utf8)
        out = "\xEF\xBB\xBF";
    bool lossy = false;
    for (const QString &line : lines) {
        bool l = false;
        out += utf8 ? line.toUtf8() : WideToCodePage(line, codePage, &l);
        out += "\r\n";
        lossy = lossy || l;
    }
    if (lossy)
        LogMessage(path + QStringLiteral(": some characters are not in code page ") + QString::number(codePage) +
                   QStringLiteral(" and were written as \"?\""));
    CheckedFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size() && f.commit();
}

} // namespace

int TWinHelpCompile::CodePage() const
{
    const QString charset = Translation() ? (m_dm.dsTr.Active() && !m_dm.dsTr.IsEmpty()
                                                 ? m_dm.dsTr.FieldByName(u"FontCharset").AsString()
                                                 : QString())
                                          : P(66);
    const int cp = charset.isEmpty() ? 0 : GetCodePageNumberForCharsetName(charset);
    return (cp <= 1 || !IsSupportedCodePage(cp)) ? AnsiCodePage() : cp;
}

bool TWinHelpCompile::H32CreateProjectFile()
{
    LogMessage(QStringLiteral("H32CreateProjectFile"));
    HpjLines.clear();
    HhLines.clear();
    BasLines.clear();
    QStringList &l = HpjLines;
    try {
        const bool tr = Translation();
        DataSet &trRow = m_dm.dsTr;
        auto trField = [&](const char16_t *name) {
            return trRow.Active() && !trRow.IsEmpty() ? trRow.FieldByName(name).AsString() : QString();
        };
        const QString now = QLocale().toString(Clock(), QLocale::ShortFormat);
        LogMessage(QStringLiteral("Writing WinHelp HPJ file. CharSet=") +
                   (tr ? GetCharsetNumber(trField(u"FontCharset")) : GetCharsetNumber(P(66))));
        l << QStringLiteral(";Created with ") + ProductTitle + QStringLiteral(" on ") + now << QString()
          << QStringLiteral("[OPTIONS]") << QStringLiteral("ERRORLOG=") + Base + QStringLiteral(".err");
        if (P(72) == QLatin1String("Y"))
            l << QStringLiteral("DBCS=Yes");
        if (tr) {
            if (!trField(u"LID").isEmpty())
                l << QStringLiteral("LCID=") + trField(u"LID") + QStringLiteral(" 0x0 0x0 ;") + trField(u"TrLanguage");
        } else if (!P(65).isEmpty()) {
            l << QStringLiteral("LCID=") + GetLanguageID(P(65)) + QStringLiteral(" 0x0 0x0 ;") + P(65);
        }
        l << QStringLiteral("REPORT=Yes");
        l << QStringLiteral("TITLE=") + (tr ? trField(u"TranslatedHelpTitle") : m_dm.Host().fldHelpTitle);
        if (!P(64).isEmpty())
            l << QStringLiteral("CONTENTS=") + P(64);
        if (tr) {
            if (!trField(u"FontCharset").isEmpty())
                l << QStringLiteral("CHARSET=") + GetCharsetNumber(trField(u"FontCharset"));
        } else if (!P(66).isEmpty()) {
            l << QStringLiteral("CHARSET=") + GetCharsetNumber(P(66));
        }
        if (P(70) == QLatin1String("Y"))
            l << QStringLiteral("FTS=1");
        if (P(71) == QLatin1String("Y"))
            l << QStringLiteral("COMPRESS=12 Hall Zeck");
        if (!P(27).isEmpty())
            l << QStringLiteral("ICON=") + P(27);
        if (tr) {
            if (!trField(u"TranslatedCopyright").isEmpty())
                l << QStringLiteral("COPYRIGHT=") + trField(u"TranslatedCopyright");
        } else if (!P(26).isEmpty()) {
            l << QStringLiteral("COPYRIGHT=") + P(26);
        }
        l << QStringLiteral("CNT=") + Base + QStringLiteral(".cnt");
        QStringList citation = BlobLines(tr ? Blob(trRow, "HpjCitationTranslated") : Blob(m_dm.ds, "HpjCitation"));
        if (!citation.isEmpty() && !citation.first().isEmpty()) {
            citation.first().prepend(QStringLiteral("CITATION="));
            l << citation;
        } else {
            LogMessage(QStringLiteral("No Citation"));
        }
        if (tr) {
            if (!trField(u"FontName").isEmpty())
                l << QStringLiteral("DEFFONT=") + trField(u"FontName") + QLatin1Char(',') + trField(u"FontSize") +
                         QLatin1Char(',') + GetCharsetNumber(trField(u"FontCharset"));
        } else if (!P(67).isEmpty()) {
            l << QStringLiteral("DEFFONT=") + P(67) + QLatin1Char(',') + P(68) + QLatin1Char(',') + GetCharsetNumber(P(69));
        }
        l << QStringLiteral("BMROOT=..\\Images") << QStringLiteral("HLP=") + P(7) + QStringLiteral(".hlp");
        l << BlobLines(Blob(m_dm.ds, "HpjOptions"));
        l << QStringLiteral(" ") << QStringLiteral("[FILES]") << kFilesPlaceholder << BlobLines(Blob(m_dm.ds, "HpjFiles"));
        l << QStringLiteral(" ") << QStringLiteral("[MAP]");

        // The heads of the header files.
        BasOn = P(73) == QLatin1String("Y");
        HhOn = P(76) == QLatin1String("Y");
        VbPrefix = BasOn ? (P(74).isEmpty() ? QString() : P(74) + QLatin1Char(' ')) + P(75) : QString();
        const QString rule(84, QLatin1Char('-'));
        if (HhOn)
            HhLines << QStringLiteral("/*") + rule << QStringLiteral(" Help Context Strings and HelpIDs for ") + P(7)
                    << QStringLiteral(" Generated by ") + ProductTitle + QStringLiteral(" - ") + now << rule + QStringLiteral("*/");
        if (BasOn)
            BasLines << QStringLiteral("'") + rule << QStringLiteral("' Help Context Strings and HelpIDs for ") + P(7)
                     << QStringLiteral("' Generated by ") + ProductTitle + QStringLiteral(" - ") + now << QStringLiteral("'") + rule;
        FindLastTopicHelpID();
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("H32CreateProjectFile exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TWinHelpCompile::AddMapLine(const QString &contextString, int helpId)
{
    HpjLines << contextString + QLatin1Char(' ') + QString::number(helpId);
    if (HhOn)
        HhLines << QStringLiteral("#define ") + contextString + QLatin1Char(' ') + QString::number(helpId);
    if (BasOn)
        BasLines << VbPrefix + contextString + QStringLiteral(" = ") + QString::number(helpId);
}

void TWinHelpCompile::H32FinishProjectFile()
{
    QStringList &l = HpjLines;
    LogMessage(QStringLiteral("Finish User Map section in HPJ"));
    l << BlobLines(Blob(m_dm.ds, "HpjMap"));
    l << QStringLiteral(" ") << QStringLiteral("[WINDOWS]");
    LogMessage(QStringLiteral("[WINDOWS]"));
    DataSet &w = m_dm.dsW;
    if (w.Active())
        for (w.First(); !w.Eof(); w.Next()) {
            WinHelpWindow win;
            win.Name = w.FieldByName(u"Name").AsString();
            win.Caption = w.FieldByName(u"Title").AsString();
            if (Translation() && m_dm.LocateW(QStringLiteral("TranslatedWindows"), QStringLiteral("Name"), win.Name))
                win.Caption = m_dm.dsFind.FieldByName(u"TranslatedTitle").AsString();
            win.Left = w.FieldByName(u"Left").AsInteger();
            win.Top = w.FieldByName(u"Top").AsInteger();
            win.Width = w.FieldByName(u"Width").AsInteger();
            win.Height = w.FieldByName(u"Height").AsInteger();
            win.BackColorScroll = w.FieldByName(u"BackColorScroll").AsInt64();
            win.BackColorNonscroll = w.FieldByName(u"BackColorNonscroll").AsInt64();
            auto b = [&](const char16_t *name) { return w.FieldByName(name).AsBoolean(); };
            win.Find = b(u"WBFind");
            win.Back = b(u"WBBack");
            win.Print = b(u"WBPrint");
            win.HelpTopics = b(u"WBHelpTopics");
            win.Index = b(u"WBIndex");
            win.Contents = b(u"WBContents");
            win.Browse = b(u"WBBrowse");
            win.Options = b(u"WBOptions");
            win.Maximize = b(u"WMaximizeWindow");
            win.KeepOnTop = b(u"WKeepOnTop");
            win.AutoSizeHeight = b(u"WAutoSizeHeight");
            l << WinHelpWindowLine(win);
            LogMessage(l.last());
        }
    l << QStringLiteral(" ") << QStringLiteral("[CONFIG]");
    LogMessage(QStringLiteral("[CONFIG]"));
    l << BlobLines(Blob(m_dm.ds, "HpjConfig"));
    if (P(30) == QLatin1String("Y"))
        l << QStringLiteral("BrowseButtons()");
    l << QStringLiteral(" ") << QStringLiteral("[ALIAS]") << BlobLines(Blob(m_dm.ds, "HpjAlias"));
    l << QStringLiteral(" ") << BlobLines(Blob(m_dm.ds, "HpjOther"));

    // The RTF names go where the placeholder was; its line stays as the empty line after them.
    const int at = int(l.indexOf(kFilesPlaceholder));
    if (at >= 0) {
        l[at].clear();
        QStringList names;
        for (const QString &name : RtfFileList)
            if (!name.isEmpty() && name != QLatin1String("?"))
                names << name;
        for (int i = 0; i < names.size(); ++i)
            l.insert(at + i, names[i]);
    }
}

bool TWinHelpCompile::SaveProjectFile(const QString &path)
{
    LogMessage(QStringLiteral("Saving Project file: ") + path);
    Status(LoadStrWExV(QStringLiteral("IDS_SAVING_FILE"), LoadStrWDef(QStringLiteral("IDS_PROJECT"), QStringLiteral("Project")),
                       QStringLiteral("Saving %s file")) +
           QStringLiteral("..."));
    const bool utf8 =
        ReadIniString(Settings(), QStringLiteral("Preferences"), QStringLiteral("SaveHPJAsUnicode"), QStringLiteral("0")) ==
        QLatin1String("1");
    return SaveLines(path, HpjLines, CodePage(), utf8);
}

bool TWinHelpCompile::SaveHeaderFiles()
{
    const QString folder = m_dm.Host().kxIni ? m_dm.Host().kxIni->DirWinHelp : OutFolder;
    if (HhOn) {
        const QString path = QDir(folder).filePath(Base + QStringLiteral(".hh"));
        LogMessage(QStringLiteral("Saving HH file: ") + path);
        Status(LoadStrWExV(QStringLiteral("IDS_SAVING_FILE"), QStringLiteral("C++"), QStringLiteral("Saving %s file")) +
               QStringLiteral("..."));
        if (!SaveLines(path, HhLines, CodePage(), false)) {
            StopMessagePath = path;
            return false;
        }
    }
    ProcessMessages();
    if (BasOn) {
        const QString path = QDir(folder).filePath(Base + QStringLiteral(".bas"));
        BasLines << QStringLiteral(" ") << BlobLines(Blob(m_dm.ds, "VbAppend"));
        LogMessage(QStringLiteral("Saving BAS file: ") + path);
        Status(LoadStrWExV(QStringLiteral("IDS_SAVING_FILE"), QStringLiteral("VB"), QStringLiteral("Saving %s file")) +
               QStringLiteral("..."));
        if (!SaveLines(path, BasLines, CodePage(), false)) {
            StopMessagePath = path;
            return false;
        }
    }
    return true;
}

} // namespace qv
