// The HTML page compiler's driver. The phases run in a fixed order; each phase that
// belongs to a later stage is called through a seam (qv_HtmlHelpCompile.h).

#include "compiler/qv_HtmlHelpCompile.h"

#include "compiler/qv_CompileWarnings.h"
#include "compiler/qv_HtmlHelpChm.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/system/CodePages.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "compiler/qv_HtmlPages.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include "platform/system/CheckedFile.h"
#include <QTabWidget>
#include <QThread>

namespace qv {

namespace {

// A function-local static, so the seams exist from the first call on and outlive each run.
// SetHtmlCompileSeams and HtmlCompileSeams reach this same object, so whatever is installed stays
// in force for later compiles until it is replaced. An empty member means that the built-in step,
// where there is one, runs instead.
THtmlCompileSeams &Seams()
{
    static THtmlCompileSeams seams;
    return seams;
}

// The clock of the run: title variables and the project and header files take their time from
// here, so a Now seam fixes all of these dates at once. Without it the local system time is used.
QDateTime Now() { return Seams().Now ? Seams().Now() : QDateTime::currentDateTime(); }

int CompileWarn(QWidget *owner, const char *key, const QString &value = QString())
{
    return WideMessageBox(QStringLiteral("IDS_WARNING"), QLatin1String(key), value, MB_OK | MB_ICONWARNING, owner);
}

// Names the characters that stop the compiled file's name from being written, and what
// decides the code page.
QString CodePageCannotHoldText(const QString &name, int codePage)
{
    QString characters = CharactersNotIn(name, codePage);
    // The lookup may come back with nothing although the name was refused; the message then shows
    // the whole name rather than a blank where the characters belong.
    if (characters.isEmpty())
        characters = name;
    const QString def = QStringLiteral("The compiled file's name cannot be written in the project's code page, which "
                                       "cannot hold these characters: %s. The project's character set (Project > "
                                       "Compiler Options) decides the code page: choose one that holds them, or give "
                                       "the compiled file a name without them.");
    const QString text = LoadStrWExV(QStringLiteral("IDS_CODE_PAGE_CANNOT_HOLD_NAME"), characters, def);
    // A language file without this text gives an empty string, and the English default is filled
    // with the same characters, so the author does not get an empty box.
    return text.isEmpty() ? FillPlaceholders(def, characters) : text;
}

// Cuts at the first dot, not the last: "guide.v2.chm" gives "guide". A name without a dot comes
// back whole, and one that starts with a dot gives an empty string.
QString UpToFirstDot(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// The blob of the current row of a dataset as the option lines it holds.
QStringList BlobLines(DataSet &ds, const char16_t *field)
{
    // A closed dataset, one without rows and one without this column all give an empty list, so
    // callers can pass the result on without checks of their own. The column is looked up with
    // FindField before FieldByName asks for it.
    if (!ds.Active() || ds.IsEmpty() || !ds.FindField(QString::fromUtf16(field)))
        return {};
    return HhpBlobLines(ds.FieldByName(field).AsBytes());
}

// The text counterpart of BlobLines with the same three guards. An empty result can therefore mean
// an empty field as well as no row to read, and callers can't tell these apart.
QString CompileTextOf(DataSet &ds, const char16_t *field)
{
    if (!ds.Active() || ds.IsEmpty() || !ds.FindField(QString::fromUtf16(field)))
        return {};
    return ds.FieldByName(field).AsString();
}

// These strings serve twice in WindowRows: as column names of the window table and as keys of
// THhpWindow::Flags. Their spelling therefore has to match the columns, "HSMazimizeBox" included;
// a tidied name would ask for a column that is not the one read here now.
const char *const kWindowFlags[] = {
    "HShowButtonBarAndContents", "HSavePosition", "HShowAdvancedSearch", "HShowFavorites", "HShowSearchTab",
    "HSyncContentsAndTopics", "HAutoShowContents", "HBFontZoom", "HBJump2", "HBJump1", "HBPrint", "HBOptions",
    "HBLocate", "HBHome", "HBRefresh", "HBStop", "HBForward", "HBBack", "HBHideShow", "HSPopup", "HSAChildWindow",
    "HSOpenMinimized", "HSVisible", "HSADisabled", "HSAClipSiblingWindow", "HSAClipChildWindows", "HSOpenMaximized",
    "HSBorder", "HSDialogFrame", "HSVerticalScroll", "HSHorizontalScroll", "HSSystemMenu", "HSThickFrame",
    "HSMazimizeBox", "HSMinimizeBox", "HSStaticEdge", "HSAControlParentWindow", "HSLeftScrollBar", "HSRTLReadOrder",
    "HSRightAlignedText", "HSAContextHelp", "HSClientEdge", "HSToolWindow", "HSTransparent", "HSAAcceptFiles",
    "HSTopmost", "HSANoParentModify"};

// A page as the list lines and the default topic need it.
struct HhpPageRow {
    bool topic = false, excluded = false;
    int imageIndex = 0, helpId = 0;
    QString contextString;
};

// Reads the pages through a dataset of its own, so the cursor of dm.dsT stays where it is. The
// result is a hash and has no order; callers that need the order of the contents walk
// ContentsTreeOrder and look each node up by its ID. The field name goes into the SQL text as it
// is, so pass fixed column names, as ExcludeField does, and not text that someone typed.
QHash<int, HhpPageRow> ReadPages(Tdm &dm, const QString &excludeField)
{
    QHash<int, HhpPageRow> pages;
    DataSet q(&dm.db);
    q.SetCommandText(QStringLiteral("select ID, PageType, ImageIndex, ContextString, HelpID, %1 from Topics").arg(excludeField));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        HhpPageRow r;
        // A row whose PageType is not "T" still gets an entry, with topic false. Callers therefore
        // test the flag as well as whether the ID was found.
        r.topic = q.FieldByName(u"PageType").AsString() == QLatin1String("T");
        r.excluded = q.FieldByName(excludeField).AsBoolean();
        r.imageIndex = q.FieldByName(u"ImageIndex").AsInteger();
        r.helpId = q.FieldByName(u"HelpID").AsInteger();
        r.contextString = q.FieldByName(u"ContextString").AsString();
        pages.insert(q.FieldByName(u"ID").AsInteger(), r);
    }
    return pages;
}

QString ExcludeField(const THtmlHelpRun &run)
{
    return run.Web ? QStringLiteral("ExcludeWebsiteHelp") : run.Wx ? QStringLiteral("ExcludeWxWidgets") : QStringLiteral("ExcludeHtmlHelp");
}

// Puts dm.dsT back where the run found it, with its controls enabled, on every way out.
class ContentsPositionGuard {
public:
    explicit ContentsPositionGuard(DataSet &ds) : m_ds(ds)
    {
        // Whether there was a row is remembered apart from the bookmark, because an empty or
        // closed dataset has no position to save and Restore must not try to go to one.
        m_hasRow = ds.Active() && !ds.IsEmpty();
        if (m_hasRow)
            m_bookmark = ds.GetBookmark();
        // Bound views stop following the dataset while the run walks through it. Restore makes the
        // matching EnableControls call, once per guard.
        ds.DisableControls();
    }
    // Passes -1, which skips the search for the current page and goes back to the remembered row.
    // After an explicit Restore this does nothing more, since m_done is set by then.
    ~ContentsPositionGuard() { Restore(-1); }
    // Returns to the remembered row, then to the current page's row when it exists.
    int Restore(int currentTopicId)
    {
        // A second call must not move the cursor or enable the controls again, as that would
        // unbalance the single DisableControls of the constructor. It just reports the row the
        // dataset is on.
        if (m_done)
            return CurrentId();
        m_done = true;
        // Exceptions are logged and stopped here because the destructor calls this too, and an
        // exception leaving a destructor ends the program. EnableControls stands after the handler
        // so that a failed move still unfreezes the views.
        try {
            if (m_hasRow && m_ds.BookmarkValid(m_bookmark))
                m_ds.GotoBookmark(m_bookmark);
            if (currentTopicId >= 0 && m_ds.Active())
                m_ds.Locate(QStringLiteral("ID"), currentTopicId);
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("CompileHtmlHelp exception: ") + QString::fromUtf8(e.what()));
        }
        m_ds.EnableControls();
        return CurrentId();
    }

private:
    // The ID of the row the dataset is on, or -1 when it is closed, empty or can't be read. It
    // swallows the exception for the same reason as Restore.
    int CurrentId() const
    {
        try {
            return m_ds.Active() && !m_ds.IsEmpty() ? m_ds.FieldByName(u"ID").AsInteger() : -1;
        } catch (const std::exception &) {
            return -1;
        }
    }
    DataSet &m_ds;
    Bookmark m_bookmark = 0;
    bool m_hasRow = false, m_done = false;
};

void ShowProgress(THtmlHelpRun &run)
{
    TfrmCompile &d = run.Dialog;
    d.pnlProgress->setVisible(true);
    d.btnCancelCompile->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    d.grpStatus->setTitle(LoadStrW(QStringLiteral("IDS_STATUS")));
    // A web run has its own title and status texts and also raises the dialog; the two book
    // targets share the other branch and differ in the name put into the status line and the log.
    if (run.Web) {
        d.labTitle->setText(LoadStrW(QStringLiteral("IDS_2_PREPARING_WEBSITE")));
        d.labTitleShadow->setText(d.labTitle->text());
        run.Status(LoadStrW(QStringLiteral("IDS_COMPILING_WEBSITE")) + QStringLiteral("..."));
        d.raise();
        LogMessage(QStringLiteral("Compiling Website"));
    } else {
        d.labTitle->setText(LoadStrW(QStringLiteral("IDS_COMPILING")));
        d.labTitleShadow->setText(d.labTitle->text());
        run.Status(LoadStrWV(QStringLiteral("IDS_COMPILING_FILE"), run.Wx ? QStringLiteral("wxWidgets") : QStringLiteral(".CHM")) +
                   QStringLiteral("..."));
        LogMessage(run.Wx ? QStringLiteral("Compiling wxWidgets file") : QStringLiteral("Compiling HtmlHelp file"));
    }
}

// Keys of an unattended compile's INI file for the target.
void ApplyUnattendedHtmlHelpOptions(THtmlHelpRun &run)
{
    TfrmCompile &d = run.Dialog;
    const QString ini = d.CommandLineIniFile;
    // A key that is absent and a key with a blank value both give an empty string. The code below
    // takes that as "not asked for" and leaves the dialog or project setting as it stands.
    auto value = [&ini](const char *section, const char *key) {
        return ReadIniString(ini, QLatin1String(section), QLatin1String(key), QString()).trimmed();
    };
    // "Y" ticks the box, any other text unticks it, and a blank value leaves it alone. The
    // comparison is exact, so "y" unticks. The text is returned so that a caller can act on the
    // same answer, as the index sorting below does.
    auto box = [&](const char *section, const char *key, QCheckBox *b) {
        const QString v = value(section, key);
        if (!v.isEmpty() && b)
            b->setChecked(v == QLatin1String("Y"));
        return v;
    };
    // These options have no check box here: they are stored in the current row of dsWeb, from
    // which the driver later fills the home page inputs. Without a row there is nothing to edit,
    // and the key is passed over.
    auto webFlag = [&](const char *key, const char16_t *field) {
        const QString v = value("WebSite Options", key);
        DataSet &w = run.dm.dsWeb;
        if (v.isEmpty() || !w.Active() || w.IsEmpty())
            return;
        w.Edit();
        w.FieldByName(field).SetAsBoolean(v == QLatin1String("Y"));
        w.Post();
    };
    QString target;
    if (run.Web) {
        target = QStringLiteral("website");
        if (const QString v = value("WebSite Options", "HomePageFileName"); !v.isEmpty()) {
            d.fldWebsiteHomePage->setText(v);
            // The property has to be set along with the field, because Prepare takes run.HomePage
            // from the property after this function has run.
            run.MainWindow.SetProjectProperty(pp::WebHomePage, v);
        }
        webFlag("IncludeContents", u"UseContentsImage");
        webFlag("IncludeIndex", u"UseIndexImage");
        webFlag("IncludeSearch", u"UseSearchImage");
        box("WebSite Options", "FullTextSearch", d.xbxWebFTS);
        box("WebSite Options", "IncludeNonscroll", d.xbxIncludeNonscrollWeb);
        box("WebSite Options", "AddBrowseButtons", d.xbxAddBrowseButtonsWeb);
        box("Website Options", "QuickCompile", d.xbxQuickCompileWeb);
        box("Website Options", "AllowAccessToThisSiteViaSSL", d.xbxEnableSSL);
        box("Website Options", "EnableAppleMacBrowserSupport", d.xbxAppleMAC);
        box("Website Options", "AutoLink", d.xbxAutolinkWeb);
        box("Website Options", "UseFlyoverPopups", d.xbxFlyoverPopups);
    } else {
        // The HTML Help and wxWidgets tabs carry the same options under their own names.
        struct BookBoxes {
            const char *section;
            QCheckBox *nonscroll, *browse, *ansi, *intCharset, *sortIndex, *quick, *bmps, *autoLink, *copyTo;
            QLineEdit *copyField;
        };
        // The members are filled by position, so both lists must follow the order of the struct.
        // Nearly all are check box pointers: two of them swapped would still compile, and the INI
        // key would then tick the wrong option.
        const BookBoxes b = run.Wx ? BookBoxes{"wxWidgets Options", d.xbxWxIncludeNonscroll, d.xbxWxAddBrowseButtons, d.xbxWxAnsi,
                                               d.xbxWxUseIntCharset, d.xbxWxAutomaticallySortIndexHtml, d.xbxWxQuickCompile,
                                               d.xbxWxConvertBmps2Jpgs, d.xbxWxAutolink, d.xbxCopyWxFileTo, d.btnCopyWxFilesTo}
                                   : BookBoxes{"HtmlHelp Options", d.xbxIncludeNonscroll, d.xbxAddBrowseButtons, d.xbxAnsi,
                                               d.xbxUseIntCharset, d.xbxAutomaticallySortIndexHtml, d.xbxQuickCompile,
                                               d.xbxHtmlHelpConvertBmps2Jpgs, d.xbxAutolink, d.xbxCopyHtmlFilesTo, d.btnCopyHtmlFilesTo};
        target = run.Wx ? QStringLiteral("wxwidgets") : QStringLiteral("htmlhelp");
        if (const QString v = value(b.section, "FileName"); !v.isEmpty()) {
            // The name the file is made under (property 7, which OK stored before this ran)
            // and the tab's name field, which the name checks read: the book is made under
            // the name asked for, and a CHM name the compiler cannot use is refused.
            const QString name = UpToFirstDot(v);
            // The property holds the bare name for both targets, while the CHM tab's field carries
            // the extension. "manual.chm" in the INI file gives the property "manual" and the
            // field "manual.chm"; for wxWidgets both are "manual".
            run.MainWindow.SetProjectProperty(pp::OutputFileName, name);
            if (run.Wx)
                d.fldWxFileName->setText(name);
            else
                d.fldChmFileName->setText(name + QStringLiteral(".chm"));
        }
        box(b.section, "IncludeNonscroll", b.nonscroll);
        box(b.section, "AddBrowseButtons", b.browse);
        box(b.section, "ConvertUnicodeToAnsi", b.ansi);
        if (!run.Wx)
            box("Website Options", "ConvertUnicodeToAnsi", d.xbxAnsiWebsite);
        box(b.section, "UserInternationalCharacterSet", b.intCharset);
        // Sorting is an action as well as a setting: the index tree is sorted here at once, ahead
        // of the later phase that writes the index file.
        if (box(b.section, "AutomaticallySortTheIndex", b.sortIndex) == QLatin1String("Y"))
            d.Host().SortIndexTree(true);
        box(b.section, "QuickCompile", b.quick);
        box(b.section, "ConvertBMPsToJPGs", b.bmps);
        box(b.section, "AutoLink", b.autoLink);
        if (const QString v = value(b.section, "CopyFileTo"); !v.isEmpty()) {
            b.copyField->setText(v);
            b.copyField->setToolTip(v);
            if (!run.Wx)
                run.MainWindow.SetProjectProperty(pp::ChmCopyFolder, v);
            // A folder in the INI file also ticks the copy box; giving the folder is the whole
            // request. A blank value leaves both the field and the tick as the author had them.
            b.copyTo->setChecked(true);
        }
    }
    box("Translations", "CompileTranslation", d.xbxCompileTr);
    // The excludes come last, when the target's name is known: "website", "wxwidgets" or
    // "htmlhelp". Conditions and variables follow and take no target.
    d.ProcessCommandLineIniExcludes(target);
    d.ProcessCommandLineIniConditions();
    d.ProcessCommandLineIniVariables();
}

QString Hint(THtmlHelpRun &run, const QString &marker, const char *fallbackKey)
{
    // A marker that comes back unchanged means that no variable of that name was replaced, and a
    // blank value counts the same; both fall back to the interface text. So "[$NEXT_TOPIC_HINT]"
    // returned as it was gives the text of IDS_NEXT_TOPIC. The encoding comes last and covers
    // either source.
    QString text = run.Dialog.ReplaceDmVariables(marker);
    if (text == marker || text.trimmed().isEmpty())
        text = LoadStrW(QLatin1String(fallbackKey));
    return GetHtmlCodesForWideString(text);
}

// Step 10 of the project file: the page the help opens with.
std::optional<QString> DefaultTopic(THtmlHelpRun &run, const QHash<int, HhpPageRow> &pages)
{
    // A topic named in the project wins outright: it is not checked against the page table, so it
    // is used even when that page is excluded from this target.
    const QString p64 = run.MainWindow.GetProjectProperty(pp::DefaultTopic);
    if (!p64.isEmpty())
        return p64 + run.Ext;
    // Excluded topics count here as well. That separates a project with topics that are all left
    // out, which gives no default topic, from a project without topics, which goes on to the
    // generic page or about:blank.
    bool anyTopic = false;
    for (const HhpPageRow &r : pages)
        anyTopic = anyTopic || r.topic;
    if (anyTopic) {
        // The first page in contents order that is a topic and not excluded. With nodes 7, 3 and
        // 9, where 7 is excluded and 3 is no topic, page 9 is taken; if its context string is
        // "welcome" and the extension ".htm", the result is "welcome.htm".
        for (const TCompileHost::ContentsNode &node : run.Dialog.Host().ContentsTreeOrder()) {
            const auto it = pages.constFind(node.TableID);
            if (it != pages.constEnd() && it->topic && !it->excluded)
                return it->contextString + run.Ext;
        }
        return std::nullopt;
    }
    // Reached when the table holds no topic. The generic dataset's current row is used just when
    // its ImageIndex is 21 and it has a context string; otherwise the help opens on a blank page.
    DataSet &g = run.dm.dsTGeneric;
    if (g.Active() && !g.IsEmpty() && g.FieldByName(u"ImageIndex").AsInteger() == 21 &&
        !g.FieldByName(u"ContextString").AsString().isEmpty())
        return g.FieldByName(u"ContextString").AsString() + run.Ext;
    return QStringLiteral("about:blank");
}

// The start page of the web site's home page: its file and the name IndexPageToLoad gets.
void StartPage(THtmlHelpRun &run, QString &contentPage, QString &startName)
{
    // Chooses as DefaultTopic does, but fills two values: the file with its extension and the bare
    // name. A project property "intro" with the extension ".htm" gives "intro.htm" and "intro".
    const QString p64 = run.MainWindow.GetProjectProperty(pp::DefaultTopic);
    if (!p64.isEmpty()) {
        contentPage = p64 + run.Ext;
        startName = p64;
        return;
    }
    const QHash<int, HhpPageRow> pages = ReadPages(run.dm, QStringLiteral("ExcludeWebsiteHelp"));
    bool anyTopic = false;
    for (const HhpPageRow &r : pages)
        anyTopic = anyTopic || r.topic;
    if (!anyTopic) {
        contentPage = QStringLiteral("about:blank");
        startName = QStringLiteral("Top");
        return;
    }
    // Cleared before the search, so that a project whose topics are all excluded leaves both
    // values empty instead of whatever the caller passed in.
    contentPage.clear();
    startName.clear();
    for (const TCompileHost::ContentsNode &node : run.Dialog.Host().ContentsTreeOrder()) {
        const auto it = pages.constFind(node.TableID);
        if (it != pages.constEnd() && it->topic && !it->excluded) {
            contentPage = it->contextString + run.Ext;
            startName = it->contextString;
            return;
        }
    }
}

std::vector<THhpWindow> WindowRows(THtmlHelpRun &run)
{
    std::vector<THhpWindow> rows;
    DataSet &w = run.dm.dsW;
    if (!w.Active())
        return rows;
    // The titles are gathered into a hash first, so the window loop below needs no search in the
    // translation table. Two rows with the same window name leave the later title.
    QHash<QString, QString> translatedTitles;
    if (run.Tr && run.dm.dsTrW.Active())
        for (run.dm.dsTrW.First(); !run.dm.dsTrW.Eof(); run.dm.dsTrW.Next())
            translatedTitles.insert(run.dm.dsTrW.FieldByName(u"Name").AsString(),
                                    run.dm.dsTrW.FieldByName(u"TranslatedTitle").AsString());
    for (w.First(); !w.Eof(); w.Next()) {
        THhpWindow r;
        auto s = [&w](const char16_t *f) { return w.FieldByName(f).AsString(); };
        auto i = [&w](const char16_t *f) { return w.FieldByName(f).AsInteger(); };
        r.Name = s(u"Name");
        // In a translation a window without a translated row gets an empty title; the original
        // title is not used in its place.
        r.Title = run.Tr ? translatedTitles.value(r.Name) : s(u"Title");
        r.ContentsFileName = s(u"ContentsFileName");
        r.IndexFileName = s(u"IndexFileName");
        r.DefaultTopic = s(u"DefaultTopic");
        r.HHomeURL = s(u"HHomeURL");
        r.HJump1URL = s(u"HJump1URL");
        r.HJump1Caption = s(u"HJump1Caption");
        r.HJump2URL = s(u"HJump2URL");
        r.HJump2Caption = s(u"HJump2Caption");
        r.HContentsWidth = i(u"HContentsWidth");
        r.Left = i(u"Left");
        r.Top = i(u"Top");
        r.Width = i(u"Width");
        r.Height = i(u"Height");
        r.HDefaultTab = i(u"HDefaultTab");
        r.HOpenWithContentsClosed = w.FieldByName(u"HOpenWithContentsClosed").AsBoolean();
        // Reads one column per entry of kWindowFlags, so a flag added to that list needs a column
        // of the same name in the window table.
        for (const char *flag : kWindowFlags)
            r.Flags.insert(QLatin1String(flag), w.FieldByName(QLatin1String(flag)).AsBoolean());
        rows.push_back(std::move(r));
    }
    return rows;
}

QString ReplaceTitleVariables(THtmlHelpRun &run, const QString &title)
{
    // A window or help title belongs to no topic, so the topic variables are replaced with empty
    // fields. They go first; text brought in by the project's variables afterwards is not searched
    // for topic variables again by this function.
    TopicVariableFields none;
    return run.Dialog.ReplaceAllDmVariables(ReplaceTopicVariables(title, none, Now()));
}

bool SaveOrWarn(THtmlHelpRun &run, const QStringList &lines, const QString &path)
{
    if (THelpContextHeaders::SaveLines(lines, path))
        return true;
    // The pause comes before the message box. Callers stop at false and need not tell the author
    // again.
    run.Pause();
    CompileWarn(&run.Dialog, "IDS_FILE_COULD_NOT_BE_SAVED", path);
    return false;
}

// The header files after the popups; false when one could not be saved.
bool SaveHeaderFiles(THtmlHelpRun &run)
{
    // The header files go to the project's own HTML Help folder even in a translation, whereas the
    // .hhp file goes to run.OutputFolder, which is the translation's folder then.
    const QString folder = run.kx ? run.kx->DirHtmlHelp : QString();
    THelpContextHeaders &h = run.Headers;
    auto save = [&](bool on, const char *log, const char *kind, const QString &ext, const QStringList &lines) {
        // A kind that is switched off counts as saved, so a false result stands for a failed write
        // alone and the calls below can simply be chained.
        if (!on)
            return true;
        const QString path = folder + QLatin1Char('/') + run.Base + ext;
        LogMessage(QLatin1String(log) + path);
        run.Status(LoadStrWV(QStringLiteral("IDS_SAVING_FILE"), QLatin1String(kind)) + QStringLiteral("..."));
        return SaveOrWarn(run, lines, path);
    };
    if (!save(h.CppOn(), "Saving HH file: ", "C++", QStringLiteral(".hh"), h.CppLines()))
        return false;
    if (!save(h.PascalOn(), "Saving PAS file: ", "PAS", QStringLiteral(".pas"), h.PascalLines()))
        return false;
    ProcessMessages();
    if (h.VbOn()) {
        // The VB file needs its closing lines, with the project's own appended text, before
        // VbLines is read for saving. In the other order they would not be in the file.
        h.FinishVb(BlobLines(run.dm.ds, u"VbAppend"));
        if (!save(true, "Saving BAS file: ", "VB", QStringLiteral(".bas"), h.VbLines()))
            return false;
    }
    return true;
}

// Steps 29 to 37; false after a failure the author has been told of.
bool FinishProjectFile(THtmlHelpRun &run)
{
    TfrmCompile &d = run.Dialog;
    if (run.kx) {
        // The project's own bullet images, also in translation mode.
        const QDir images(run.kx->DirHtmlHelp + QStringLiteral("/Images"));
        for (const QString &name : images.entryList(QDir::Files))
            if (name.size() > 9 && name.startsWith(QLatin1String("QVBullets")))
                run.ImageReferences << QStringLiteral("Images/") + name;
    }
    // The pictures the pages' image controls name (copied into Images by the export); without
    // them in [FILES] the compiled file shows those pictures broken.
    run.ImageReferences << d.HtmlHelpImageFiles;
    // Collects what the earlier phases left in the run, such as the map lines from
    // AddPageListLines and the bookmark lists, and the author's own lines from the project blobs.
    // It must therefore be filled after the page and popup phases, or their entries would not
    // reach the project file.
    THhpTailInputs tail;
    tail.ImageReferences = run.ImageReferences;
    tail.MapList = run.MapList;
    tail.HhpMap = BlobLines(run.dm.ds, u"HhpMap");
    tail.BookmarkMapList = run.BookmarkMapList;
    tail.HhpAlias = BlobLines(run.dm.ds, u"HhpAlias");
    tail.BookmarkAliasList = run.BookmarkAliasList;
    tail.HhpTextPopups = BlobLines(run.dm.ds, u"HhpTextPopups");
    tail.HhpMergeFiles = BlobLines(run.dm.ds, u"HhpMergeFiles");
    tail.HasPopups = run.HasPopups;
    // Finish returns the pictures it dealt with, and a wxWidgets book needs them in its zip list
    // as well. For the CHM target the returned list is not used.
    const QStringList images = run.Hhp.Finish(tail, run.Base, run.PopupKind);
    if (run.Wx)
        run.ZipList << images;

    const QString path = run.OutputFolder + QLatin1Char('/') + run.Base + QStringLiteral(".hhp");
    LogMessage(QStringLiteral("Saving Project file: ") + path);
    run.Status(LoadStrWV(QStringLiteral("IDS_SAVING_FILE"), LoadStrW(QStringLiteral("IDS_PROJECT"))) + QStringLiteral("..."));
    const bool utf8 = run.Options.ContentsAsUnicode;
    // A translation has a character set of its own. The code page derived from it governs both the
    // saving and the name check below, so the two have to use the same value.
    const QString charset = run.Tr ? CompileTextOf(run.dm.dsTr, u"FontCharset") : run.MainWindow.GetProjectProperty(pp::HelpCharset);
    const int codePage = CodePageOfCharsetName(charset);
    const bool saved = run.Hhp.Save(path, codePage, utf8);
    run.Pause();
    if (!saved) {
        // Going on would compile whatever project file lies there.
        d.pnlProgress->setVisible(false);
        CompileWarn(&d, "IDS_FILE_COULD_NOT_BE_SAVED", path);
        return false;
    }
    // Encoding to a code page puts "?" in place of a character it does not have, and Windows file
    // names cannot contain "?", so one in the name means that characters were lost. A Cyrillic
    // name under a Western code page would come out as a row of question marks. The run stops
    // here, before the contents, index and help file are made.
    if (THhpProjectFile::CompiledFileOf(path, codePage, utf8).contains(QLatin1Char('?'))) {
        d.pnlProgress->setVisible(false);
        LogMessage(QStringLiteral("The compiled file's name does not fit code page %1: ").arg(codePage) + run.Base);
        WideMessageBox(QStringLiteral("IDS_WARNING"), CodePageCannotHoldText(run.Base, codePage), QString(),
                       MB_OK | MB_ICONWARNING, &d);
        return false;
    }
    return true;
}

void WriteAutoLinkReport(THtmlHelpRun &run)
{
    if (!run.kx)
        return;
    // The report goes beside the data of the project or, in a translation, of the translated
    // project. With no such path there is no place for it and nothing is written.
    const QString base = run.Tr ? run.kx->CurrentTrProjectDataPath : run.kx->CurrentProjectDataPath;
    if (base.isEmpty())
        return;
    // The log AutoLink kept while the pages were written, with its closing line.
    run.Dialog.FinishAutoLink(base);
    run.Pause();
}

// The dialog whose compile had its options applied ahead of the page writer, and for which target.
struct AppliedAhead {
    // A QPointer turns null when the dialog is destroyed, so a later dialog that happens to get
    // the same address is not taken for the one whose options were applied.
    QPointer<TfrmCompile> dialog;
    // -1 matches neither 1 for the web site nor 0 for a book, so the empty state never counts as
    // applied.
    int webPages = -1;
};
AppliedAhead &Ahead()
{
    static AppliedAhead ahead;
    return ahead;
}

// Everything up to the phases: state, options, progress, checks. False ends the run
// before anything is written.
bool Prepare(THtmlHelpRun &run)
{
    // The order of the steps matters. The INI options are applied first, since they change the
    // check boxes and properties read next; run.Tr follows, because folders, character set and
    // reading direction depend on it; the run's own copies of the options come after that, for the
    // phases to read.
    TfrmCompile &d = run.Dialog;
    TDataHost &mw = run.MainWindow;
    const QString settings = run.kx ? run.kx->IniFile : QString();
    // 1.
    run.OleImageCounter = 0;
    d.HtmlHelpImageFiles.clear(); // the pictures this compile's pages name
    // A negative setting is taken as 0, which makes Pause do nothing. Each unit is one second of
    // waiting per call of Pause.
    run.PauseCount = std::max(0, ReadIniInteger(settings, QStringLiteral("UserSettings"), QStringLiteral("WaitForDelayedWriteOnNetwork"), 0));
    LogMessage(QStringLiteral("CompileHtmlHelp"));
    // Anything but "No" turns this on, so a project in which the property was left empty gets it.
    run.FramesetReturn = mw.GetProjectProperty(pp::WebForceFrames) != QLatin1String("No");
    run.ResizeImages = ReadIniString(settings, QStringLiteral("Preferences"), QStringLiteral("ResizeImagesDuringCompile"), QStringLiteral("True")) ==
                       QLatin1String("True");
    // The registered projects are read afresh, so that the pages this project takes from them
    // are compiled as they stand now (and, for a translation, as their translations stand).
    if (Seams().OpenReferencedProjects) {
        Seams().OpenReferencedProjects(d.xbxCompileTr->isChecked());
    } else if (dm2) {
        dm2->OpenReferencedProjects();
        if (d.xbxCompileTr->isChecked())
            dm2->OpenReferencedTrProjects(d.CurrentTranslationLanguage());
    }
    // 2.
    if (!d.CommandLineIniFile.isEmpty()) {
        // Applied once per compile: the web-site generator may have done it already.
        const int web = run.Web ? 1 : 0;
        // The mark is used up here, so the next compile from the same dialog reads the INI file
        // again. If the options were applied ahead for the other target, the mark does not match
        // and they are applied now.
        if (Ahead().dialog == &d && Ahead().webPages == web)
            Ahead() = AppliedAhead{};
        else
            ApplyUnattendedHtmlHelpOptions(run);
    }
    // Read after the INI options, because the key CompileTranslation may have changed this box.
    // The same goes for the options taken from the tab on the next line.
    run.Tr = d.xbxCompileTr->isChecked();
    run.Options = d.HtmlOptions(run.Web ? THtmlTab::Website : run.Wx ? THtmlTab::WxWidgets : THtmlTab::HtmlHelp);
    // 3.
    run.HomePage = mw.GetProjectProperty(pp::WebHomePage);
    LogMessage(QString(72, QLatin1Char('-')));
    // 4.
    if (run.Web) {
        run.SearchHighlighting =
            ReadProjectSettingString(QStringLiteral("Website"), QStringLiteral("EnableSearchHighlighting"), QStringLiteral("True")) == QLatin1String("True");
        run.HighlightAsOnePhrase = ReadProjectSettingString(QStringLiteral("Website"), QStringLiteral("BehaviorHighlightMatchingWordsAsOnePhrase"),
                                                            QStringLiteral("True")) == QLatin1String("True");
        run.WordDelimiters = ReadProjectSettingString(QStringLiteral("Website"), QStringLiteral("Delimiters"), QStringLiteral(" ;,?!-()\""));
        // A space has to be among the delimiters and stands first: ",;" becomes " ,;". A list that
        // already starts with a space is left as it is.
        if (!run.WordDelimiters.startsWith(QLatin1Char(' ')))
            run.WordDelimiters.prepend(QLatin1Char(' '));
    }
    run.RightToLeft = (run.Tr ? mw.GetTrProjectProperty(tp::HtmlRightToLeft) : mw.GetProjectProperty(pp::HtmlRightToLeft)) == QLatin1String("Yes");
    // The setting says "ignore" and the flag says "keep", so the sense is turned round: 1 gives
    // false, while 0 or a setting that is not there gives true.
    run.KeepImageDimensions = ReadIniInteger(settings, QStringLiteral("Preferences"), QStringLiteral("WhenSavingImagesIgnoreDimensions"), 0) != 1;
    run.SaveListsAsText = ReadIniInteger(settings, QStringLiteral("Preferences"), QStringLiteral("SaveListsAsText"), 0) == 1;
    run.IncludeNonscroll = run.Options.IncludeNonscroll;
    run.BrowseButtons = run.Options.BrowseButtons;
    run.Ansi = run.Options.Ansi;
    run.IntCharset = run.Options.IntCharset;
    run.QuickCompile = run.Options.QuickCompile;
    if (run.Wx)
        run.ZipList.clear();
    // The running tab's switch is the one the author left; the other tab's is kept as it stands
    // (a book's run must not put the HTML Help tab's tick back).
    WriteIniInteger(settings, QStringLiteral("Preferences"), QStringLiteral("CompileConvertToAnsi"),
                    (run.Web ? d.HtmlOptions(THtmlTab::HtmlHelp).Ansi : run.Options.Ansi) ? 1 : 0);
    WriteIniInteger(settings, QStringLiteral("Preferences"), QStringLiteral("CompileWebsiteConvertToAnsi"),
                    (run.Web ? run.Options.Ansi : d.HtmlOptions(THtmlTab::Website).Ansi) ? 1 : 0);
    mw.SetProjectProperty(pp::InternationalCharset, run.IntCharset ? QStringLiteral("Y") : QStringLiteral("N"));
    // Empty when the international character set is off. Otherwise it comes from the translation's
    // character set or the project's, the same choice FinishProjectFile makes for the code page.
    run.HtmlCharset = run.IntCharset ? GetCodePageForCharsetName(run.Tr ? CompileTextOf(run.dm.dsTr, u"FontCharset") : mw.GetProjectProperty(pp::HelpCharset))
                                     : QString();
    if (run.kx) {
        run.Ext = run.kx->DefaultHtmlExtension;
        // Four folders for three targets: a wxWidgets book shares the HTML Help folder, and a
        // translation has its own for either kind.
        run.OutputFolder = run.Web ? (run.Tr ? run.kx->DirTrWeb : run.kx->DirWeb) : (run.Tr ? run.kx->DirTrHtmlHelp : run.kx->DirHtmlHelp);
    }
    // The stem from which the project file, the header files and the book take their names. A
    // stored name with dots is cut first, so "manual.v2" makes "manual.hhp".
    run.Base = FileStemOfName(UpToFirstDot(mw.GetProjectProperty(pp::OutputFileName)));
    // 5.
    ShowProgress(run);
    // Clears what an earlier run left behind. Without it one cancelled compile would make the next
    // one end as cancelled too.
    d.CancelRequested = false;
    // 6.
    if (run.Web && run.Options.FullTextSearch && run.kx) {
        QString folder = IncludeTrailingSlash(run.kx->CurrentProjectDataPath);
        if (run.Tr)
            folder += QStringLiteral("Translations/") + mw.fldTrLanguage + QLatin1Char('/');
        const QString list = folder + QStringLiteral("ExcludeWordList.txt");
        // An existing list is left alone, so words the author has added or removed survive later
        // compiles. The template is copied just when the project, or the translation, has no list
        // yet.
        if (!QFileInfo::exists(list)) {
            // The stop words of the pages' language ("German (Germany)" reads the German
            // list), else the templates' own list (English).
            const QString language = (run.Tr ? mw.fldTrLanguage : mw.GetProjectProperty(pp::HelpLanguage)).section(QLatin1Char(' '), 0, 0);
            QString source = run.kx->DirTemplates + QStringLiteral("/ExcludeWordList.txt");
            // SafeJoin may give no path, so that is tested before it is dereferenced. An empty
            // language would ask for a file called ".txt", hence the second test; with no matching
            // file the general list stays the source.
            if (const auto own = SafeJoin(run.kx->DirTemplates + QStringLiteral("/ExcludeWordLists"), language + QStringLiteral(".txt"));
                own && !language.isEmpty() && QFileInfo(*own).isFile())
                source = *own;
            CopySupportFile(source, list, true);
        }
        // Without a list every word counts: an empty path stands for no stop words.
        run.ExcludeWordListPath = QFileInfo::exists(list) ? list : QString();
    }
    return true;
}

// What ResetTrFilters found. With reset false there is nothing to put back, and remembered holds
// no meaning.
struct TrFilterMemory {
    bool reset = false;
    TTrFilters remembered;
};

// 7. The translation filters go to "All" so that every page is read.
TrFilterMemory ResetTrFilters(THtmlHelpRun &run)
{
    TrFilterMemory m;
    ProcessMessages();
    // Both seams are needed: filters that can be read but not set could be neither cleared nor
    // restored. A run that is no translation does not touch them.
    if (!run.Tr || !Seams().GetTrFilters || !Seams().SetTrFilters)
        return m;
    const TTrFilters now = Seams().GetTrFilters();
    // Zero in both filters is the "All" state already, so nothing is changed and nothing has to be
    // undone.
    if (now.Revision == 0 && now.Status == 0)
        return m;
    m.reset = true;
    m.remembered = now;
    LogMessage(QStringLiteral("Reseting Filters to blank"));
    Seams().SetTrFilters(TTrFilters{});
    return m;
}

} // namespace

void ApplyUnattendedOptionsAhead(TfrmCompile &dialog, int webPages)
{
    // Prepare compares with 1 for the web site and 0 for a book, so webPages has to be one of
    // these two for the mark to be recognised. The pointer ties the mark to this dialog.
    Ahead().dialog = &dialog;
    Ahead().webPages = webPages;
    // A short-lived run, needed for its target flags. What the INI file asks for is stored in the
    // dialog, the project and the datasets, and so it outlasts this object.
    THtmlHelpRun run(dialog, webPages);
    ApplyUnattendedHtmlHelpOptions(run);
}

void SetHtmlCompileSeams(THtmlCompileSeams seams) { Seams() = std::move(seams); }
THtmlCompileSeams &HtmlCompileSeams() { return Seams(); }

THtmlHelpRun::THtmlHelpRun(TfrmCompile &dialog, int webPages)
    : Dialog(dialog), dm(dialog.DataModule()), MainWindow(dialog.MainWindow()), kx(dialog.MainWindow().kxIni)
{
    // Only the value 1 means the web site. For a book the tab that is current at this moment
    // decides between CHM and wxWidgets, so the tab must be chosen before the run is built; a
    // later change does not alter the target.
    Web = webPages == 1;
    Wx = !Web && dialog.pcNav->currentWidget() == dialog.tsWxWidgets;
}

// Keeps the lists in step for one page. With "intro", help ID 12 and the extension ".htm", the
// project file gets "intro.htm", the map "#define intro 12", and the header files the same pair.
// Headers must have been started before. Duplicates are not looked for here, so call it once per
// page.
void THtmlHelpRun::AddPageListLines(const QString &contextString, int helpId)
{
    Hhp.AddLine(contextString + Ext);
    MapList << QStringLiteral("#define ") + contextString + QLatin1Char(' ') + QString::number(helpId);
    Headers.AddPage(contextString, helpId);
    if (Wx)
        ZipList << contextString + Ext;
}

void THtmlHelpRun::Pause()
{
    // Each unit is split into two half-second waits with messages handled after each, so the
    // window goes on painting. A PauseCount of 3 makes six waits, three seconds in all. The Wait
    // seam takes the place of the sleep, not of the message handling.
    for (int i = 0; i < PauseCount; ++i)
        for (int half = 0; half < 2; ++half) {
            if (Seams().Wait)
                Seams().Wait(500);
            else
                QThread::msleep(500);
            ProcessMessages();
        }
}

void THtmlHelpRun::Status(const QString &text)
{
    Dialog.labStatus->setText(text);
    // Lets the new text be painted and clicks be handled. CancelRequested may therefore have
    // changed by the time this returns, which is why the phases look at it again.
    ProcessMessages();
}

THtmlPhaseResult PageListLinesOnly(THtmlHelpRun &run)
{
    // Fills the project, map and header lists without writing a page. The order comes from the
    // contents tree, while the page table says which nodes count.
    const QHash<int, HhpPageRow> pages = ReadPages(run.dm, ExcludeField(run));
    run.PagesFlag = true;
    for (const TCompileHost::ContentsNode &node : run.Dialog.Host().ContentsTreeOrder()) {
        if (run.Dialog.CancelRequested)
            return THtmlPhaseResult::Cancelled;
        const auto it = pages.constFind(node.TableID);
        // Nodes without a row, other page types, excluded pages and pages without a context string
        // are passed over; the last would otherwise give a line with nothing but the extension.
        if (it == pages.constEnd() || !it->topic || it->excluded || it->contextString.isEmpty())
            continue;
        run.AddPageListLines(it->contextString, it->helpId);
    }
    run.PagesFlag = false;
    // A cancel that arrives during the last page is not seen by the test in the loop, so it is
    // looked at once more.
    return run.Dialog.CancelRequested ? THtmlPhaseResult::Cancelled : THtmlPhaseResult::Ok;
}

// Sets the run up, writes the head of the project file or the web home page, then lets each phase
// start if the one before it returned Ok. Cancelled and Failed skip the remaining phases but still
// pass through the tidying up. True means that the whole run completed; an exception is turned
// into a message and false.
bool CompileHtmlHelpDriver(TfrmCompile &d, int webPages)
{
    const TfrmCompile::LookupScope lookups(d);
    THtmlHelpRun run(d, webPages);
    // Declared outside the try block so that the handler can restore the position too. It stays
    // null until the run is about to move dm.dsT.
    std::unique_ptr<ContentsPositionGuard> position;
    try {
        Prepare(run);
        TDataHost &mw = run.MainWindow;
        const TrFilterMemory filters = ResetTrFilters(run);
        // 8.
        LogMessage(QStringLiteral("Destination Folder=") + run.OutputFolder);
        if (run.BrowseButtons) {
            LogMessage(QStringLiteral("Preparing BrowseSequences"));
            d.PrepareBrowseSequences(run.Web);
        }
        // 9.
        if (run.kx)
            QDir().mkpath((run.Tr ? run.kx->DirTrHtmlHelp : run.kx->DirHtmlHelp) + QStringLiteral("/Images"));
        // 10.
        LogMessage(QStringLiteral("CompileHtmlHelpCheckBasics"));
        if (!d.CompileHtmlHelpCheckBasics()) {
            d.pnlProgress->setVisible(false);
            return false;
        }
        // 11.
        LogMessage(QStringLiteral("wsFileNoExt=") + run.Base);
        auto P = [&mw](int n) { return mw.GetProjectProperty(n); };
        auto SetP = [&mw](int n, const QString &v) { mw.SetProjectProperty(n, v); };
        const QString templates = run.kx ? run.kx->DirTemplates : QString();
        const QString sharedImages = run.kx ? (run.Tr ? run.kx->DirTrSharedImages : run.kx->DirSharedImages) : QString();
        const QString outputImages = run.OutputFolder + QStringLiteral("/Images");
        // For the web site the browse images go straight into the output folder. For a book they
        // go to the shared images, from which copyNonscrollFiles copies them on. P and SetP let
        // the setup read and store the project's choices.
        run.BrowseImages = SetupBrowseImages(templates, P, SetP, run.Web ? outputImages : sharedImages, &run.ZipList);
        run.PopupKind = P(53);
        // An empty value or a single space both mean that no kind was chosen. "Html" is then taken
        // and stored, so later readers of the property find the same answer as this run.
        if (run.PopupKind.isEmpty() || run.PopupKind == QLatin1String(" ")) {
            run.PopupKind = QStringLiteral("Html");
            SetP(53, run.PopupKind);
        }
        // The web site has its own switch for flyovers, whatever the popup kind says; a book goes
        // by the popup kind alone.
        run.Flyovers = run.Web ? run.Options.Flyovers : run.PopupKind == QLatin1String("Flyover");
        run.NextHint = Hint(run, QStringLiteral("[$NEXT_TOPIC_HINT]"), "IDS_NEXT_TOPIC");
        run.PreviousHint = Hint(run, QStringLiteral("[$PREVIOUS_TOPIC_HINT]"), "IDS_PREVIOUS_TOPIC");
        if (run.Web) {
            run.ContentsHint = Hint(run, QStringLiteral("[$WEBSITE_CONTENTS_HINT]"), "IDS_CONTENTS");
            run.IndexHint = Hint(run, QStringLiteral("[$WEBSITE_INDEX_HINT]"), "IDS_INDEX");
            run.SearchHint = Hint(run, QStringLiteral("[$WEBSITE_SEARCH_HINT]"), "IDS_SEARCH");
        }
        // 12.
        position = std::make_unique<ContentsPositionGuard>(run.dm.dsT);
        auto copyNonscrollFiles = [&] {
            CopySupportFile(templates + QStringLiteral("/QVNonscroll.js"), run.OutputFolder + QStringLiteral("/QVNonscroll.js"), false);
            QDir().mkpath(outputImages);
            // Either browse image may have no name; an empty one would make the source the folder
            // itself.
            for (const QString &name : {run.BrowseImages.LeftName(), run.BrowseImages.RightName()})
                if (!name.isEmpty())
                    CopySupportFile(sharedImages + QLatin1Char('/') + name, outputImages + QLatin1Char('/') + name, true);
        };
        auto copyFlyoverFiles = [&] {
            const QString out = run.OutputFolder;
            CopySupportFile(templates + QStringLiteral("/QVFlyoverPopupStyle.css"), out + QStringLiteral("/QVFlyoverPopupStyle.css"), false);
            // The theme is applied to the script just copied, so it has to wait for a copy that
            // succeeded. Without the seam the script stays as the template has it.
            if (CopySupportFile(templates + QStringLiteral("/QVFlyoverPopups.js"), out + QStringLiteral("/QVFlyoverPopups.js"), false) &&
                Seams().ApplyFlyoverTheme)
                Seams().ApplyFlyoverTheme(run, out + QStringLiteral("/QVFlyoverPopups.js"));
            run.Flyovers = true;
        };

        // Taken once, so that the project file and the header files carry the same moment even
        // when the work between them takes a while.
        const QDateTime now = Now();
        const QString product = d.Host().ProductTitle;
        const bool htmlHelpProject = !run.Web;
        if (htmlHelpProject) {
            // 13.
            THhpHeadInputs head;
            head.Now = now;
            head.ProductTitle = product;
            head.Base = run.Base;
            head.Ext = run.Ext;
            head.P = P;
            head.IncludeIndexTab = ReadProjectSettingString(QStringLiteral("HtmlHelp"), QStringLiteral("IncludeIndexTab"), QStringLiteral("True")) ==
                                   QLatin1String("True");
            head.WxTarget = run.Wx;
            // Outside a translation these fields stay empty, and the head is written from the
            // project's own properties, which it reaches through P.
            if (run.Tr) {
                head.TrFontName = CompileTextOf(run.dm.dsTr, u"FontName");
                head.TrFontSize = CompileTextOf(run.dm.dsTr, u"FontSize");
                head.TrFontCharset = CompileTextOf(run.dm.dsTr, u"FontCharset");
                head.TrLID = CompileTextOf(run.dm.dsTr, u"LID");
                head.TrLanguage = CompileTextOf(run.dm.dsTr, u"TrLanguage");
            }
            head.DefaultTopic = DefaultTopic(run, ReadPages(run.dm, ExcludeField(run)));
            head.Title = ReplaceTitleVariables(run, run.Tr ? CompileTextOf(run.dm.dsTr, u"TranslatedHelpTitle") : mw.fldHelpTitle);
            head.HhpOptions = BlobLines(run.dm.ds, u"HhpOptions");
            head.Windows = WindowRows(run);
            const bool unicodeBook = run.Options.ContentsAsUnicode;
            // Called back by WriteHead for window titles. Variables are replaced before the
            // encoding, so characters they bring in are encoded as well. The lambda holds run by
            // reference and must not be kept beyond this run.
            head.WindowTitle = [&run, unicodeBook](const QString &title) {
                const QString t = ReplaceTitleVariables(run, title);
                return unicodeBook ? GetHtmlCodesForWideString(t) : t;
            };
            run.Merged = run.Hhp.WriteHead(head);
            const QStringList header = BlobLines(run.Tr ? run.dm.dsTr : run.dm.ds, u"HtmlHeader");
            run.HtmlHeader = header.join(QStringLiteral("\r\n"));

            // 14.
            THhpFilesInputs files;
            // Two settings have to be 1: this project is the master, and access to the slave
            // topics is wanted. Either one alone leaves RedirectPage empty, and no page is
            // written.
            if (ReadProjectSettingInteger(QStringLiteral("HtmlHelp Merge Preferences"), QStringLiteral("ThisIsTheMasterProject"), 0) == 1 &&
                ReadProjectSettingInteger(QStringLiteral("HtmlHelp Merge Preferences"),
                                          QStringLiteral("AddSupportForAccessingSlaveTopicsProgrammatically"), 0) == 1) {
                files.RedirectPage = ReadProjectSettingString(QStringLiteral("HtmlHelp Merge Preferences"), QStringLiteral("InternalFileName"),
                                                              QStringLiteral("DisplaySlaveTopic.xhtm"));
                // If the page could not be written its name is taken back, so that StartFiles is
                // not given a file that is not there.
                if (!WriteRedirectPage(run.OutputFolder, files.RedirectPage))
                    files.RedirectPage.clear();
            }
            files.Base = run.Base;
            files.HhpFiles = BlobLines(run.dm.ds, u"HhpFiles");
            files.IncludeNonscroll = run.IncludeNonscroll;
            files.BrowseButtons = run.BrowseButtons;
            files.LeftBrowseImage = run.BrowseImages.LeftName();
            files.RightBrowseImage = run.BrowseImages.RightName();
            files.PopupKind = run.PopupKind;
            files.ExpandableParagraphs = P(20) == QLatin1String("Yes");
            files.ExpandHiddenImage = P(21);
            files.ExpandVisibleImage = P(22);
            run.ZipList << run.Hhp.StartFiles(files, run.Wx);

            const QString out = run.OutputFolder;
            CopySupportFile(templates + QStringLiteral("/QVUtilities.js"), out + QStringLiteral("/QVUtilities.js"), false);
            if (run.IncludeNonscroll)
                copyNonscrollFiles();
            if (run.PopupKind == QLatin1String("Html")) {
                CopySupportFile(templates + QStringLiteral("/QVHtmlPopups.js"), out + QStringLiteral("/QVHtmlPopups.js"), true);
            } else if (run.PopupKind == QLatin1String("Flyover")) {
                copyFlyoverFiles();
            } else if (run.PopupKind == QLatin1String("WinHelp")) {
                DataSet &links = run.dm.dsLinks;
                int last = 0;
                // The counter starts 4300 above the LinkID of the last row: 25 there gives 4325,
                // and a table without rows gives 4300.
                if (links.Active() && !links.IsEmpty()) {
                    links.Last();
                    last = links.FieldByName(u"LinkID").AsInteger();
                }
                run.WinHelpPopupCounter = last + 4300;
            }
            if (files.ExpandableParagraphs)
                CopyExpandImages(templates, outputImages, files.ExpandHiddenImage, files.ExpandVisibleImage);

            THelpContextHeaders::Switches sw;
            sw.Vb = P(73) == QLatin1String("Y");
            sw.Cpp = P(76) == QLatin1String("Y");
            sw.Pascal = P(217) == QLatin1String("Y");
            sw.VbLinePrefix = P(74);
            sw.ConstantPrefix = P(75);
            // Has to come before the page loop, because AddPageListLines hands each page to
            // Headers, and the switches set here decide which header files are saved at the end.
            run.Headers.Start(sw, P(7), product, now);
        } else {
            // 13, web.
            const QString p218 = P(218);
            // This property can hold a bare "Y" or "N", which is no header text and is taken as
            // none. Any other value goes into the pages as it stands.
            run.HtmlHeader = p218 == QLatin1String("Y") || p218 == QLatin1String("N") ? QString() : p218;
            THomePageInputs home;
            DataSet &web = run.dm.dsWeb;
            // Without a row in the web table the text is empty and the flag below is false, so the
            // home page can still be written.
            auto webText = [&web](const char16_t *f) { return web.Active() && !web.IsEmpty() ? web.FieldByName(f).AsString() : QString(); };
            auto webFlag = [&web](const char16_t *f) { return web.Active() && !web.IsEmpty() && web.FieldByName(f).AsBoolean(); };
            home.TopSectionHeight = webText(u"TopSectionHeight");
            home.Width = webText(u"Width");
            home.FrameBorder = webFlag(u"FrameBorder");
            home.UseContentsImage = webFlag(u"UseContentsImage");
            home.UseIndexImage = webFlag(u"UseIndexImage");
            home.EnableSSL = run.Options.EnableSsl;
            home.Title = ReplaceTitleVariables(run, P(8));
            home.Ext = run.Ext;
            StartPage(run, home.ContentPage, home.StartName);
            UpdateWebHomePage(run.OutputFolder, run.HomePage, home);

            LogMessage(QStringLiteral("Copying JavaScript files"));
            const QString out = run.OutputFolder;
            CopySupportFile(templates + QStringLiteral("/QVUtilities.js"), out + QStringLiteral("/QVUtilities.js"), false);
            CopySupportFile(templates + QStringLiteral("/Website/QVSearchHighlight.js"), out + QStringLiteral("/QVSearchHighlight.js"), false);
            CopySupportFile(templates + QStringLiteral("/Website/QVSearchHighlight2.js"), out + QStringLiteral("/QVSearchHighlight2.js"), false);
            ProcessMessages();
            const QString highlight = out + QStringLiteral("/QVSearchHighlight2.js");
            // The script is read and written back as Latin-1, which maps each byte to one
            // character and back, so bytes outside the replaced colour do not change. The reading
            // handle is closed before the same path is opened for writing.
            if (QFile f(highlight); f.open(QIODevice::ReadOnly)) {
                const QString script = QString::fromLatin1(f.readAll());
                f.close();
                const QString color = ReadProjectSettingString(QStringLiteral("Website"), QStringLiteral("SearchHighlightColor"), QStringLiteral("FFDF2B"));
                // This name hides the folder string of the same name for the rest of the inner
                // block; the path needed here is already held in highlight.
                CheckedFile out(highlight);
                if (out.open(QIODevice::WriteOnly)) {
                    out.write(SetHighlightColor(script, color).toLatin1());
                    out.commit();
                }
                run.Pause();
                LogMessage(QStringLiteral("File Size of ") + highlight + QStringLiteral(" after inserting users preferred color.") +
                           QString::number(QFileInfo(highlight).size()));
            }
            if (run.IncludeNonscroll) {
                LogMessage(QStringLiteral("Adding Nonscroll files to website"));
                copyNonscrollFiles();
            }
            if (P(20) == QLatin1String("Yes"))
                CopyExpandImages(templates, outputImages, P(21), P(22));
            if (run.Options.Flyovers) {
                copyFlyoverFiles();
            }
        }
        // 15. The project's own image store, also for a translation.
        if (const QString background = P(10); !background.isEmpty() && run.kx)
            CopyBackgroundImage(run.kx->DirSharedImages, outputImages, background);

        // 16 to 18.
        THtmlPhaseResult phase = THtmlPhaseResult::Ok;
        // Looks at the run's flag and not at the option, since copyFlyoverFiles may have set it in
        // the meantime. PopupsFlag is on just while these pages are made.
        if (run.Flyovers) {
            run.PopupsFlag = true;
            phase = Seams().FlyoverPages ? Seams().FlyoverPages(run) : HtmlFlyoverPopupPages(run);
            run.PopupsFlag = false;
        }
        if (phase == THtmlPhaseResult::Ok)
            phase = Seams().PageLoop ? Seams().PageLoop(run) : HtmlPageLoop(run);
        // The page loop may return Ok although Cancel was pressed near its end; the popup phases
        // must not start then.
        if (phase == THtmlPhaseResult::Ok && d.CancelRequested)
            phase = THtmlPhaseResult::Cancelled;
        if (phase == THtmlPhaseResult::Ok) {
            run.PopupsFlag = true;
            phase = Seams().PopupPhases ? Seams().PopupPhases(run) : HtmlPopupPhases(run);
            // The popup file names are known once the phase above has run, so the project file
            // carried a placeholder until now. It has to be replaced before FinishProjectFile
            // saves the lines.
            run.Hhp.ReplacePopupsPlaceholder(run.PopupFiles);
            // The book's popup links open these pages, so the book holds them.
            if (run.Wx)
                run.ZipList << run.PopupFiles;
        }
        // A phase that is cancelled midway can return with its flag still set, as
        // PageListLinesOnly does, so both are cleared here whatever the result was.
        run.PagesFlag = run.PopupsFlag = false;
        // What the written pages lost is told before the help file is made of them.
        if (phase == THtmlPhaseResult::Ok && htmlHelpProject) {
            QStringList pageFiles;
            for (const QString &line : run.Hhp.Lines())
                if (line.endsWith(run.Ext, Qt::CaseInsensitive) && !line.contains(u'='))
                    pageFiles << line;
            WarnAboutLostParts(d, run.OutputFolder, pageFiles);
        }

        // 20 to 22.
        if (phase == THtmlPhaseResult::Ok && htmlHelpProject) {
            // If a header file can't be saved, the project file is not attempted. Both functions
            // have told the author by then, so the result alone is passed on.
            if (!SaveHeaderFiles(run) || !FinishProjectFile(run))
                phase = THtmlPhaseResult::Failed;
        }
        if (phase == THtmlPhaseResult::Ok && htmlHelpProject) {
            phase = Seams().ContentsAndIndex ? Seams().ContentsAndIndex(run) : HtmlHelpContentsAndIndex(run);
            // The help compiler needs the contents and index files on disk, so it waits for the
            // phase above to succeed.
            if (phase == THtmlPhaseResult::Ok)
                phase = Seams().CompileAndShow ? Seams().CompileAndShow(run) : HtmlHelpCompileAndShow(run);
        }

        if (phase == THtmlPhaseResult::Cancelled) {
            d.CompileRunning = false;
            d.btnOK->setEnabled(true);
        }
        // 23.
        const bool normal = phase == THtmlPhaseResult::Ok;
        if (normal) {
            // Temporary files are removed after a complete run and stay in place after a cancelled
            // or failed one. QFile::remove just returns false for a file that isn't there.
            DeleteTempFile();
            if (run.kx)
                for (const char *name : {"~scroll901.html", "~Nonscroll901.html"})
                    QFile::remove(run.kx->DirHtmlHelp + QLatin1Char('/') + QLatin1String(name));
        }
        d.pnlProgress->setVisible(false);
        LogMessage(QStringLiteral("Processing final requests..."));
        // Called here rather than left to the destructor, so that the page properties below are
        // loaded for the restored row and the views work again before the dialog may be closed.
        const int rowId = position->Restore(mw.CurrentTopicID);
        LogMessage(QStringLiteral("After compile we have moved dsT back to ID:") + QString::number(rowId));
        if (Seams().LoadPageProperties)
            Seams().LoadPageProperties(rowId);
        d.BrowseBeforeList.clear();
        d.BrowseAfterList.clear();
        WriteAutoLinkReport(run);
        if (!normal)
            return false;
        // 24.
        if (filters.reset) {
            // The seam is not tested again: reset is true only if ResetTrFilters found both seams
            // set.
            LogMessage(QStringLiteral("Reseting Filters to Original values"));
            Seams().SetTrFilters(filters.remembered);
        }
        LogMessage(QStringLiteral("Compile Completed"));
        if (Seams().CloseReferencedTrProjects)
            Seams().CloseReferencedTrProjects();
        else if (dm2)
            dm2->CloseReferencedTrProjects();
        // A compile started from the command line has nobody to close the dialog, so it closes
        // itself, after the row, the filters and the referenced projects have been dealt with.
        if (!d.CommandLineTarget.isEmpty())
            d.close();
        return true;
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        LogMessage(QStringLiteral("CompileHtmlHelp exception: ") + message);
        // The contents views must not stay frozen after a failure.
        if (position)
            position->Restore(run.MainWindow.CurrentTopicID);
        // The panel is hidden and the position restored before the message box opens, since the
        // box waits for an answer and the window behind it stays visible meanwhile.
        d.pnlProgress->setVisible(false);
        WideMessageBox(QStringLiteral("IDS_WARNING"), CompileFailedText(message), QString(), MB_OK | MB_ICONWARNING, &d);
        return false;
    }
}

} // namespace qv
