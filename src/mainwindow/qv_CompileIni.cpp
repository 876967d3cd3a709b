#include "mainwindow/qv_CompileIni.h"

#include "common/mz_IniFuncs.h"
#include "platform/system/ProfileIni.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

TYesNo ParseYesNo(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return TYesNo::Unset;
    return v == u"Y" ? TYesNo::Yes : TYesNo::No;
}

TYesNo ParseStrictYesNo(const QString &value)
{
    const QString v = value.trimmed();
    if (v == u"Y")
        return TYesNo::Yes;
    if (v == u"N")
        return TYesNo::No;
    return TYesNo::Unset;
}

QString CutAtFirstDot(const QString &value)
{
    const QString v = value.trimmed();
    const qsizetype dot = v.indexOf(QLatin1Char('.'));
    return dot < 0 ? v : v.left(dot);
}

QString TCompileIni::Value(const QString &section, const QString &key) const
{
    return ReadIniString(m_file, section, key, QString()).trimmed();
}

namespace {
QList<QPair<QString, QString>> SectionPairs(const QString &file, const QString &section)
{
    QList<QPair<QString, QString>> out;
    for (const QString &line : GetPrivateProfileSection(section, file)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        out.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return out;
}
} // namespace

bool TCompileIni::Load(const QString &fileName)
{
    *this = TCompileIni();
    if (!QFileInfo(fileName).isFile())
        return false;
    m_file = fileName;

    const QString co = QStringLiteral("Compile Options");
    FormatToCompileTo = Value(co, QStringLiteral("FormatToCompileTo")).toLower();
    static const char *const keys[] = {"FormatToCompileTo", "SecondCompile", "ThirdCompile", "FourthCompile",
                                       "FifthCompile",      "SixthCompile",  "SeventhCompile"};
    for (const char *k : keys) {
        const QString t = Value(co, QLatin1String(k)).toLower();
        if (!t.isEmpty())
            Targets << t;
    }
    // Without FormatToCompileTo nothing is compiled, whatever the other keys say.
    if (FormatToCompileTo.isEmpty())
        Targets.clear();
    const QString close = Value(co, QStringLiteral("CloseAfterCompile"));
    CloseAfterCompile = close.isEmpty() || close == u"Y";

    ProjectFileName = Value(QStringLiteral("Project"), QStringLiteral("ProjectFileName"));
    // A relative project file lies beside the INI file, so a copied project keeps working.
    if (!ProjectFileName.isEmpty() && QFileInfo(ProjectFileName).isRelative())
        ProjectFileName = QFileInfo(QFileInfo(fileName).absoluteDir(), ProjectFileName).absoluteFilePath();
    LanguageToLoad = Value(QStringLiteral("Translations"), QStringLiteral("LanguageToLoad"));
    CompileTranslation = ParseYesNo(Value(QStringLiteral("Translations"), QStringLiteral("CompileTranslation")));

    auto flags = [&](const char *section, QList<QPair<QString, TYesNo>> &into) {
        for (const auto &[k, v] : SectionPairs(m_file, QLatin1String(section))) {
            const TYesNo yn = ParseStrictYesNo(v);
            if (yn != TYesNo::Unset)
                into.append({k, yn});
        }
    };
    flags("ExcludeTopics", ExcludeTopics);
    flags("ExcludePopups", ExcludePopups);
    flags("Conditions", Conditions);
    for (const auto &[k, v] : SectionPairs(m_file, QStringLiteral("Variables")))
        if (!v.isEmpty())
            Variables.append({k, v});

    auto yn = [&](const char *section, const char *key) { return ParseYesNo(Value(QLatin1String(section), QLatin1String(key))); };
    auto text = [&](const char *section, const char *key) { return Value(QLatin1String(section), QLatin1String(key)); };

    WinHelp.FileName = CutAtFirstDot(text("WinHelp Options", "FileName"));
    WinHelp.Compress = yn("WinHelp Options", "Compress");
    WinHelp.AutomaticBrowseSequence = yn("WinHelp Options", "AutomaticBrowseSequence");
    WinHelp.AutomaticallySortTheIndex = yn("WinHelp Options", "AutomaticallySortTheIndex");
    WinHelp.CopyFileTo = text("WinHelp Options", "CopyFileTo");

    auto html = [&](const char *s, THtmlHelpIniOptions &o) {
        o.FileName = CutAtFirstDot(text(s, "FileName"));
        o.IncludeNonscroll = yn(s, "IncludeNonscroll");
        o.AddBrowseButtons = yn(s, "AddBrowseButtons");
        o.ConvertUnicodeToAnsi = yn(s, "ConvertUnicodeToAnsi");
        o.UserInternationalCharacterSet = yn(s, "UserInternationalCharacterSet");
        o.AutomaticallySortTheIndex = yn(s, "AutomaticallySortTheIndex");
        o.QuickCompile = yn(s, "QuickCompile");
        o.ConvertBMPsToJPGs = yn(s, "ConvertBMPsToJPGs");
        o.AutoLink = yn(s, "AutoLink");
        o.CopyFileTo = text(s, "CopyFileTo");
    };
    html("HtmlHelp Options", HtmlHelp);
    html("wxWidgets Options", WxWidgets);

    const char *w = "Website Options";
    Website.HomePageFileName = text(w, "HomePageFileName");
    Website.IncludeContents = yn(w, "IncludeContents");
    Website.IncludeIndex = yn(w, "IncludeIndex");
    Website.IncludeSearch = yn(w, "IncludeSearch");
    Website.FullTextSearch = yn(w, "FullTextSearch");
    Website.IncludeNonscroll = yn(w, "IncludeNonscroll");
    Website.AddBrowseButtons = yn(w, "AddBrowseButtons");
    Website.QuickCompile = yn(w, "QuickCompile");
    Website.AllowAccessToThisSiteViaSSL = yn(w, "AllowAccessToThisSiteViaSSL");
    Website.EnableAppleMacBrowserSupport = yn(w, "EnableAppleMacBrowserSupport");
    Website.AutoLink = yn(w, "AutoLink");
    Website.UseFlyoverPopups = yn(w, "UseFlyoverPopups");
    Website.ConvertUnicodeToAnsi = yn(w, "ConvertUnicodeToAnsi");

    const char *p = "PocketPC Options";
    PocketPC.FileName = CutAtFirstDot(text(p, "FileName"));
    PocketPC.Version2002orGreater = yn(p, "Version2002orGreater");
    PocketPC.ImagesFolder = text(p, "ImagesFolder");
    PocketPC.AutomaticallyCreateContents = yn(p, "AutomaticallyCreateContents");
    PocketPC.IncludeIndex = yn(p, "IncludeIndex");
    PocketPC.IncludeSearchKeywords = yn(p, "IncludeSearchKeywords");
    PocketPC.CreateALinkFile = yn(p, "CreateALinkFile");
    PocketPC.AppendLinkToContents = yn(p, "AppendLinkToContents");
    PocketPC.AppendLinkToIndex = yn(p, "AppendLinkToIndex");

    const char *r = "RTF Options";
    Rtf.FileName = CutAtFirstDot(text(r, "FileName"));
    Rtf.HeadingsStartOnNewPage = yn(r, "HeadingsStartOnNewPage");
    Rtf.TopicsStartOnNewPage = yn(r, "TopicsStartOnNewPage");
    Rtf.FirstTopicAfterHeadingStartsOnNewPage = yn(r, "FirstTopicAfterHeadingStartsOnNewPage");
    Rtf.IncludePageNumbersInHeader = yn(r, "IncludePageNumbersInHeader");
    Rtf.IncludePageNumbersInFooter = yn(r, "IncludePageNumbersInFooter");
    Rtf.OptimizeCompileTime = yn(r, "OptimizeCompileTime");
    Rtf.PrintEditableHeadings = yn(r, "PrintEditableHeadings");
    Rtf.ConvertBMPsToJPGs = yn(r, "ConvertBMPsToJPGs");
    Rtf.ConvertAnyPNGImagesToJPG = yn(r, "ConvertAnyPNGImagesToJPG");
    Rtf.StoreImagesExternally = yn(r, "StoreImagesExternally");
    Rtf.SaveStyleNames = yn(r, "SaveStyleNames");
    Rtf.UseLinks = yn(r, "UseLinks");

    const char *d = "PDF Options";
    Pdf.OptimizeCompileTime = yn(d, "OptimizeCompileTime");
    Pdf.PrintEditableHeadings = yn(d, "PrintEditableHeadings");
    Pdf.Compress = yn(d, "Compress");
    Pdf.FileName = CutAtFirstDot(text(d, "FileName"));
    Pdf.Title = text(d, "Title");
    return true;
}

} // namespace qv
