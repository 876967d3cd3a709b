/*
 * Holds shared settings as public fields of one QObject, reached through the global kxIni pointer
 * or, by name, through Qt's property system. Both routes touch the same storage: a write takes
 * effect at once, with no validation, change signal or locking, so a reader sees a new value when
 * it next looks. The fields are independent of each other except where SetDirTemplates writes
 * DirTemplates and DirWebImages together. Creating an object does not set kxIni, so code that uses
 * the pointer must run after it has been assigned. Until other code fills them, the fields hold
 * the initial values given here.
 */
#pragma once
// The settings component: a plain holder of named values (folders of the open project,
// the settings file's path, the UI language, a few defaults) that every part reads
// directly. It loads and saves nothing itself. The values are properties, so they can
// also be reached by name.

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qv {

// Each property line names a public field below with MEMBER, so moc generates the access and no
// getter or setter exists to hook into. A new field needs its own property line: without one,
// setProperty() with that name returns false and creates a dynamic property, leaving the field
// untouched. Names are case-sensitive. A renamed field must be renamed in its property line too,
// or the generated code does not compile.
class TIniSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString IniFile MEMBER IniFile)
    Q_PROPERTY(QString Language MEMBER Language)
    Q_PROPERTY(QString CurrentProjectDataPath MEMBER CurrentProjectDataPath)
    Q_PROPERTY(QString DirWinHelp MEMBER DirWinHelp)
    Q_PROPERTY(QString DirSharedImages MEMBER DirSharedImages)
    Q_PROPERTY(QString DirHtmlHelp MEMBER DirHtmlHelp)
    Q_PROPERTY(QString DirWeb MEMBER DirWeb)
    Q_PROPERTY(QString DirPDF MEMBER DirPDF)
    Q_PROPERTY(QString DirDoc MEMBER DirDoc)
    Q_PROPERTY(QString DirTemplates MEMBER DirTemplates)
    Q_PROPERTY(QString DirThemes MEMBER DirThemes)
    Q_PROPERTY(QString DirStatusImages MEMBER DirStatusImages)
    Q_PROPERTY(QString DirEditorImages MEMBER DirEditorImages)
    Q_PROPERTY(QString CurrentTrProjectDataPath MEMBER CurrentTrProjectDataPath)
    Q_PROPERTY(QString DirTrWinHelp MEMBER DirTrWinHelp)
    Q_PROPERTY(QString DirTrSharedImages MEMBER DirTrSharedImages)
    Q_PROPERTY(QString DirTrHtmlHelp MEMBER DirTrHtmlHelp)
    Q_PROPERTY(QString DirTrWeb MEMBER DirTrWeb)
    Q_PROPERTY(QString DirTrDoc MEMBER DirTrDoc)
    Q_PROPERTY(QString DirTrPDF MEMBER DirTrPDF)
    Q_PROPERTY(QString TempImageBookmark MEMBER TempImageBookmark)
    Q_PROPERTY(QString TempImagePage MEMBER TempImagePage)
    Q_PROPERTY(QString TempImageBookmarkID MEMBER TempImageBookmarkID)
    Q_PROPERTY(QString TempImagePageID MEMBER TempImagePageID)
    Q_PROPERTY(QString TagBookmark MEMBER TagBookmark)
    Q_PROPERTY(QString TagPage MEMBER TagPage)
    Q_PROPERTY(QString MasterCssFile MEMBER MasterCssFile)
    Q_PROPERTY(QString DefaultHtmlExtension MEMBER DefaultHtmlExtension)
    Q_PROPERTY(QString Version MEMBER Version)
    Q_PROPERTY(QString HHObjectID MEMBER HHObjectID)
    Q_PROPERTY(QString HHClassID MEMBER HHClassID)
    Q_PROPERTY(QString HHCodebase MEMBER HHCodebase)
    Q_PROPERTY(QString DirWebImages MEMBER DirWebImages)
    Q_PROPERTY(QString DirPocketPC MEMBER DirPocketPC)
    Q_PROPERTY(QString DirPocketPCImages MEMBER DirPocketPCImages)
    Q_PROPERTY(QString DirHtmlHelpImages MEMBER DirHtmlHelpImages)
    Q_PROPERTY(QString DirTrWebImages MEMBER DirTrWebImages)
    Q_PROPERTY(QString DirTrPocketPC MEMBER DirTrPocketPC)
    Q_PROPERTY(QString DirTrPocketPCImages MEMBER DirTrPocketPCImages)
    Q_PROPERTY(QString DirTrHtmlHelpImages MEMBER DirTrHtmlHelpImages)
    Q_PROPERTY(QString MasterScript MEMBER MasterScript)
    Q_PROPERTY(QString MetaNameContent MEMBER MetaNameContent)
    Q_PROPERTY(QString MetaName MEMBER MetaName)
    Q_PROPERTY(QString MetaHttpEquivCharset MEMBER MetaHttpEquivCharset)
    Q_PROPERTY(QString MetaHttpEquivContentType MEMBER MetaHttpEquivContentType)
    Q_PROPERTY(QString HHParagraphTag MEMBER HHParagraphTag)
    Q_PROPERTY(QString RemoveHiddenText MEMBER RemoveHiddenText)
    Q_PROPERTY(QString UseCharset MEMBER UseCharset)
    Q_PROPERTY(QString MainHelpFile MEMBER MainHelpFile)
    Q_PROPERTY(QString TrLastRevision MEMBER TrLastRevision)
    Q_PROPERTY(QString TrLastLanguage MEMBER TrLastLanguage)
    Q_PROPERTY(QString FontsCustomFontName MEMBER FontsCustomFontName)
    Q_PROPERTY(QString HHFileName MEMBER HHFileName)
    Q_PROPERTY(QString HHBackgroundGraphic MEMBER HHBackgroundGraphic)
    Q_PROPERTY(QString WindowsHHVersion MEMBER WindowsHHVersion)
    Q_PROPERTY(QString WindowsCEVersion MEMBER WindowsCEVersion)
    Q_PROPERTY(QString EmailServer MEMBER EmailServer)
    Q_PROPERTY(QString EmailPort MEMBER EmailPort)
    Q_PROPERTY(QString EmailAddress MEMBER EmailAddress)
    Q_PROPERTY(QString LastFindText MEMBER LastFindText)
    Q_PROPERTY(QString PrefsVBPrefix MEMBER PrefsVBPrefix)
    Q_PROPERTY(QString PrefsVBPrecede MEMBER PrefsVBPrecede)
    Q_PROPERTY(QString DictionaryName MEMBER DictionaryName)
    Q_PROPERTY(QString LastInheritedFrom MEMBER LastInheritedFrom)
    Q_PROPERTY(QString LastCSChangeFrom MEMBER LastCSChangeFrom)
    Q_PROPERTY(QString LastCSChangeTo MEMBER LastCSChangeTo)
    Q_PROPERTY(QString RunBeforeCompile MEMBER RunBeforeCompile)
    Q_PROPERTY(QString RunAfterCompile MEMBER RunAfterCompile)
    Q_PROPERTY(QString DataPath MEMBER DataPath)
    Q_PROPERTY(bool Debug MEMBER Debug)
    Q_PROPERTY(bool CreatedOK MEMBER CreatedOK)
    Q_PROPERTY(bool TableMainModified MEMBER TableMainModified)
    Q_PROPERTY(bool DBCSEnabled MEMBER DBCSEnabled)
    Q_PROPERTY(bool DBCSOnlyNotAnsiChar MEMBER DBCSOnlyNotAnsiChar)
    Q_PROPERTY(bool DBCSCalcCharWidth MEMBER DBCSCalcCharWidth)
    Q_PROPERTY(bool DBCSNoWordWrapAtSpace MEMBER DBCSNoWordWrapAtSpace)
    Q_PROPERTY(bool RemoveHiddenLink MEMBER RemoveHiddenLink)
    Q_PROPERTY(bool AllowInsertTrStrings MEMBER AllowInsertTrStrings)
    Q_PROPERTY(bool AllowInsertTrCnt MEMBER AllowInsertTrCnt)
    Q_PROPERTY(bool AllowInsertTrd MEMBER AllowInsertTrd)
    Q_PROPERTY(bool AllowInsertTrv MEMBER AllowInsertTrv)
    Q_PROPERTY(bool CompilingTranslation MEMBER CompilingTranslation)
    Q_PROPERTY(bool TranslationFilterLanguage MEMBER TranslationFilterLanguage)
    Q_PROPERTY(bool RulerInches MEMBER RulerInches)
    Q_PROPERTY(bool TranslatorOnly MEMBER TranslatorOnly)
    Q_PROPERTY(bool DisableResourceChecking MEMBER DisableResourceChecking)
    Q_PROPERTY(bool ButtonCodeBusy MEMBER ButtonCodeBusy)
    Q_PROPERTY(bool TrIsCurrentLanguageNew MEMBER TrIsCurrentLanguageNew)
    Q_PROPERTY(bool FontsUseCustom MEMBER FontsUseCustom)
    Q_PROPERTY(bool CancelCompile MEMBER CancelCompile)
    Q_PROPERTY(bool DisplayBackgroundImage MEMBER DisplayBackgroundImage)
    Q_PROPERTY(bool ConvertGifsJpgs MEMBER ConvertGifsJpgs)
    Q_PROPERTY(bool WindowsCE MEMBER WindowsCE)
    Q_PROPERTY(bool PSDApplyParSettings MEMBER PSDApplyParSettings)
    Q_PROPERTY(bool AutoSynchPastedText MEMBER AutoSynchPastedText)
    Q_PROPERTY(bool RightClickHyperlinkEvent MEMBER RightClickHyperlinkEvent)
    Q_PROPERTY(bool PrefsPublishHelpIDs MEMBER PrefsPublishHelpIDs)
    Q_PROPERTY(bool ShowingGraphicOnRightClick MEMBER ShowingGraphicOnRightClick)
    Q_PROPERTY(bool HtmlIgnorePopups MEMBER HtmlIgnorePopups)
    Q_PROPERTY(bool ShuttingDown MEMBER ShuttingDown)
    Q_PROPERTY(bool DblClickJumpFollows MEMBER DblClickJumpFollows)
    Q_PROPERTY(bool AdvancedMenu MEMBER AdvancedMenu)
    Q_PROPERTY(bool PrefsVB MEMBER PrefsVB)
    Q_PROPERTY(bool SaveOnExit MEMBER SaveOnExit)
    Q_PROPERTY(bool Advanced MEMBER Advanced)
    Q_PROPERTY(bool CopyHelpToCopyCnt MEMBER CopyHelpToCopyCnt)
    Q_PROPERTY(bool TranslateMenu MEMBER TranslateMenu)
    Q_PROPERTY(bool RuntimeDebug MEMBER RuntimeDebug)
    Q_PROPERTY(bool SpecialTools MEMBER SpecialTools)
    Q_PROPERTY(bool UseFontRegistry MEMBER UseFontRegistry)
    Q_PROPERTY(bool HtmlUseLongNames MEMBER HtmlUseLongNames)
    Q_PROPERTY(bool HtmlConvertJumps MEMBER HtmlConvertJumps)
    Q_PROPERTY(bool SynchBrowseIDs MEMBER SynchBrowseIDs)
    Q_PROPERTY(bool TreeShowButtons MEMBER TreeShowButtons)
    Q_PROPERTY(bool TreeShowLines MEMBER TreeShowLines)
    Q_PROPERTY(bool DisplayImportMessage MEMBER DisplayImportMessage)
    Q_PROPERTY(bool GenerateHHFile MEMBER GenerateHHFile)
    Q_PROPERTY(qint16 PSDIndentLeft MEMBER PSDIndentLeft)
    Q_PROPERTY(qint16 PSDIndentFirst MEMBER PSDIndentFirst)
    Q_PROPERTY(qint16 PSDIndentRight MEMBER PSDIndentRight)
    Q_PROPERTY(qint16 PSDSpaceBefore MEMBER PSDSpaceBefore)
    Q_PROPERTY(qint16 PSDSpaceAfter MEMBER PSDSpaceAfter)
    Q_PROPERTY(qint16 PSDSpaceBetween MEMBER PSDSpaceBetween)
    Q_PROPERTY(quint8 PSDStyle MEMBER PSDStyle)
    Q_PROPERTY(quint8 PSDShading MEMBER PSDShading)
    Q_PROPERTY(quint8 PSDColor MEMBER PSDColor)
    Q_PROPERTY(int LastUIDa MEMBER LastUIDa)
    Q_PROPERTY(int LastUIDb MEMBER LastUIDb)
    Q_PROPERTY(int CompileRecordTimerInterval MEMBER CompileRecordTimerInterval)
    Q_PROPERTY(int HHTimeOut MEMBER HHTimeOut)
    Q_PROPERTY(int GoBackX MEMBER GoBackX)
    Q_PROPERTY(int GoBackY MEMBER GoBackY)
    Q_PROPERTY(int WpCurrentlyLoadedTrHelpID MEMBER WpCurrentlyLoadedTrHelpID)
    Q_PROPERTY(int SystemFontSize MEMBER SystemFontSize)
    Q_PROPERTY(int FontsCustomSize MEMBER FontsCustomSize)
    Q_PROPERTY(int WpCurrentlyLoadedHelpID MEMBER WpCurrentlyLoadedHelpID)
    Q_PROPERTY(int GraphicFilenameCursorPos MEMBER GraphicFilenameCursorPos)
    Q_PROPERTY(int LastPostedId MEMBER LastPostedId)
    Q_PROPERTY(int ChangeTrapForCS MEMBER ChangeTrapForCS)
    Q_PROPERTY(int DefaultTabSize MEMBER DefaultTabSize)
    Q_PROPERTY(QColor TrStatusColorUntranslated MEMBER TrStatusColorUntranslated)
    Q_PROPERTY(QColor TrStatusColorTranslated MEMBER TrStatusColorTranslated)
    Q_PROPERTY(QColor TrStatusColorPartTranslated MEMBER TrStatusColorPartTranslated)
    Q_PROPERTY(int FontsCustomCharset MEMBER FontsCustomCharset)
    Q_PROPERTY(QDateTime StartTime MEMBER StartTime)
    Q_PROPERTY(QDateTime EndTime MEMBER EndTime)
    Q_PROPERTY(QStringList PrefsVBAppend MEMBER PrefsVBAppend)

public:
    // A given owner becomes the QObject parent and deletes this object along with itself; without
    // one, the creator must delete it. Neither case resets kxIni, so the pointer must not be used
    // after its object is gone. The object name "kxIni" is set here for every instance, which lets
    // findChild() locate one under its owner.
    explicit TIniSettings(QObject *owner = nullptr);

    // Sets the templates folder and the folders kept inside it (the web-site images).
    void SetDirTemplates(const QString &folder);

    // Changing this path leaves the values already held as they are; code that switches to another
    // file has to refill them itself.
    QString IniFile;
    QString Language;
    // Not a base from which the Dir fields are computed: assigning it moves none of them, so each
    // folder has to be assigned in its own right.
    QString CurrentProjectDataPath;
    QString DirWinHelp;
    QString DirSharedImages;
    QString DirHtmlHelp;
    QString DirWeb;
    QString DirPDF;
    QString DirDoc;
    // Set this through SetDirTemplates. Assigning the field, or writing the property by name,
    // changes this folder alone and leaves DirWebImages pointing inside the previous one. Give the
    // folder without a trailing slash, because "/Website/Images" is appended as it stands.
    QString DirTemplates;
    QString DirThemes;
    QString DirStatusImages;
    QString DirEditorImages;
    // The Tr paths are a second set beside the fields of the same name without Tr, and neither set
    // follows the other. Templates, themes, status images and editor images have no Tr field, so
    // code that switches between the sets has nothing to switch for those four.
    QString CurrentTrProjectDataPath;
    QString DirTrWinHelp;
    QString DirTrSharedImages;
    QString DirTrHtmlHelp;
    QString DirTrWeb;
    QString DirTrDoc;
    QString DirTrPDF;
    QString TempImageBookmark;
    QString TempImagePage;
    QString TempImageBookmarkID;
    QString TempImagePageID;
    QString TagBookmark;
    QString TagPage;
    QString MasterCssFile;
    QString DefaultHtmlExtension;
    // Text, not a number: "BETA " comes before the digits, so code that compares versions has to
    // skip that word first. It is an ordinary writable field rather than a constant, and an
    // assignment replaces it for every later reader.
    QString Version = QStringLiteral("BETA 3.0.0.13");
    // More than a bare identifier: the value includes a type attribute with its own double quotes.
    // Code that places it in markup must not wrap the whole text in another pair of quotes, or the
    // attribute would end at the first inner one.
    QString HHObjectID = QStringLiteral("hhctrl type=\"application/x-oleobject\"");
    // The class identifier of the HTML Help ActiveX control, with the "clsid:" prefix that the
    // classid attribute of an HTML object element expects. It must stay exact, since a changed
    // digit names a different control.
    QString HHClassID = QStringLiteral("clsid:adb880a6-d8ff-11cf-9377-00aa003b7a11");
    // In the form of an object element's codebase attribute: the control's file, then "#Version="
    // and four numbers separated by commas. Dots in place of the commas would not be the same
    // syntax.
    QString HHCodebase = QStringLiteral("hhctrl.ocx#Version=4,73,8412,0");
    // Derived by SetDirTemplates, which overwrites whatever was assigned here before. A different
    // folder therefore has to be assigned after that call, and it lasts until the next one.
    QString DirWebImages;
    QString DirPocketPC;
    QString DirPocketPCImages;
    QString DirHtmlHelpImages;
    // Unlike DirWebImages, this is not derived from anything: SetDirTemplates leaves it alone, so
    // it has to be assigned separately.
    QString DirTrWebImages;
    QString DirTrPocketPC;
    QString DirTrPocketPCImages;
    QString DirTrHtmlHelpImages;
    QString MasterScript;
    QString MetaNameContent;
    QString MetaName;
    QString MetaHttpEquivCharset;
    QString MetaHttpEquivContentType;
    QString HHParagraphTag;
    // Text, while the similarly named RemoveHiddenLink is a bool. Testing this one as a flag needs
    // an explicit comparison with the expected text.
    QString RemoveHiddenText;
    QString UseCharset;
    QString MainHelpFile;
    QString TrLastRevision;
    QString TrLastLanguage;
    QString FontsCustomFontName;
    QString HHFileName;
    QString HHBackgroundGraphic;
    QString WindowsHHVersion;
    QString WindowsCEVersion;
    QString EmailServer;
    // Kept as text, so code that needs a number must convert it and handle text that is not a
    // number; QString::toInt() returns 0 in that case and reports the failure through its ok
    // argument.
    QString EmailPort;
    QString EmailAddress;
    QString LastFindText;
    QString PrefsVBPrefix;
    QString PrefsVBPrecede;
    QString DictionaryName;
    QString LastInheritedFrom;
    QString LastCSChangeFrom;
    QString LastCSChangeTo;
    QString RunBeforeCompile;
    QString RunAfterCompile;
    // Separate from CurrentProjectDataPath and CurrentTrProjectDataPath; assigning one of the
    // three does not update the others.
    QString DataPath;
    // All the flags start false, so a reader cannot tell a flag that was never set from one that
    // was switched off. An option meant to be on by default has to be set to true explicitly after
    // construction.
    bool Debug = false;
    bool CreatedOK = false;
    bool TableMainModified = false;
    bool DBCSEnabled = false;
    bool DBCSOnlyNotAnsiChar = false;
    bool DBCSCalcCharWidth = false;
    bool DBCSNoWordWrapAtSpace = false;
    bool RemoveHiddenLink = false;
    bool AllowInsertTrStrings = false;
    bool AllowInsertTrCnt = false;
    bool AllowInsertTrd = false;
    bool AllowInsertTrv = false;
    bool CompilingTranslation = false;
    bool TranslationFilterLanguage = false;
    bool RulerInches = false;
    bool TranslatorOnly = false;
    bool DisableResourceChecking = false;
    // A flag without a count: if two nested operations both set it, the first one to finish and
    // clear it also clears it for the other. Code that sets it should put back the value it found,
    // on early exits as well.
    bool ButtonCodeBusy = false;
    bool TrIsCurrentLanguageNew = false;
    bool FontsUseCustom = false;
    // Setting this interrupts nothing by itself; running code has to look at it. It also stays
    // true until something clears it, so it must be reset before a new run that should not stop at
    // once.
    bool CancelCompile = false;
    bool DisplayBackgroundImage = false;
    bool ConvertGifsJpgs = false;
    bool WindowsCE = false;
    bool PSDApplyParSettings = false;
    bool AutoSynchPastedText = false;
    bool RightClickHyperlinkEvent = false;
    bool PrefsPublishHelpIDs = false;
    bool ShowingGraphicOnRightClick = false;
    bool HtmlIgnorePopups = false;
    // Nothing here sets this, not even destruction of the object, so it is meaningful only if the
    // closing code raises it before it starts taking things down.
    bool ShuttingDown = false;
    bool DblClickJumpFollows = false;
    bool AdvancedMenu = false;
    bool PrefsVB = false;
    bool SaveOnExit = false;
    bool Advanced = false;
    bool CopyHelpToCopyCnt = false;
    bool TranslateMenu = false;
    bool RuntimeDebug = false;
    bool SpecialTools = false;
    bool UseFontRegistry = false;
    bool HtmlUseLongNames = false;
    bool HtmlConvertJumps = false;
    bool SynchBrowseIDs = false;
    bool TreeShowButtons = false;
    bool TreeShowLines = false;
    bool DisplayImportMessage = false;
    bool GenerateHHFile = false;
    // The six 16-bit measures are signed and hold -32768 to 32767. Assigning a larger int in code
    // wraps without an error: 40000 becomes 40000 - 65536 = -25536. Check the range before
    // storing.
    qint16 PSDIndentLeft = 0;
    qint16 PSDIndentFirst = 0;
    qint16 PSDIndentRight = 0;
    qint16 PSDSpaceBefore = 0;
    qint16 PSDSpaceAfter = 0;
    qint16 PSDSpaceBetween = 0;
    // These three hold 0 to 255, and a larger int keeps its low eight bits, so 300 is stored as
    // 44. As quint8 is an unsigned char, some output streams print it as a character; convert it
    // to int before writing it as a number.
    quint8 PSDStyle = 0;
    quint8 PSDShading = 0;
    quint8 PSDColor = 0;
    // Neither counter advances by itself and nothing keeps the pair in step. Code that takes a new
    // number has to store it back here.
    int LastUIDa = 0;
    int LastUIDb = 0;
    // The type carries no unit, so writer and reader must agree on one. If the initial 0 reaches a
    // QTimer as its interval, the timer is not off: it fires whenever the event queue has been
    // worked through.
    int CompileRecordTimerInterval = 0;
    int HHTimeOut = 0;
    int GoBackX = 0;
    int GoBackY = 0;
    int WpCurrentlyLoadedTrHelpID = 0;
    int SystemFontSize = 0;
    int FontsCustomSize = 0;
    int WpCurrentlyLoadedHelpID = 0;
    int GraphicFilenameCursorPos = 0;
    int LastPostedId = 0;
    int ChangeTrapForCS = 0;
    // Starts at 0, so code that divides by it or steps by it must first make sure that it has been
    // set.
    int DefaultTabSize = 0;
    // The three colours start as black because a default-constructed QColor is invalid. Until they
    // are set, the states cannot be told apart by colour.
    QColor TrStatusColorUntranslated = QColor(Qt::black);
    QColor TrStatusColorTranslated = QColor(Qt::black);
    QColor TrStatusColorPartTranslated = QColor(Qt::black);
    int FontsCustomCharset = 0; // ANSI_CHARSET
    // Both times start as null QDateTime values. Check isValid() before working out a duration,
    // since secsTo() returns 0 when either side is invalid, which looks like no time passed.
    QDateTime StartTime;
    QDateTime EndTime;
    QStringList PrefsVBAppend; // assigning copies the lines
};

// The main window's instance; set by the main window's creation (tests make their own).
extern TIniSettings *kxIni;

} // namespace qv
