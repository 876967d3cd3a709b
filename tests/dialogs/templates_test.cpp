// The template manager on real files: listing, loading, the save question on leaving,
// Add, Rename, Delete, Insert Variable and Convert to Unicode.

#include "dialogs/qv_Templates.h"
#include "dialogs/qv_TemplatesPair.h"
#include "dialogs/qv_TemplateFiles.h"
#include "dialogs/qv_InsertVariable.h"

#include "common/KxIni.h"
#include "common/qv_generic.h"
#include "common/qv_GetResponse.h"
#include "common/qv_UITexts.h"
#include "platform/richtext/RVStyle.h"

#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

// Fixture with two template pairs, Intro and Plain, in a non-ASCII folder. The globals kxIni,
// UIStrings and EnglishUIStrings point at members of the fixture while a test runs, so what the
// dialog changes in the settings can be read back from `settings`.
class TemplatesTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The old pointers must be saved before the globals are redirected, or TearDown would put
        // back addresses inside the fixture.
        savedIni = kxIni;
        folder = PathOf("Vorlagen ü");
        ASSERT_TRUE(QDir().mkpath(folder));
        settings.IniFile = PathOf("HelpSettings.ini");
        settings.DirTemplates = folder;
        kxIni = &settings;
        savedUi = UIStrings;
        savedEn = EnglishUIStrings;
        UIStrings = &ui;
        EnglishUIStrings = &en;
        ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), ui));
        // Write takes the nonscrolling part first and the scrolling part second, so "intro top"
        // ends up in rvScroll's counterpart rvNonscroll and "intro body" in rvScroll.
        TemplatePair::Write(folder, "Intro", Doc("intro top"), Doc("intro body"));
        TemplatePair::Write(folder, "Plain", Doc("plain top"), Doc("plain body"));
    }
    void TearDown() override
    {
        // The members die with the fixture, so no global may still point at them when the next
        // test starts.
        kxIni = savedIni;
        UIStrings = savedUi;
        EnglishUIStrings = savedEn;
    }
    // Runs the text through an editor of its own, so the files hold the RVF bytes an editor saves
    // and can be compared with saved templates byte for byte.
    static QByteArray Doc(const QString &text)
    {
        RichViewEdit e;
        e.LoadText(text, 0, 0);
        return e.SaveRVF();
    }
    // Queues the answer to the next name dialog, so it has to be called before the click that
    // opens it. The name is captured by value because the lambda runs after this method has
    // returned.
    void ExpectName(const QString &answer)
    {
        ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("qv::TfrmGetResponse"), [answer](QDialog &d) {
            static_cast<TfrmGetResponse &>(d).editText->setText(answer);
            return int(mrOk);
        });
    }
    // Sorted by name, so tests can compare the result with a fixed list.
    QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    TIniSettings settings;
    TIniSettings *savedIni = nullptr;
    QStringList ui, en;
    QStringList *savedUi = nullptr, *savedEn = nullptr;
    QString folder;
};

const QString kSaveQuestion = QStringLiteral("This Template has changed. Do you want to save your changes?");

// Leaves a changed template twice: by moving to another entry with the answer No, and by closing
// the dialog with the answer Yes.
TEST_F(TemplatesTest, LeavingAChangedTemplateAsksAndNoKeepsTheFiles)
{
    const QByteArray before = TemplatePair::ReadScroll(folder, "Intro");
    TfrmTemplates f;
    f.FormShow();
    ASSERT_EQ(f.vt->count(), 2);
    EXPECT_EQ(f.CurrentName, QStringLiteral("Intro"));
    EXPECT_EQ(f.rvScroll->GetPlainText().trimmed(), QStringLiteral("intro body"));
    EXPECT_EQ(f.rvNonscroll->GetPlainText().trimmed(), QStringLiteral("intro top"));

    // The insertion marks the document as changed, and that is what brings up the save question.
    f.rvScroll->moveCursor(QTextCursor::End);
    f.rvScroll->InsertText(QStringLiteral(" more"));
    // The answer is queued first because FocusEntry asks the question before it loads the other
    // template.
    ScriptedAnswerer::Global().ExpectBox(kSaveQuestion, IDNO, QStringLiteral("Please Confirm"));
    f.FocusEntry(1);
    EXPECT_EQ(f.CurrentName, QStringLiteral("Plain"));
    EXPECT_EQ(TemplatePair::ReadScroll(folder, "Intro"), before);

    f.rvScroll->InsertText(QStringLiteral("x"));
    ScriptedAnswerer::Global().ExpectBox(kSaveQuestion, IDYES);
    f.btnCloseClick();
    // Closing gives mrCancel even when the template was saved on the way out.
    EXPECT_EQ(f.result(), int(mrCancel));
    EXPECT_NE(TemplatePair::ReadScroll(folder, "Plain"), Doc("plain body"));
}

// Follows the files through a whole life cycle: two pairs, three after Add, still three after
// Rename, none after the deletions.
TEST_F(TemplatesTest, AddRenameAndDeleteWorkOnThePairs)
{
    TfrmTemplates f;
    f.FormShow();
    ExpectName(QStringLiteral("Intro2"));
    f.btnAddClick();
    EXPECT_EQ(f.CurrentName, QStringLiteral("Intro2"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Intro2.qvt"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Intro2Nonscroll.qvt"));
    EXPECT_TRUE(f.rvScroll->IsEmptyDocument());

    // Refused names write nothing.
    struct Refusal {
        const char *name, *message;
    };
    // "plain" differs from the existing Plain only in case and is still refused; the message ends
    // with the spelling found in the folder.
    for (const Refusal &r : {Refusal{"../x", "must be a plain file name"}, Refusal{"a/b", "must be a plain file name"},
                             Refusal{"plain", "A Template with this name already exists. Please type in a unique Template name: Plain"}}) {
        // Each click uses up one name dialog and then one warning, so a refused name ends that Add
        // instead of asking again.
        ExpectName(QString::fromUtf8(r.name));
        ScriptedAnswerer::Global().ExpectBox(QString::fromUtf8(r.message), IDOK, QStringLiteral("Warning"));
        f.btnAddClick();
    }
    // Three templates, Intro, Intro2 and Plain, with two files each.
    EXPECT_EQ(Files().size(), 6);

    f.FocusEntry(0);
    ASSERT_EQ(f.CurrentName, QStringLiteral("Intro"));
    ExpectName(QStringLiteral("Start"));
    f.btnRenameClick();
    EXPECT_EQ(Files(), (QStringList{"Intro2.qvt", "Intro2Nonscroll.qvt", "Plain.qvt", "PlainNonscroll.qvt", "Start.qvt",
                                    "StartNonscroll.qvt"}));
    // The renamed entry keeps its row: Start sorts after Intro2 and Plain but still stands at row
    // 0, where Intro was.
    EXPECT_EQ(f.vt->item(0)->text(), QStringLiteral("Start"));

    const QString question = QStringLiteral("Are you sure you want to permanently delete this Template?");
    // Nothing is focused between the clicks, so each deletion has to leave one of the remaining
    // templates current for the next one.
    for (int i = 0; i < 3; ++i) {
        ScriptedAnswerer::Global().ExpectBox(question, IDYES);
        f.btnDeleteTemplateClick();
    }
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(f.vt->count(), 0);
    // With no current name there is no template to save to, which is why closing below can't bring
    // a deleted pair back.
    EXPECT_TRUE(f.CurrentName.isEmpty());
    EXPECT_TRUE(f.rvScroll->IsEmptyDocument());
    f.btnCloseClick(); // asks nothing, writes nothing back
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(TemplatesTest, AFolderThatCannotBeWrittenKeepsTheShippedTemplatesAndSavesInThePerUserFolder)
{
    // An installed program's own templates folder (root writes into any folder: for it the
    // folder is only said to be read-only).
    QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() == 0)
        SetTemplatesFolderWritableCheck([this](const QString &f) { return QDir::cleanPath(f) != QDir::cleanPath(folder); });
    // Undoes the permissions and both process-wide settings in its destructor, so this also
    // happens when an ASSERT leaves the test early.
    struct Restore {
        // The default initializer copies ProjectsFolder when `restore` is built, so that has to
        // come before the assignment below.
        QString folder, projects = ProjectsFolder;
        ~Restore()
        {
            QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            ProjectsFolder = projects;
            SetTemplatesFolderWritableCheck({});
        }
    } restore{folder};
    ProjectsFolder = PathOf("Projects") + u'/';
    const QString mine = PathOf("Projects/My Templates");
    {
        // The dialog lives in its own block and is gone before the folders are compared.
        TfrmTemplates f;
        f.FormShow();
        EXPECT_EQ(f.fldTemplates->text(), mine) << "the dialog names the folder it writes to";
        ASSERT_EQ(f.vt->count(), 2) << "the shipped templates are listed";
        EXPECT_EQ(f.CurrentName, QStringLiteral("Intro"));
        EXPECT_TRUE(f.rvScroll->toPlainText().contains(QStringLiteral("intro body")));

        ExpectName(QStringLiteral("Mine"));
        f.btnAddClick();
        EXPECT_TRUE(QFileInfo::exists(mine + "/Mine.qvt"));
        // The list merges both folders: Intro and Plain from the shipped one and Mine from the
        // author's. Sorted, Intro is still row 0.
        EXPECT_EQ(f.vt->count(), 3);
        // A shipped template changed by the author is saved as the author's own copy.
        f.FocusEntry(0);
        ASSERT_EQ(f.CurrentName, QStringLiteral("Intro"));
        f.rvScroll->LoadText(QStringLiteral("my intro"), 0, 0);
        f.SaveTemplate(false);
        EXPECT_TRUE(TemplatePair::ReadScroll(mine, "Intro").size() > 0);
    }
    EXPECT_EQ(Files(), (QStringList{"Intro.qvt", "IntroNonscroll.qvt", "Plain.qvt", "PlainNonscroll.qvt"}))
        << "nothing written into the shipped folder";
    // Intro now exists in both folders but is listed once: Intro and Mine from one, Intro and
    // Plain from the other, make three names.
    EXPECT_EQ(TemplateNamesOfFolders(TemplatesReadFolders(folder)), (QStringList{"Intro", "Mine", "Plain"}));
    EXPECT_EQ(TemplateFolderOf(TemplatesReadFolders(folder), QStringLiteral("Intro")), mine) << "the author's copy first";
    EXPECT_EQ(TemplateFolderOf(TemplatesReadFolders(folder), QStringLiteral("Plain")), folder);
    // Done here as well as in Restore, because the last check needs the folder writable and the
    // real writable check back in place.
    QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetTemplatesFolderWritableCheck({});
    EXPECT_EQ(TemplatesWriteFolder(folder), QDir::cleanPath(folder)) << "a folder that can be written is used as it is";
}

TEST_F(TemplatesTest, InsertVariableIsProtectedAndConvertToUnicodeReports)
{
    TfrmTemplates f;
    f.FormShow();
    // Current decides which of the two editors receives the variable.
    f.Current = f.rvScroll;
    f.rvScroll->moveCursor(QTextCursor::End);
    // The scripted dialog sets ChosenVariable directly and accepts, in place of a choice made in
    // its list.
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("TfrmInsertVariable"), [](QDialog &d) {
        auto &iv = static_cast<TfrmInsertVariable &>(d);
        iv.ChosenVariable = QStringLiteral("[$TITLE]");
        return int(mrOk);
    });
    f.mnuPopInsertVariableClick();
    const RVDocument doc = f.rvScroll->GetDocument();
    // Stays -1 when no item consists of exactly the placeholder text, so the check below fails for
    // a missing item as well as for one in style 0. It also keeps a negative index away from
    // TextStyles.
    int placeholderStyle = -1;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItemText(i) == QStringLiteral("[$TITLE]"))
            placeholderStyle = doc.GetItemStyle(i);
    ASSERT_GT(placeholderStyle, 0);
    const RVTextStyle &ts = f.rvScroll->Style().TextStyles[placeholderStyle];
    EXPECT_EQ(ts.Color, kColorBlue);
    // Protection is a set of flags, so only the bit against modification is tested.
    EXPECT_TRUE(ts.Protection & rvprModifyProtect);
    // The typing style is back at 0, so text typed after the placeholder doesn't inherit its
    // colour and protection.
    EXPECT_EQ(f.rvScroll->CurTextStyleNo(), 0);
    EXPECT_TRUE(f.rvScroll->GetPlainText().contains(QStringLiteral("[$TITLE] ")));

    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("Your help text was successfully converted to Unicode."), IDOK);
    f.ConverttoUnicode1Click();
    // The conversion reaches both editors, although Current is the scrolling one.
    EXPECT_TRUE(f.rvNonscroll->Style().TextStyles[0].Unicode);
    EXPECT_TRUE(f.rvScroll->Modified());
    // The conversion counts as a change, so closing asks the save question.
    ScriptedAnswerer::Global().ExpectBox(kSaveQuestion, IDNO);
    f.btnCloseClick();
}

// Applies three folders in turn: the current one, a new one with the files copied, and a new one
// without them.
TEST_F(TemplatesTest, ANewFolderIsStoredAndMayReceiveTheFilesTheSameFolderOnlyRefills)
{
    TfrmTemplates f;
    QStringList stored;
    f.OnTemplatesFolderChanged = [&stored](const QString &folder) { stored << folder; };
    f.FormShow();

    // A trailing slash doesn't make it another folder: nothing is stored, and the same two
    // templates are listed again.
    f.ApplyTemplatesFolder(folder + "/");
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(f.vt->count(), 2);

    const QString shared = PathOf("Geteilt ö/Vorlagen");
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("copy all your template files"), IDYES);
    // The blanks around the path are dropped before it is stored, and the folder doesn't exist
    // yet.
    f.ApplyTemplatesFolder(QStringLiteral("  ") + shared + QStringLiteral(" "));
    EXPECT_EQ(stored, QStringList{shared});
    EXPECT_EQ(settings.DirTemplates, shared);
    EXPECT_EQ(TemplatePair::ListNames(shared), (QStringList{"Intro", "Plain"}));
    EXPECT_EQ(TemplatePair::ReadScroll(shared, "Intro"), TemplatePair::ReadScroll(folder, "Intro"));
    EXPECT_EQ(f.vt->count(), 2);

    const QString empty = PathOf("Leer");
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("copy all your template files"), IDNO);
    // Answering No still switches to the folder and creates it; the list is then empty.
    f.ApplyTemplatesFolder(empty);
    EXPECT_EQ(f.vt->count(), 0);
    EXPECT_TRUE(QFileInfo(empty).isDir());
}

} // namespace
