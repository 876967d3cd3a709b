// The PDF options (the Documentation row, the bookmark and adjustment properties, the
// non-embedded fonts, the password in the secrets file, a failed OK) and the Pocket PC
// options (defaults, unusable stored texts, the colour picker, help).
#include "DataFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "common/qv_WebColorHook.h"
#include "platform/system/Secrets.h"
#include "settings/qv_OptionsShared.h"
#include "settings/qv_PDF.h"
#include "settings/qv_PPC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

using namespace qv;
using namespace qv::test;

namespace {

// Runs the PDF and Pocket PC option dialogs against a fresh project and compares what they show
// with what ends up in the Documentation row, the project properties and the secrets file. SetUp
// points the global settings, the help seam and the secrets file at the test's own objects, and
// TearDown puts the globals back. Message boxes are answered by the scripted answerer, so a test
// must queue the expected box before the action that raises it. Raw reads the project file over
// its own SQLite connection, which shows what was really stored and not what the data set holds in
// memory.
class OutputOptionsTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // The global settings pointer is kept so that TearDown can restore it; otherwise it would
        // go on pointing into this fixture's host after the test.
        savedKxIni = qv::kxIni;
        qv::kxIni = &host.ini;
        ScriptedAnswerer::Global().Reset();
        ScriptedAnswerer::Global().Install();
        // Records the context instead of opening help. The lambda captures this fixture, which is
        // why TearDown must clear the seams.
        OptionsSeams().ShowHelp = [this](QWidget *, int context) {
            helpContexts << context;
            return true;
        };
        projectFile = MakeProject(QStringLiteral("Pdf"));
        ASSERT_TRUE(Open(projectFile));
        // Passwords go to a file below the test's folder, so no test touches the user's own
        // secrets.
        dmod->SecretsFile = Dir() + QStringLiteral("/secrets/secrets.json");
    }
    void TearDown() override
    {
        // The check for unused answers comes before the answerer is uninstalled.
        ScriptedAnswerer::Global().VerifyAllUsed();
        ScriptedAnswerer::Global().Uninstall();
        OptionsSeams() = {};
        // One test installs a picker that refers to its own local variables; an empty hook keeps
        // later tests from calling into them.
        SetPickWebColorHook({});
        qv::kxIni = savedKxIni;
        DataTest::TearDown();
    }
    std::unique_ptr<TfrmPDF> Pdf()
    {
        auto d = std::make_unique<TfrmPDF>(host, *dmod);
        // FormShow is called by hand, so the values are loaded without the dialog being put on the
        // screen.
        d->FormShow();
        return d;
    }
    // One value of the Documentation row as the file holds it, read past the data module.
    QString Raw(const char *column)
    {
        sqlite3 *db = nullptr;
        QString v = QStringLiteral("<none>");
        // A second, read-only connection sees committed data only, so an edit still pending in the
        // data set does not show up here.
        if (sqlite3_open_v2(projectFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            // The text goes into the query as it is, so callers can pass an expression such as
            // coalesce(PDFTitle, '') as well as a column name.
            const QByteArray sql = "select " + QByteArray(column) + " from Documentation";
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                v = sqlite3_column_type(st, 0) == SQLITE_NULL
                        ? QStringLiteral("NULL")
                        : QString::fromUtf8(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)),
                                                       sqlite3_column_bytes(st, 0)));
            // SQLite accepts a null statement here, which is what st still is when the prepare
            // failed.
            sqlite3_finalize(st);
        }
        // SQLite can hand out a connection even when opening fails, so it is closed on both paths.
        sqlite3_close(db);
        return v;
    }
    void SetRaw(const char *column, const QVariant &v)
    {
        // A column name cannot be a bound parameter and is put into the text; the value is bound,
        // so a QByteArray reaches the row without quoting.
        dmod->db.Execute(QStringLiteral("UPDATE Documentation SET %1 = :V").arg(QLatin1String(column)),
                         {{QStringLiteral("V"), v}});
        // The update went past the data set, which has to read the row again before a dialog loads
        // from it.
        dmod->dsDoc.Requery();
    }
    QStringList Properties(std::initializer_list<int> numbers)
    {
        QStringList v;
        for (int n : numbers)
            v << host.GetProjectProperty(n);
        return v;
    }
    QStringList Items(const QListWidget *list)
    {
        QStringList v;
        for (int i = 0; i < list->count(); ++i)
            v << list->item(i)->text();
        return v;
    }

    TIniSettings *savedKxIni = nullptr;
    QString projectFile;
    QList<int> helpContexts;
};

// ---- PDF options ---------------------------------------------------------------------

TEST_F(OutputOptionsTest, AnEmptyTitleShowsTheHelpTitleAndOnlyOkStoresIt)
{
    SetRaw("PDFTitle", QString());
    // Property 8 holds the help title that the dialog falls back to when the row has no PDF title.
    host.SetProjectProperty(8, "The Help Title");
    {
        auto d = Pdf();
        EXPECT_EQ(d->fldTitle->text(), "The Help Title");
        EXPECT_EQ(d->pcMain->currentWidget(), d->tsInformation);
        EXPECT_EQ(d->windowTitle(), "PDF Options");
        d->fldSubject->setText("changed");
        d->reject();
    }
    // coalesce makes NULL and an empty text read alike, since either one means that nothing was
    // stored.
    EXPECT_EQ(Raw("coalesce(PDFTitle, '')"), "");
    EXPECT_EQ(Raw("coalesce(PDFSubject, '')"), "");
    auto d = Pdf();
    // No box was touched here: OK stores the title that is merely shown, and from then on the row
    // has a title of its own.
    d->btnOKClick();
    EXPECT_EQ(d->result(), mrOk);
    EXPECT_EQ(Raw("PDFTitle"), "The Help Title");
}

TEST_F(OutputOptionsTest, TheBookmarkSwitchesAreStoredOnEveryClose)
{
    struct Case {
        const char *stored;
        bool checked;
    } cases[] = {{"", true}, {"Yes", true}, {"no", true}, {"No", false}};
    // Of these texts only the exact "No" clears the boxes; an empty property and "no" in small
    // letters both count as on.
    for (const Case &c : cases) {
        host.SetProjectProperty(12, c.stored);
        host.SetProjectProperty(14, c.stored);
        auto d = Pdf();
        EXPECT_EQ(d->xbxAddBookmarks->isChecked(), c.checked) << c.stored;
        EXPECT_EQ(d->xbxExpandBookmarks->isChecked(), c.checked) << c.stored;
    }
    host.SetProjectProperty(12, "Yes");
    host.SetProjectProperty(14, "Yes");
    {
        auto d = Pdf();
        // One box is changed and the other left alone, which shows that property 12 belongs to
        // adding bookmarks and 14 to expanding them. Cancel stores both all the same.
        d->xbxAddBookmarks->setChecked(false);
        d->btnCancel->click();
        EXPECT_NE(d->result(), mrOk);
    }
    EXPECT_EQ(Properties({12, 14}), QStringList({"No", "Yes"}));
    // The window's close box.
    auto d = std::make_unique<TfrmPDF>(host, *dmod);
    // QDialog's own close handling turns a close into reject() only while the dialog is visible,
    // so it has to be shown first.
    d->show();
    d->xbxAddBookmarks->setChecked(true);
    d->xbxExpandBookmarks->setChecked(false);
    d->close();
    EXPECT_EQ(Properties({12, 14}), QStringList({"Yes", "No"}));
}

TEST_F(OutputOptionsTest, AdjustmentsThatAreNotNumbersShowTheirDefaultsAndOkStoresTheBoxes)
{
    struct Case {
        const char *stored;
        int margin, reduce;
    } cases[] = {{"", 0, 100}, {"abc", 0, 100}, {"1.5", 0, 100}, {"-5", -5, -5}, {"300", 300, 300}};
    // A text must be a whole number to count: "1.5" gives 0 for the margins and 100 for the image
    // reduction, not 1. A negative number is accepted by both kinds of box, so "-5" shows as -5
    // everywhere.
    for (const Case &c : cases) {
        // 194 to 197 are the four margins and 199 the image reduction; 198 is not one of these
        // boxes and is left out.
        for (int n : {194, 195, 196, 197, 199})
            host.SetProjectProperty(n, c.stored);
        auto d = Pdf();
        for (QSpinBox *s : {d->fldLeft, d->fldRight, d->fldTop, d->fldBottom})
            EXPECT_EQ(s->value(), c.margin) << c.stored << " " << s->objectName().toStdString();
        EXPECT_EQ(d->fldReduceImagesBy->value(), c.reduce) << c.stored;
    }
    auto d = Pdf();
    // The stored values in the cases above lie inside these ranges, 300 being below the margins'
    // maximum of 400, so no box had to limit them.
    EXPECT_EQ(d->fldLeft->minimum(), -1000);
    EXPECT_EQ(d->fldLeft->maximum(), 400);
    EXPECT_EQ(d->fldReduceImagesBy->maximum(), 1000);
    d->fldLeft->setValue(-5);
    d->fldRight->setValue(5);
    d->fldTop->setValue(1);
    d->fldBottom->setValue(0);
    d->fldReduceImagesBy->setValue(300);
    d->btnOKClick();
    // The order is left, right, top, bottom and image reduction, with a different number in each
    // so that a mix-up of two properties would show.
    EXPECT_EQ(Properties({194, 195, 196, 197, 199}), QStringList({"-5", "5", "1", "0", "300"}));
}

TEST_F(OutputOptionsTest, TheChoicesRoundTripThroughTheRow)
{
    auto d = Pdf();
    d->fldTitle->setText("Handbuch für Ärzte");
    d->fldKeywords->setText("one, two");
    d->cbxTwoPages->setChecked(true);
    d->cbxShowOutlines->setChecked(true);
    d->xbxHideToolbar->setChecked(true);
    d->grpEnableProtection->setChecked(true);
    d->cbx128->setChecked(true);
    d->xbxCopying->setChecked(true);
    d->xbxPrinting->setChecked(false);
    // The list is replaced by fixed names, which makes the stored text independent of the fonts
    // and the row the project started with.
    d->listNonEmbed->clear();
    d->listNonEmbed->addItems({"DejaVu Sans", "Liberation Serif"});
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    // Browse means that OK has posted the row and left no edit open.
    EXPECT_EQ(dmod->dsDoc.State(), DataSetState::Browse);
    EXPECT_EQ(Raw("PDFTitle"), "Handbuch für Ärzte");
    for (const char *on : {"PDFDisplayTwoPages", "PDFShowOutline", "PDFHideToolbar", "PDFUseProtection", "PDFKey128",
                           "PDFPreventCopying"})
        EXPECT_EQ(Raw(on), "1") << on;
    // A choice among several is spread over one column per button, so the columns of the buttons
    // not chosen must hold 0 and not keep an older 1.
    for (const char *off : {"PDFDisplaySinglePage", "PDFShowFullScreen", "PDFShowThumbs", "PDFKey40", "PDFPreventPrinting"})
        EXPECT_EQ(Raw(off), "0") << off;
    // Each name ends with CR LF, the last one too; this is not the separator form in which the
    // last line stays open.
    EXPECT_EQ(Raw("PDFNonEmbeddedFonts"), "DejaVu Sans\r\nLiberation Serif\r\n");

    // A second dialog proves that the values come back from the row and not from the controls that
    // were just set.
    auto again = Pdf();
    EXPECT_EQ(again->fldKeywords->text(), "one, two");
    EXPECT_TRUE(again->cbxTwoPages->isChecked());
    EXPECT_TRUE(again->cbxShowOutlines->isChecked());
    EXPECT_TRUE(again->cbx128->isChecked());
    EXPECT_TRUE(again->xbxCopying->isChecked());
    EXPECT_FALSE(again->xbxPrinting->isChecked());
    EXPECT_EQ(Items(again->listNonEmbed), QStringList({"DejaVu Sans", "Liberation Serif"}));
    // Older rows may end their last line without CR LF, or use bare line feeds.
    SetRaw("PDFNonEmbeddedFonts", QByteArray("Arial\nCourier New"));
    EXPECT_EQ(Items(Pdf()->listNonEmbed), QStringList({"Arial", "Courier New"}));
}

TEST_F(OutputOptionsTest, AvailableFontsAreTheInstalledFamiliesAndTheListStaysSortedWithoutDuplicates)
{
    auto d = Pdf();
    const QStringList installed = InstalledFontFamilies();
    EXPECT_EQ(Items(d->listFonts), installed);
    // Every name is one fontconfig knows (no foundry suffix, none of Qt's generic names).
    QProcess fcList;
    // The pattern ":" matches all fonts, and "family" limits the output to the family names.
    fcList.start("fc-list", {":", "family"});
    // On a system without fc-list, or when it fails or takes longer than 30 seconds, this
    // comparison is skipped and the rest of the test still runs.
    if (fcList.waitForFinished(30000) && fcList.exitCode() == 0) {
        QSet<QString> known;
        // One line can give several names for the same family, separated by commas, and any of
        // them counts as known.
        for (const QString &line : QString::fromUtf8(fcList.readAllStandardOutput()).split('\n'))
            for (const QString &name : line.split(','))
                known.insert(name.trimmed());
        for (const QString &f : installed)
            EXPECT_TRUE(known.contains(f)) << f.toStdString();
    }
    // Monospace is an alias that fontconfig maps to a real font, not an installed family.
    EXPECT_FALSE(installed.contains("Monospace"));

    // Both lists get fixed contents here so that the rows chosen below do not depend on the
    // machine. Row 0 is "Zeta Sans", row 1 "arial", row 2 "Beta" and row 3 the empty name.
    d->listFonts->clear();
    d->listFonts->addItems({"Zeta Sans", "arial", "Beta", ""});
    d->listNonEmbed->clear();
    d->listNonEmbed->addItems({"Arial", "Courier"});
    // Nothing chosen: neither button does anything.
    d->listFonts->setCurrentRow(-1);
    d->btnAddFontClick();
    d->listNonEmbed->setCurrentRow(-1);
    d->btnDeleteFontClick();
    EXPECT_EQ(Items(d->listNonEmbed), QStringList({"Arial", "Courier"}));

    // The comparison ignores case: "arial" is refused because "Arial" is already listed, and the
    // list keeps its spelling.
    ScriptedAnswerer::Global().ExpectBox("This font is already in the non-embedded list.", IDOK, "Information");
    d->listFonts->setCurrentRow(1); // "arial"
    d->btnAddFont->click();
    EXPECT_EQ(Items(d->listNonEmbed), QStringList({"Arial", "Courier"}));

    // "Zeta Sans" is added before "Beta", yet "Beta" ends up between "Arial" and "Courier": the
    // position comes from the sorting and not from the order of the clicks.
    d->listFonts->setCurrentRow(0);
    d->btnAddFont->click();
    d->listFonts->setCurrentRow(2);
    d->btnAddFont->click();
    d->listFonts->setCurrentRow(3); // an empty name is never added
    d->btnAddFont->click();
    EXPECT_EQ(Items(d->listNonEmbed), QStringList({"Arial", "Beta", "Courier", "Zeta Sans"}));

    // Row 2 of the sorted list is "Courier".
    d->listNonEmbed->setCurrentRow(2);
    d->btnDeleteFont->click();
    EXPECT_EQ(Items(d->listNonEmbed), QStringList({"Arial", "Beta", "Zeta Sans"}));
}

TEST_F(OutputOptionsTest, TypingPastThirtyCharactersIsCutBackButAStoredLongerPasswordStaysWhole)
{
    // 26 letters and four digits make exactly 30 characters, the longest password that can be
    // typed without the message.
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    {
        auto d = Pdf();
        EXPECT_EQ(d->fldPassword->echoMode(), QLineEdit::Password);
        QTest::keyClicks(d->fldPassword, thirty);
        EXPECT_EQ(d->fldPassword->text(), thirty);
        // The box comes up while the key is being handled, so its answer has to be waiting before
        // the 31st character is typed.
        ScriptedAnswerer::Global().ExpectBox("The maximum length of the PDF password is 30 characters.", IDOK);
        QTest::keyClicks(d->fldPassword, "X");
        EXPECT_EQ(d->fldPassword->text(), thirty);
        // A paste of several characters is one change and one message.
        ScriptedAnswerer::Global().ExpectBox("The maximum length of the PDF password is 30 characters.", IDOK);
        // The selection covers the last five characters, "z0123". Replacing them with ten digits
        // gives 25 + 10 = 35 characters, which are cut to 30, so "01234" is what remains of the
        // paste.
        d->fldPassword->setSelection(25, 5);
        d->fldPassword->insert("0123456789");
        EXPECT_EQ(d->fldPassword->text(), thirty.left(25) + "01234");
    }
    // 40 characters, stored past the dialog. The limit applies to typing and not to loading, so
    // opening the dialog and pressing OK must not shorten a password that is already in use.
    const QString forty = thirty + QStringLiteral("4567890123");
    ASSERT_TRUE(dmod->SetPdfPassword(forty));
    auto d = Pdf();
    EXPECT_EQ(d->fldPassword->text(), forty);
    d->btnOKClick();
    EXPECT_EQ(dmod->GetPdfPassword(), forty);
    // The row's own password column stays empty; the long password went to the secrets file.
    EXPECT_EQ(Raw("coalesce(PDFPassword, '')"), "");
}

TEST_F(OutputOptionsTest, ThePasswordLivesInTheSecretsFileOnly)
{
    // A row that still holds a password in the clear (its move failed when the project opened).
    SetRaw("PDFPassword", "clear-text");
    {
        auto d = Pdf();
        EXPECT_EQ(d->fldPassword->text(), "clear-text");
        d->fldPassword->setText("n3w-secret");
        // The capture starts just before OK, the step that handles the new password, and no line
        // logged from there on may contain it.
        LogCapture log;
        d->btnOKClick();
        ASSERT_EQ(d->result(), mrOk);
        for (const QString &line : log.Lines())
            EXPECT_FALSE(line.contains("n3w-secret")) << line.toStdString();
    }
    // The old clear text is replaced by NULL, not by an empty text; Raw tells the two apart.
    EXPECT_EQ(Raw("PDFPassword"), "NULL");
    EXPECT_EQ(dmod->GetPdfPassword(), "n3w-secret");
    // Neither the group nor other users may read the file.
    EXPECT_EQ(QFileInfo(dmod->SecretsFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QFile secrets(dmod->SecretsFile);
    ASSERT_TRUE(secrets.open(QIODevice::ReadOnly));
    EXPECT_TRUE(secrets.readAll().contains("n3w-secret"));
    QFile project(projectFile);
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    // The whole file is searched, not just the password column, so a copy left in any other place
    // of the project would be found.
    EXPECT_FALSE(project.readAll().contains("n3w-secret"));

    // An empty password removes the secret.
    auto d = Pdf();
    EXPECT_EQ(d->fldPassword->text(), "n3w-secret");
    d->fldPassword->clear();
    d->btnOKClick();
    // The entry itself has to be gone; an entry with an empty password would still count as
    // contained. The key is made from the project's path.
    EXPECT_FALSE(SecretStore(dmod->SecretsFile).Contains(Tdm::PdfPasswordKey(projectFile)));
}

TEST_F(OutputOptionsTest, AFailedOkKeepsTheDialogOpenAndCancelDropsTheRowsPendingEdit)
{
    // The secrets file's folder is a plain file: nothing can be written there.
    QFile blocker(Dir() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a plain file as if it were a folder, so saving fails on any account,
    // whatever its rights.
    dmod->SecretsFile = blocker.fileName() + QStringLiteral("/secrets.json");
    const QString subject = Raw("coalesce(PDFSubject, '')");

    auto d = Pdf();
    d->fldSubject->setText("from the failed OK");
    d->fldPassword->setText("pw");
    // The password is what fails here, and the dialog therefore turns to its Protection page below
    // and stays open.
    ScriptedAnswerer::Global().ExpectBox("The PDF password could not be saved in your secrets file", IDOK);
    LogCapture log;
    d->btnOKClick();
    EXPECT_NE(d->result(), mrOk);
    EXPECT_TRUE(log.Contains("TfrmPDF.btnOKClick exception: "));
    EXPECT_EQ(d->pcMain->currentWidget(), d->tsProtection);
    // The failed OK leaves the row in Edit with the new subject pending, so that the user can
    // correct the password and try again.
    EXPECT_EQ(dmod->dsDoc.State(), DataSetState::Edit);
    // Cancel has to drop the pending edit. Left open, it would go into the file with the next post
    // of the same row, whoever makes it.
    d->reject();
    EXPECT_EQ(dmod->dsDoc.State(), DataSetState::Browse);
    // A later post of the row (the printed-document options, say) writes none of it.
    dmod->dsDoc.Edit();
    dmod->dsDoc.FieldByName(u"PDFAuthor").SetAsString("later");
    dmod->dsDoc.Post();
    // The author was posted while the subject kept its old text, so nothing of the dropped edit
    // was carried along.
    EXPECT_EQ(Raw("coalesce(PDFSubject, '')"), subject);
    EXPECT_EQ(Raw("PDFAuthor"), "later");
}

TEST_F(OutputOptionsTest, HelpFollowsThePage)
{
    auto d = Pdf();
    // The help context depends on the page in front when the button is pressed; the pages are
    // visited in the order of the expected numbers.
    for (QWidget *page : {d->tsInformation, d->tsPreferences, d->tsFonts, d->tsProtection, d->tsPrinterAdjustments}) {
        d->pcMain->setCurrentWidget(page);
        d->btnHelp->click();
    }
    EXPECT_EQ(helpContexts, QList<int>({10215, 10216, 10217, 10218, 10348}));
    EXPECT_EQ(d->btnHelp->toolTip(), "Help");
    TfrmPPC p(host);
    p.btnHelp->click();
    EXPECT_EQ(helpContexts.last(), 10307);
}

// ---- Pocket PC options ---------------------------------------------------------------

TEST_F(OutputOptionsTest, PocketPcDefaultsAreShownAndStored)
{
    TfrmPPC d(host);
    EXPECT_EQ(d.windowTitle(), "PocketPC Options");
    // The four groups start out alike except for bold, which is on in group 0 alone.
    for (int i = 0; i < 4; ++i) {
        const TfrmPPC::TGroup &g = d.Groups[i];
        EXPECT_EQ(g.cmbFont->currentText(), "Verdana") << i;
        EXPECT_EQ(g.fldSize->text(), "10") << i;
        EXPECT_EQ(g.fldColor->text(), "#000000") << i;
        EXPECT_EQ(g.btnBold->isChecked(), i == 0) << i;
        EXPECT_FALSE(g.btnItalic->isChecked()) << i;
        EXPECT_FALSE(g.btnUnderline->isChecked()) << i;
        EXPECT_TRUE(g.btnAlignL->isChecked()) << i;
    }
    // The separately named controls are the same objects as those in Groups, so a change through
    // either is seen by both.
    EXPECT_EQ(d.cmbTOCFont, d.Groups[0].cmbFont);
    EXPECT_EQ(d.btnLAlignR, d.Groups[3].btnAlignR);
    EXPECT_EQ(d.btnIBold->toolTip(), "Bold");
    EXPECT_EQ(d.btnIBold->statusTip(), "Changes the style of the selected text to bold");
    d.btnOK->click();
    EXPECT_EQ(d.result(), mrOk);
    // Five properties in a row hold font, size, colour, style and alignment. The style is one
    // digit each for bold, italic and underline, so "100" is bold only. The alignment stays empty
    // although the left button is shown pressed.
    EXPECT_EQ(Properties({105, 106, 107, 108, 109}), QStringList({"Verdana", "10", "#000000", "100", ""}));
    // The other groups start at 111, 116 and 121. The first group ends at 109, so 110 belongs to
    // none of them and must stay untouched.
    for (int first : {111, 116, 121})
        EXPECT_EQ(Properties({first, first + 1, first + 2, first + 3, first + 4}),
                  QStringList({"Verdana", "10", "#000000", "000", ""}))
            << first;
    EXPECT_EQ(host.GetProjectProperty(110), "");
}

TEST_F(OutputOptionsTest, PocketPcUnusableTextsAndAnUnknownAlignment)
{
    // Blank fonts and sizes that are no numbers fall back to the defaults, whereas a colour is
    // kept as any text that is not blank, so "red" stays.
    host.SetProjectProperty(105, "  ");
    host.SetProjectProperty(106, "abc");
    host.SetProjectProperty(107, "red");
    host.SetProjectProperty(108, "01");
    host.SetProjectProperty(109, "X");
    host.SetProjectProperty(111, "Liberation Sans");
    host.SetProjectProperty(112, "");
    host.SetProjectProperty(113, "  ");
    host.SetProjectProperty(114, "11");
    host.SetProjectProperty(115, "C");
    // The space in front is dropped before the length is looked at: " 011" counts as three digits
    // and gives italic and underline without bold.
    host.SetProjectProperty(119, " 011");
    host.SetProjectProperty(120, "R");
    TfrmPPC d(host);
    EXPECT_EQ(d.cmbTOCFont->currentText(), "Verdana");
    EXPECT_EQ(d.fldTOCSize->text(), "10");
    EXPECT_EQ(d.fldCTOCColor->text(), "red");
    EXPECT_TRUE(d.btnTitleBold->isChecked()) << "two characters: the title's own default";
    EXPECT_FALSE(d.btnTitleItalic->isChecked());
    // "X" is no known alignment, so none of the three buttons is pressed, not even the left one
    // that an empty property would give.
    for (QToolButton *b : {d.btnTitleAlignL, d.btnTitleAlignC, d.btnTitleAlignR})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(d.cmbFont->currentText(), "Liberation Sans");
    EXPECT_EQ(d.fldColor->text(), "#000000");
    EXPECT_FALSE(d.btnBold->isChecked());
    EXPECT_FALSE(d.btnItalic->isChecked());
    EXPECT_TRUE(d.btnAlignC->isChecked());
    EXPECT_FALSE(d.btnIBold->isChecked());
    EXPECT_TRUE(d.btnIItalic->isChecked());
    EXPECT_TRUE(d.btnIUnderline->isChecked());
    EXPECT_TRUE(d.btnIAlignR->isChecked());

    // An emptied size box is stored as "10" again, as the second list below shows.
    d.fldSize->setText("");
    d.fldISize->setText("12");
    d.btnOKClick();
    // Style "01" is replaced by the default "100" that was shown, but the unknown alignment "X" is
    // written back as it was, since the user chose nothing in its place.
    EXPECT_EQ(Properties({105, 106, 107, 108, 109}), QStringList({"Verdana", "10", "red", "100", "X"}));
    EXPECT_EQ(Properties({112, 114, 115, 117, 119, 120}), QStringList({"10", "000", "C", "12", "011", "R"}));

    // Choosing an alignment stores it; the three buttons stay exclusive.
    TfrmPPC again(host);
    again.btnTitleAlignC->click();
    again.btnTitleAlignR->click();
    EXPECT_FALSE(again.btnTitleAlignC->isChecked());
    again.btnOKClick();
    EXPECT_EQ(host.GetProjectProperty(109), "R");
}

TEST_F(OutputOptionsTest, PocketPcColourButtonsGoThroughTheWebColourPicker)
{
    QStringList handed;
    QString answer = "#336699";
    SetPickWebColorHook([&](const QString &current) {
        handed << current;
        // An empty answer plays the cancelled picker, which returns the colour it was given.
        return answer.isEmpty() ? current : answer;
    });
    // 118 is the colour of the group that starts at 116, so the third call must hand over this
    // text and not the default black.
    host.SetProjectProperty(118, "#ABCDEF");
    TfrmPPC d(host);
    // The first group is reached through its button and the others through their handlers; the
    // hook is called once for each, in group order.
    d.Groups[0].btnColor->click();
    d.fldColorButtonClick();
    d.fldIColorButtonClick();
    answer.clear(); // cancelled: the box keeps its text
    d.fldLColor->setText("blue");
    d.fldLColorButtonClick();
    EXPECT_EQ(handed, QStringList({"#000000", "#000000", "#ABCDEF", "blue"}));
    EXPECT_EQ(d.fldCTOCColor->text(), "#336699");
    EXPECT_EQ(d.fldColor->text(), "#336699");
    EXPECT_EQ(d.fldIColor->text(), "#336699");
    EXPECT_EQ(d.fldLColor->text(), "blue");
}

} // namespace
