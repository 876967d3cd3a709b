#pragma once
// The unattended-compile INI file as typed values. Every value is trimmed; a Y/N option is
// on only for "Y" (upper case), off for any other non-empty value, and unset when empty or
// missing, which leaves the project's own setting. Output names are cut at their first ".".
// The compiler applies these values to its dialog before each compile.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv {

enum class TYesNo { Unset, Yes, No };

// "Y" -> Yes, other non-empty -> No, empty -> Unset.
TYesNo ParseYesNo(const QString &value);
// An exclusion or condition value: only "Y" and "N" act; anything else is Unset.
TYesNo ParseStrictYesNo(const QString &value);
// The value up to its first ".".
QString CutAtFirstDot(const QString &value);

struct TWinHelpIniOptions {
    QString FileName; TYesNo Compress = TYesNo::Unset, AutomaticBrowseSequence = TYesNo::Unset,
    AutomaticallySortTheIndex = TYesNo::Unset; QString CopyFileTo;
};
struct THtmlHelpIniOptions {
    QString FileName; TYesNo IncludeNonscroll = TYesNo::Unset, AddBrowseButtons = TYesNo::Unset,
    ConvertUnicodeToAnsi = TYesNo::Unset, UserInternationalCharacterSet = TYesNo::Unset,
    AutomaticallySortTheIndex = TYesNo::Unset, QuickCompile = TYesNo::Unset, ConvertBMPsToJPGs = TYesNo::Unset,
    AutoLink = TYesNo::Unset; QString CopyFileTo;
};
using TWxWidgetsIniOptions = THtmlHelpIniOptions;
struct TWebsiteIniOptions {
    QString HomePageFileName; TYesNo IncludeContents = TYesNo::Unset, IncludeIndex = TYesNo::Unset,
    IncludeSearch = TYesNo::Unset, FullTextSearch = TYesNo::Unset, IncludeNonscroll = TYesNo::Unset,
    AddBrowseButtons = TYesNo::Unset, QuickCompile = TYesNo::Unset, AllowAccessToThisSiteViaSSL = TYesNo::Unset,
    EnableAppleMacBrowserSupport = TYesNo::Unset, AutoLink = TYesNo::Unset, UseFlyoverPopups = TYesNo::Unset,
    ConvertUnicodeToAnsi = TYesNo::Unset;
};
struct TPocketPCIniOptions {
    QString FileName; TYesNo Version2002orGreater = TYesNo::Unset; QString ImagesFolder;
    TYesNo AutomaticallyCreateContents = TYesNo::Unset, IncludeIndex = TYesNo::Unset,
    IncludeSearchKeywords = TYesNo::Unset, CreateALinkFile = TYesNo::Unset, AppendLinkToContents = TYesNo::Unset,
    AppendLinkToIndex = TYesNo::Unset;
};
struct TRtfIniOptions {
    QString FileName; TYesNo HeadingsStartOnNewPage = TYesNo::Unset, TopicsStartOnNewPage = TYesNo::Unset,
    FirstTopicAfterHeadingStartsOnNewPage = TYesNo::Unset, IncludePageNumbersInHeader = TYesNo::Unset,
    IncludePageNumbersInFooter = TYesNo::Unset, OptimizeCompileTime = TYesNo::Unset,
    PrintEditableHeadings = TYesNo::Unset, ConvertBMPsToJPGs = TYesNo::Unset, ConvertAnyPNGImagesToJPG = TYesNo::Unset,
    StoreImagesExternally = TYesNo::Unset, SaveStyleNames = TYesNo::Unset, UseLinks = TYesNo::Unset;
    // The page-number group is on when either value is "Y", off otherwise (also when both are empty).
    bool PageNumbersOn() const
    {
        return IncludePageNumbersInHeader == TYesNo::Yes || IncludePageNumbersInFooter == TYesNo::Yes;
    }
};
struct TPdfIniOptions {
    TYesNo OptimizeCompileTime = TYesNo::Unset, PrintEditableHeadings = TYesNo::Unset, Compress = TYesNo::Unset;
    QString FileName, Title;
};

class TCompileIni {
public:
    // Reads the file; false (with nothing read) when it does not exist.
    bool Load(const QString &fileName);
    const QString &FileName() const { return m_file; }

    // Section "Compile Options": FormatToCompileTo, then SecondCompile .. SeventhCompile.
    QString FormatToCompileTo;      // lower case; empty: nothing is compiled
    QStringList Targets;            // the non-empty ones in order, lower case
    bool CloseAfterCompile = true;  // default "Y"
    // Section "Project".
    QString ProjectFileName;
    // Section "Translations".
    QString LanguageToLoad;
    TYesNo CompileTranslation = TYesNo::Unset;
    // Exclusions, conditions (key and Yes/No; other values are dropped) and variables
    // (the name inside "[$" and "]", and a non-empty replacement text).
    QList<QPair<QString, TYesNo>> ExcludeTopics, ExcludePopups, Conditions;
    QList<QPair<QString, QString>> Variables;

    TWinHelpIniOptions WinHelp;
    THtmlHelpIniOptions HtmlHelp;
    TWxWidgetsIniOptions WxWidgets;
    TWebsiteIniOptions Website;
    TPocketPCIniOptions PocketPC;
    TRtfIniOptions Rtf;
    TPdfIniOptions Pdf;

    // Any value by section and key, trimmed (what the typed fields are read from).
    QString Value(const QString &section, const QString &key) const;

private:
    QString m_file;
};

} // namespace qv
