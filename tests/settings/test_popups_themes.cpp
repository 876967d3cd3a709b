// The Popups page (style buttons, example pictures, flyover preview), the flyover theme
// manager and the web colour picker.
#include "OptionsFixture.h"

#include "common/qv_ColorBox.h"
#include "common/qv_generic.h"
#include "compiler/qv_CompileHost.h"
#include "settings/dlg_WebColor.h"
#include "settings/qv_CompilerOptions.h"
#include "settings/qv_FlyoverPopups.h"
#include "settings/qv_FlyoverThemes.h"
#include "settings/qv_HhpPopups.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QMouseEvent>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// Tests the Popups page of the HTML Help options, the manager that lists and edits flyover theme
// files, and the picker for web colours. The theme tests work in a temporary themes folder, with
// pictures copied from the shipped one, and read the files back to see what an edit stored. The
// page and the manager meet in project property 204, which names the theme: the manager stores it
// and the page draws its preview from the file of that name. Modal dialogs and message boxes are
// answered by functions queued before the call that opens them.
QString ShippedThemes() { return ProgramFolder() + QStringLiteral("/Templates/Themes"); }

// Gives each test an empty themes folder with an Images folder inside. The folder lives in a
// QTemporaryDir and goes away with the fixture.
class ThemesTest : public OptionsTest {
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        ASSERT_TRUE(m_tmp.isValid());
        // The accented letter makes the theme tests also cover paths that are not plain ASCII.
        themes = m_tmp.path() + QStringLiteral("/Thèmes");
        QDir().mkpath(themes + QStringLiteral("/Images"));
        host.ini.DirThemes = themes;
    }
    QString ThemeFile(const QString &name) const { return themes + QLatin1Char('/') + name + kThemeExtension; }
    // Replaces a file of the same name. Without a body only the section line is written, so each
    // key then reads as missing.
    void WriteTheme(const QString &name, const QByteArray &body = {})
    {
        QFile f(ThemeFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Flyover Popups]\n" + body);
    }
    // The fallback "<missing>" tells a key that is absent from one that is stored empty.
    QString Key(const QString &name, const char *key) { return ReadThemeString(ThemeFile(name), QLatin1String(key), "<missing>"); }
    void CopyShippedImage(const char *file, const QString &to)
    {
        // QFile::copy refuses to overwrite, so an older file at the target has to go first.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(ShippedThemes() + QStringLiteral("/Images/") + QLatin1String(file), to));
    }
    std::unique_ptr<TfrmFlyoverPopups> Open()
    {
        auto d = std::make_unique<TfrmFlyoverPopups>(host);
        // The list and the current theme are loaded here, without running the dialog modally.
        d->FormShow();
        return d;
    }
    QStringList Listed(const TfrmFlyoverPopups &d)
    {
        QStringList names;
        for (int i = 0; i < d.vt->count(); ++i)
            names << d.vt->item(i)->text();
        return names;
    }
    QTemporaryDir m_tmp;
    QString themes;
};

} // namespace

// ---- Popups page ----

TEST_F(OptionsTest, PopupStyleFromTheStoreAndTheButtons)
{
    struct Case {
        const char *stored, *pressed, *kept;
        int help;
    };
    // An empty property and "html" in small letters both end up as "Html". The property is
    // compared right after the dialog is built, so the corrected text is written without OK.
    for (const Case c : {Case{"", "btnPopupsHtml", "Html", 10191}, Case{"Text", "btnPopupsText", "Text", 10190},
                         Case{"WinHelp", "btnPopupsWinHelp", "WinHelp", 10192}, Case{"Flyover", "btnPopupsFlyover", "Flyover", 10360},
                         Case{"html", "btnPopupsHtml", "Html", 10191}}) {
        host.SetProjectProperty(53, QLatin1String(c.stored));
        helpContexts.clear();
        auto d = MakeHhp();
        ASSERT_TRUE(d->popups);
        EXPECT_EQ(host.GetProjectProperty(53), QLatin1String(c.kept)) << c.stored;
        // The button is looked up by its object name, which ties each stored style to its button.
        auto *pressed = d->findChild<QToolButton *>(QLatin1String(c.pressed));
        EXPECT_TRUE(pressed->isChecked()) << c.stored;
        // The pressed button is drawn raised and the others flat; the next test sees the Html
        // button go flat once Flyover is chosen.
        EXPECT_FALSE(pressed->autoRaise()) << c.stored;
        d->pcMain->setCurrentWidget(d->tsPopups);
        d->btnHelpClick();
        // With the Popups page in front, help opens the topic of the chosen style and not one
        // topic for the whole page.
        EXPECT_EQ(helpContexts, QList<int>{c.help}) << c.stored;
    }
}

TEST_F(OptionsTest, AChosenStyleIsStoredAtOnceAndCancelKeepsIt)
{
    host.SetProjectProperty(53, "Html");
    {
        auto d = MakeHhp();
        d->popups->btnPopupsFlyover->click();
        // The click itself stores the style, before any OK, which is why rejecting the dialog
        // below does not bring back "Html".
        EXPECT_EQ(host.GetProjectProperty(53), "Flyover");
        EXPECT_EQ(d->popups->pcPopups->currentWidget(), d->popups->tsFlyoverPopups);
        EXPECT_TRUE(d->popups->btnPopupsHtml->autoRaise());
        d->reject();
    }
    EXPECT_EQ(host.GetProjectProperty(53), "Flyover");
    // Not a system on which these kinds fail: the buttons stay usable.
    auto d = MakeHhp();
    EXPECT_TRUE(d->popups->btnPopupsHtml->isEnabled());
    EXPECT_TRUE(d->popups->imgNotUnderVista->isHidden());
}

TEST_F(ThemesTest, ExamplePicturesComeFromTheTemplatesOnlyWhereTheyExist)
{
    QTemporaryDir templates;
    QDir().mkpath(templates.path() + "/Images");
    host.ini.DirTemplates = templates.path();
    // Any picture whose size differs from the form's 240 x 150 will do; this one is 21 x 40, so
    // the size tells which of the two is shown.
    CopyShippedImage("LongArrowDownPaleBlue.gif", templates.path() + "/Images/deWinHelpPopupsDW.gif");
    // The theme named in property 204 has to exist, because the page draws its preview when it
    // opens and a missing theme would bring up a message.
    WriteTheme(kDefaultThemeName);
    host.SetProjectProperty(204, kDefaultThemeName);
    host.ini.Language = "German";
    auto d = MakeHhp();
    // No deHtmlPopupsDW.gif: the form's own picture stays.
    EXPECT_EQ(d->popups->imgHtml->pixmap().size(), QSize(240, 150));
    // German looks for names that begin with "de", and the copied WinHelp picture is found.
    EXPECT_EQ(d->popups->imgWinHelp->pixmap().size(), QSize(21, 40));
    // No picture in the folder belongs to Spanish. The page must then show the form's own picture
    // and not borrow the German one.
    host.ini.Language = "Spanish";
    auto e = MakeHhp();
    EXPECT_EQ(e->popups->imgWinHelp->pixmap().size(), QSize(240, 150));
    host.ini.Language = "English";
}

TEST_F(ThemesTest, FlyoverPreviewFollowsTheTheme)
{
    CopyShippedImage("LongArrowUpPaleBlue.gif", themes + "/Images/Up.gif");
    // The backslash in the picture's path is the form found in theme files and has to work here
    // too.
    WriteTheme("Shown", "ArrowUpImage=Images\\Up.gif\nHeightOfArrowToReveal=11\nBackgroundColor=#ff0000\nBorderColor=#0000FF\n");
    WriteTheme("Hidden", "ShowArrowImage=N\nShowShadow=N\n");
    // The spaces around the name are ignored when the theme is looked up.
    host.SetProjectProperty(204, " Shown ");
    auto d = MakeHhp();
    auto &p = *d->popups;
    EXPECT_FALSE(p.imgArrowPreview->isHidden());
    // The x value is compared with itself, so the test covers the top at 102, the picture's width
    // of 21 and the height of 11 from HeightOfArrowToReveal.
    EXPECT_EQ(p.imgArrowPreview->geometry(), QRect(p.imgArrowPreview->x(), 102, 21, 11));
    // The panel starts at 112, one pixel above the end of the arrow (102 + 11 = 113), so that the
    // arrow runs into the panel's border.
    EXPECT_EQ(p.pnlPreview->y(), 102 + 11 - 1);
    // The strip that hides the border below the arrow is the arrow's width less one pixel on each
    // side: 21 - 2 = 19.
    EXPECT_EQ(p.pnlHideBaseOfArrow->width(), 19);
    EXPECT_EQ(p.pnlPreview->Color, QColor(255, 0, 0));
    EXPECT_EQ(p.pnlPreview->BorderColor, QColor(0, 0, 255));
    EXPECT_FALSE(p.pnlShadow->isHidden());
    EXPECT_EQ(p.pnlShadow->y(), p.pnlPreview->y() + 4);

    host.SetProjectProperty(204, "Hidden");
    p.UpdateFlyoverPreview();
    EXPECT_TRUE(p.imgArrowPreview->isHidden());
    // Without an arrow the panel moves up to where the arrow began, and the hiding strip shrinks
    // to nothing.
    EXPECT_EQ(p.pnlPreview->y(), 102);
    EXPECT_EQ(p.pnlHideBaseOfArrow->width(), 0);
    EXPECT_TRUE(p.pnlShadow->isHidden());
    // Unset colours read as white.
    EXPECT_EQ(p.pnlPreview->Color, QColor(255, 255, 255));
}

TEST_F(ThemesTest, AMissingOrEscapingThemeIsToldByNameAndNothingIsRead)
{
    WriteTheme("Shown", "ShowArrowImage=N\n");
    host.SetProjectProperty(204, "Shown");
    auto d = MakeHhp();
    // 102 is the panel's place without an arrow and serves as the mark for "nothing was read"
    // below.
    ASSERT_EQ(d->popups->pnlPreview->y(), 102);
    // A theme file outside the themes folder that the name would reach.
    QFile outside(m_tmp.path() + "/x.HelpTheme");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    // If "../x" were followed, the revealed height of 40 would move the panel to 102 + 40 - 1 =
    // 141.
    outside.write("[Flyover Popups]\nShowArrowImage=Y\nHeightOfArrowToReveal=40\n");
    outside.close();
    for (const char *name : {"Gone", "../x"}) {
        host.SetProjectProperty(204, QLatin1String(name));
        // The box must be queued before the preview is redrawn, and its text ends with the name as
        // stored, so both a missing and an escaping theme are reported by name.
        ScriptedAnswerer::Global().ExpectBox(QStringLiteral("This Theme no longer exists. The file was not found. ") + QLatin1String(name),
                                             IDOK);
        LogCapture log;
        d->popups->UpdateFlyoverPreview();
        EXPECT_EQ(d->popups->pnlPreview->y(), 102) << name;
    }
    // An empty name falls back to the shipped name, also in the store.
    host.SetProjectProperty(204, "  ");
    // The shipped name is put in, but this test's folder holds no such file, so the message now
    // names the shipped theme.
    ScriptedAnswerer::Global().ExpectBox("Long Arrow Pale Blue", IDOK);
    d->popups->UpdateFlyoverPreview();
    EXPECT_EQ(host.GetProjectProperty(204), "Long Arrow Pale Blue");
}

TEST_F(OptionsTest, TheShippedThemeIsInstalledWithItsArrows)
{
    const QString file = ShippedThemes() + "/Long Arrow Pale Blue.HelpTheme";
    ASSERT_TRUE(QFileInfo::exists(file));
    for (const char *key : {"ArrowUpImage", "ArrowDownImage"}) {
        // ThemeImagePath gives no value for a path it refuses, so the result is tested before the
        // picture is loaded from it.
        const auto image = ThemeImagePath(ShippedThemes(), ReadThemeString(file, QLatin1String(key), {}));
        ASSERT_TRUE(image) << key;
        EXPECT_FALSE(QPixmap(*image).isNull()) << key;
    }
    EXPECT_EQ(ReadThemeString(file, "BackgroundColor", {}), "#D5E5FA");
    // The default new-theme arrows are shipped too.
    int n = 0;
    const ThemeKey *keys = NewThemeKeys(&n);
    // Entries 1 and 2 are the up and down arrow pictures, in the order in which the keys are
    // written to a new theme.
    EXPECT_FALSE(QPixmap(*ThemeImagePath(ShippedThemes(), QLatin1String(keys[1].newValue))).isNull());
    EXPECT_FALSE(QPixmap(*ThemeImagePath(ShippedThemes(), QLatin1String(keys[2].newValue))).isNull());
}

// ---- Theme files ----

TEST(ThemeFiles, NamesColoursAndNumbers)
{
    // A theme name has to be a plain file name: separators of either kind, ".." and an empty name
    // are refused, while spaces are fine.
    EXPECT_FALSE(ThemeFilePath("/t", "../x"));
    EXPECT_FALSE(ThemeFilePath("/t", "a/b"));
    EXPECT_FALSE(ThemeFilePath("/t", "a\\b"));
    EXPECT_FALSE(ThemeFilePath("/t", ".."));
    EXPECT_FALSE(ThemeFilePath("/t", ""));
    EXPECT_EQ(*ThemeFilePath("/t", "Long Arrow"), "/t/Long Arrow.HelpTheme");
    // A theme's backslashes become slashes before the path is built, and the check for leaving the
    // folder covers both spellings, as the next cases show.
    EXPECT_EQ(*ThemeImagePath("/t", "Images\\a.gif"), "/t/Images/a.gif");
    EXPECT_FALSE(ThemeImagePath("/t", "..\\..\\etc\\passwd"));
    EXPECT_FALSE(ThemeImagePath("/t", "/etc/passwd"));
    struct Case {
        const char *text;
        TColor color;
    };
    // A TColor has blue in the high byte and red in the low one, so "#d5e5fa" becomes 0xFAE5D5.
    // The leading "#" may be missing. Anything else that is not six hex digits gives 0; "#-10000"
    // has the right length but a minus sign among its digits.
    for (const Case c : {Case{"#FF0000", 0x0000FF}, Case{"#d5e5fa", 0xFAE5D5}, Case{"00ff00", 0x00FF00}, Case{"abc", 0},
                         Case{"#zz0000", 0}, Case{"", 0}, Case{"#-10000", 0}})
        EXPECT_EQ(ThemeColor(QLatin1String(c.text)), c.color) << c.text;
    EXPECT_EQ(ThemeColorText(0x0000FF), "#FF0000");
    EXPECT_EQ(ThemeColorText(0xFAE5D5), "#D5E5FA");
}

TEST_F(ThemesTest, ListingShowsThemeFilesOnlyAndSelectsTheProjectTheme)
{
    WriteTheme("Long Arrow Pale Blue");
    WriteTheme("x.HELPTHEME-not", {});
    // WriteTheme appends the usual extension, so the file is renamed to get one in capitals. It
    // must be listed as "x" all the same.
    QFile::rename(ThemeFile("x.HELPTHEME-not"), themes + "/x.HELPTHEME");
    // Opening for writing is enough to create the empty file. Neither this one nor the hidden
    // theme may appear in the list.
    QFile(themes + "/notes.txt").open(QIODevice::WriteOnly);
    QFile(themes + "/.hidden.HelpTheme").open(QIODevice::WriteOnly);
    host.SetProjectProperty(204, "Missing");
    {
        auto d = Open();
        QStringList names = Listed(*d);
        // The names are sorted before comparing, as the test does not rely on the order of the
        // list.
        names.sort();
        EXPECT_EQ(names, (QStringList{"Long Arrow Pale Blue", "x"}));
        // A stored name that is not in the list selects nothing. OK then ends as a cancel and
        // keeps the stored name, so a theme that is away for a while is not replaced by another.
        EXPECT_EQ(d->vt->currentItem(), nullptr);
        EXPECT_TRUE(d->CurrentThemeFile().isEmpty());
        d->btnOKClick();
        EXPECT_EQ(d->result(), mrCancel);
        EXPECT_EQ(host.GetProjectProperty(204), "Missing");
    }
    host.SetProjectProperty(204, "");
    auto d = Open();
    ASSERT_TRUE(d->vt->currentItem());
    // With no name stored the first row is selected, and OK stores its name, whichever theme that
    // is.
    EXPECT_EQ(d->vt->currentRow(), 0);
    const QString first = d->FocusedThemeName();
    d->btnOKClick();
    EXPECT_EQ(d->result(), mrOk);
    EXPECT_EQ(host.GetProjectProperty(204), first);
}

TEST_F(ThemesTest, LoadingPutsTheValuesIntoTheControlsAndReadsBadValuesAsDefaults)
{
    CopyShippedImage("LongArrowDownPaleBlue.gif", themes + "/Images/Down.gif");
    // A value counts only as a whole: "12x" gives the default padding of 5 and not 12, and "y" in
    // small letters does not switch the arrow on.
    WriteTheme("Bad", "ShowArrowImage=y\nArrowDownImage=Images\\Down.gif\nHeightOfArrowToReveal=abc\nDistanceFromLink=3\n"
                      "Padding=12x\nBorderStyle=Solid\nBorderWidth=4\nBackgroundColor=not a colour\nShowShadow=N\n");
    host.SetProjectProperty(204, "Bad");
    auto d = Open();
    EXPECT_FALSE(d->grpShowArrow->isChecked());
    EXPECT_EQ(d->fldDownImage->text(), "Down.gif");
    EXPECT_FALSE(d->imgDown->pixmap().isNull());
    EXPECT_EQ(d->fldArrowHeight->value(), 11);
    EXPECT_EQ(d->fldDistanceFromLink->value(), 3);
    EXPECT_EQ(d->fldPadding->value(), 5);
    EXPECT_EQ(d->fldBorderWidth->value(), 4);
    EXPECT_EQ(d->fldBorderStyle->currentIndex(), 0); // "Solid" is not in the list: the shown style stays
    // A text that is no colour reads as 0, which is black.
    EXPECT_EQ(d->cobBackground->Selected(), 0u);
    EXPECT_FALSE(d->xbxShadow->isChecked());
    // The flag marks the time in which controls are filled from the file. It has to be off again
    // afterwards, or later edits would not be taken for the user's.
    EXPECT_FALSE(d->LoadingTheme());
    // Loading wrote nothing back.
    EXPECT_EQ(Key("Bad", "HeightOfArrowToReveal"), "abc");
    EXPECT_EQ(Key("Bad", "Padding"), "12x");
    // Choosing a style writes the list's text.
    d->fldBorderStyle->setCurrentIndex(3);
    // The handler is called directly after the index is set, in place of a choice made by the
    // user.
    d->fldBorderStyleSelect();
    EXPECT_EQ(Key("Bad", "BorderStyle"), "solid");
}

TEST_F(ThemesTest, EditsAreStoredAtOnceAndMovePreview)
{
    CopyShippedImage("ShortArrowDownPaleBlue.gif", themes + "/Images/Down.gif");
    WriteTheme("T", "ArrowDownImage=Images/Down.gif\nShowArrowImage=N\n");
    host.SetProjectProperty(204, "T");
    auto d = Open();
    // 321 is the panel's place while the arrow is hidden; changing the height stores the number
    // but must not move the panel until the arrow is switched on.
    EXPECT_EQ(d->pnlPreview->y(), 321);
    d->fldArrowHeight->setValue(30);
    EXPECT_EQ(d->pnlPreview->y(), 321);
    EXPECT_EQ(Key("T", "HeightOfArrowToReveal"), "30");
    d->grpShowArrow->click();
    EXPECT_EQ(Key("T", "ShowArrowImage"), "Y");
    d->fldArrowHeight->setValue(11);
    EXPECT_EQ(d->imgArrowPreview->y(), 387);
    EXPECT_EQ(d->imgArrowPreview->height(), 11);
    // With the arrow shown the panel moves up from 321 to 313, and the arrow's picture sits below
    // it at 387 with the 11 pixels to be revealed.
    EXPECT_EQ(d->pnlPreview->y(), 313);
    EXPECT_EQ(d->pnlHideBaseOfArrow->width(), 19);
    d->cobBackground->SetSelected(QColorToTColor(QColor(255, 0, 0)));
    // The test sets the colour first and then calls the change handler, which takes the colour
    // from the box, writes it and redraws the preview.
    d->cobBackgroundChange();
    EXPECT_EQ(Key("T", "BackgroundColor"), "#FF0000");
    EXPECT_EQ(d->pnlPreview->Color, QColor(255, 0, 0));
    d->fldBorberColor->SetSelected(QColorToTColor(QColor(0, 0x80, 0xff)));
    d->fldBorberColorChange();
    // Edited colours are written with capital letters and two digits for each part, so 0 becomes
    // "00".
    EXPECT_EQ(Key("T", "BorderColor"), "#0080FF");
    d->fldPadding->setValue(7);
    d->fldDistanceFromLink->setValue(2);
    d->fldBorderWidth->setValue(3);
    d->xbxShadow->click();
    EXPECT_EQ(Key("T", "Padding"), "7");
    EXPECT_EQ(Key("T", "DistanceFromLink"), "2");
    EXPECT_EQ(Key("T", "BorderWidth"), "3");
    EXPECT_EQ(Key("T", "ShowShadow"), "N");
    // The edits are already in the file, so closing without OK does not undo them.
    d->reject();
    EXPECT_EQ(Key("T", "Padding"), "7");
}

TEST_F(ThemesTest, EditsBeforeAnyThemeLoadedWriteNoFile)
{
    auto d = Open();
    ASSERT_EQ(d->vt->count(), 0);
    // The folder is empty and there is no current theme file. Each of these handlers would
    // otherwise have to write to a file without a name.
    d->fldPadding->setValue(9);
    d->fldArrowHeight->setValue(20);
    d->grpShowArrow->click();
    d->xbxShadow->click();
    d->cobBackgroundChange();
    d->fldBorderStyleSelect();
    EXPECT_EQ(QDir(themes).entryList(QDir::Files), QStringList());
    d->btnOKClick();
    // With nothing selected there is no name to store, so OK ends as a cancel.
    EXPECT_EQ(d->result(), mrCancel);
}

TEST_F(ThemesTest, AddingWritesTheThirteenKeysInOrderAndSelectsTheNewTheme)
{
    // The name is typed and the prompt then cancelled: the answer counts and not the text left in
    // the box.
    ScriptedAnswerer::Global().ExpectDialog("frmGetResponse", [](QDialog &d) {
        d.findChild<QLineEdit *>("editText")->setText("Typed");
        return int(mrCancel);
    });
    auto d = Open();
    d->btnAddClick();
    EXPECT_EQ(QDir(themes).entryList(QDir::Files), QStringList());

    // The spaces around the typed name are dropped, both for the file and for property 204.
    AnswerPrompt("  Fresh Blue ");
    d->btnAddClick();
    QFile f(ThemeFile("Fresh Blue"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList keys;
    for (const QString &l : lines)
        keys << l.section('=', 0, 0).trimmed();
    EXPECT_EQ(keys, (QStringList{"[Flyover Popups]", "ShowArrowImage", "ArrowUpImage", "ArrowDownImage", "HeightOfArrowToReveal",
                                 "BackgroundColor", "DistanceFromLink", "Padding", "BorderStyle", "BorderWidth", "BorderColor",
                                 "ShowShadow", "IE_ADJUSTMENT", "OPERA_ADJUSTMENT"}));
    // Adding stores the new theme as the project's own at once, without waiting for OK.
    EXPECT_EQ(host.GetProjectProperty(204), "Fresh Blue");
    EXPECT_EQ(d->FocusedThemeName(), "Fresh Blue");
    EXPECT_EQ(d->CurrentThemeFile(), ThemeFile("Fresh Blue"));
    // Other programs read it as an INI file.
    QSettings ini(ThemeFile("Fresh Blue"), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Flyover Popups/BackgroundColor").toString(), "#d5e5fa");

    // The same name again resets an edited key.
    d->fldPadding->setValue(40);
    ASSERT_EQ(Key("Fresh Blue", "Padding"), "40");
    AnswerPrompt("Fresh Blue");
    d->btnAddClick();
    // The existing file is written afresh with the default values, so the edited padding of 40 is
    // lost and 5 is back.
    EXPECT_EQ(Key("Fresh Blue", "Padding"), "5");

    // A name that is no plain file name creates nothing anywhere.
    AnswerPrompt("../Escaped");
    // The name is refused with a message before any file is made, and the project's theme stays
    // what it was.
    ScriptedAnswerer::Global().ExpectBox("cannot be a file name", IDOK);
    d->btnAddClick();
    EXPECT_FALSE(QFileInfo::exists(m_tmp.path() + "/Escaped.HelpTheme"));
    EXPECT_EQ(host.GetProjectProperty(204), "Fresh Blue");
}

TEST_F(ThemesTest, DeletingSelectsANeighbour)
{
    WriteTheme("A");
    WriteTheme("B");
    host.SetProjectProperty(204, "");
    auto d = Open();
    ASSERT_EQ(d->vt->count(), 2);
    // The last row is deleted first, so the selection can only move to the row above. Names are
    // read from the list because the test does not assume which theme comes first.
    d->vt->setCurrentRow(1);
    const QString last = d->FocusedThemeName(), before = d->vt->item(0)->text();
    d->btnDeleteClick();
    EXPECT_FALSE(QFileInfo::exists(ThemeFile(last)));
    EXPECT_EQ(host.GetProjectProperty(204), before);
    EXPECT_EQ(d->FocusedThemeName(), before);
    d->btnDeleteClick();
    EXPECT_EQ(d->vt->count(), 0);
    // Once the last theme is gone the property is emptied, so it does not go on naming a deleted
    // file.
    EXPECT_EQ(host.GetProjectProperty(204), "");
}

// A theme file whose extension has another case is loaded, edited, previewed and deleted
// through its own file; two files that list under one name each keep their own.
TEST_F(ThemesTest, ThemeFilesAreUsedByTheirRealNames)
{
    // Takes the whole file name, unlike WriteTheme, which always adds the extension in its usual
    // spelling.
    auto write = [this](const QString &fileName, const QByteArray &body) {
        QFile f(themes + QLatin1Char('/') + fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Flyover Popups]\n" + body);
    };
    write("x.HELPTHEME", "ShowArrowImage=N\nPadding=9\nBackgroundColor=#FF0000\n");
    write("y.HelpTheme", "ShowArrowImage=N\nPadding=3\n");
    // The two names differ in case only. On a file system that ignores case they would be one
    // file, and the checks for two entries below would fail.
    write("y.helptheme", "ShowArrowImage=N\nPadding=4\n");
    const QString upper = themes + "/x.HELPTHEME";
    host.SetProjectProperty(204, "x");

    // The popups page of the HTML Help options previews it without a word.
    {
        auto h = MakeHhp();
        // Red comes from x.HELPTHEME itself, so the page found the file although its extension is
        // not spelled the usual way.
        EXPECT_EQ(h->popups->pnlPreview->Color, QColor(255, 0, 0));
    }

    auto d = Open();
    ASSERT_EQ(d->FocusedThemeName(), "x");
    EXPECT_EQ(d->CurrentThemeFile(), upper);
    EXPECT_EQ(d->fldPadding->value(), 9);
    d->fldPadding->setValue(12);
    // The edit is read back through the real path. Building the path from the shown name would
    // write x.HelpTheme instead and leave the listed file unchanged.
    EXPECT_EQ(ReadThemeString(upper, "Padding", {}), "12");
    EXPECT_FALSE(QFileInfo::exists(themes + "/x.HelpTheme")) << "no second file beside the listed one";

    QStringList paddings;
    for (int i = 0; i < d->vt->count(); ++i)
        if (d->vt->item(i)->text() == "y") {
            d->vt->setCurrentRow(i);
            // The padding and the file name are noted together, which shows that each of the two
            // rows named "y" loaded its own file and not the same one twice.
            paddings << QString::number(d->fldPadding->value()) + " " + QFileInfo(d->CurrentThemeFile()).fileName();
        }
    paddings.sort();
    EXPECT_EQ(paddings, (QStringList{"3 y.HelpTheme", "4 y.helptheme"}));

    for (int i = 0; i < d->vt->count(); ++i)
        if (d->vt->item(i)->text() == "x")
            d->vt->setCurrentRow(i);
    ASSERT_EQ(d->FocusedThemeName(), "x");
    d->btnDeleteClick();
    EXPECT_FALSE(QFileInfo::exists(upper));
    EXPECT_EQ(d->vt->count(), 2);
    // Either of the two remaining rows gives this result, as both are listed as "y".
    EXPECT_EQ(host.GetProjectProperty(204), "y");
}

TEST_F(ThemesTest, ArrowImagesAreCopiedIntoTheThemesImagesOnlyFromElsewhere)
{
    WriteTheme("T");
    host.SetProjectProperty(204, "T");
    const QString inside = themes + "/Images/Mine.gif";
    CopyShippedImage("ShortArrowUpPaleBlue.gif", inside);
    // Time and size are compared after the choice. Copying a file onto itself could empty or
    // delete it, so a picture already in the folder must be left alone.
    const QDateTime before = QFileInfo(inside).lastModified();
    auto d = Open();
    auto choose = [](const QString &file) {
        // The file name is captured by value, since the function runs later, when the dialog opens
        // and this call has already returned.
        ScriptedAnswerer::Global().ExpectDialog("GetOpenFileName", [file](QDialog &dlg) {
            static_cast<QFileDialog &>(dlg).selectFile(file);
            return int(mrOk);
        });
    };
    choose(inside);
    d->fldUpImageButtonClick();
    EXPECT_EQ(d->fldUpImage->text(), "Mine.gif");
    // The key holds the path relative to the themes folder with a slash, while the box shows the
    // bare file name.
    EXPECT_EQ(Key("T", "ArrowUpImage"), "Images/Mine.gif");
    EXPECT_EQ(QFileInfo(inside).lastModified(), before);
    EXPECT_EQ(QFile(inside).size(), QFile(ShippedThemes() + "/Images/ShortArrowUpPaleBlue.gif").size());

    QTemporaryDir elsewhere;
    const QString other = elsewhere.path() + "/Mine.gif";
    CopyShippedImage("LongArrowDownPaleBlue.gif", other);
    choose(other);
    d->fldDownImageButtonClick();
    // A picture from elsewhere replaces the one of the same name in Images, so the file inside now
    // has the size of the chosen one.
    EXPECT_EQ(QFile(inside).size(), QFile(other).size());
    EXPECT_EQ(Key("T", "ArrowDownImage"), "Images/Mine.gif");
    // The preview shows the new picture of 21 x 40 straight away.
    EXPECT_EQ(d->imgArrowPreview->pixmap().size(), QSize(21, 40));
}

TEST_F(ThemesTest, OkWithANewFolderStoresItAndCopiesOnYes)
{
    WriteTheme("A");
    host.SetProjectProperty(204, "A");
    int saves = 0;
    // Counts the saves instead of making them. The lambda refers to a local variable, so the seams
    // are cleared at the end of the test.
    FlyoverSeams().SaveAll = [&] { ++saves; };
    QTemporaryDir other;
    for (const int answer : {IDNO, IDYES}) {
        const QString folder = other.path() + (answer == IDNO ? "/Empty" : "/Copied");
        QDir().mkpath(folder);
        if (answer == IDYES)
            QFile(folder + "/A.HelpTheme").open(QIODevice::WriteOnly);
        // OK in the first round changed the folder, so the second round has to start from the
        // original again.
        host.ini.DirThemes = themes;
        auto d = Open();
        ASSERT_EQ(d->FocusedThemeName(), "A");
        ScriptedAnswerer::Global().ExpectDialog("BrowseForFolder", [folder](QDialog &dlg) {
            static_cast<QFileDialog &>(dlg).setDirectory(folder);
            return int(mrOk);
        });
        d->fldThemesButtonClick();
        // The folder dialog may spell the path in another way, so the real paths are compared; the
        // next line then puts in the exact text that the later checks expect.
        ASSERT_EQ(QDir(d->fldThemes->text()).canonicalPath(), QDir(folder).canonicalPath());
        d->fldThemes->setText(folder);
        ScriptedAnswerer::Global().ExpectBox("copy all your theme files", answer, "Please Confirm");
        d->btnOKClick();
        EXPECT_EQ(d->result(), mrOk);
        // The folder is kept in the settings as well as in property 203, whether or not the files
        // are copied.
        EXPECT_EQ(host.ini.DirThemes, folder);
        EXPECT_EQ(host.GetProjectProperty(203), folder);
        EXPECT_EQ(host.GetProjectProperty(204), "A");
        const QStringList files = QDir(folder).entryList(QDir::Files);
        if (answer == IDNO)
            EXPECT_TRUE(files.isEmpty());
        else
            EXPECT_EQ(files.size(), 2) << files.join(", ").toStdString();
    }
    EXPECT_EQ(saves, 2);
    FlyoverSeams() = {};
}

TEST_F(ThemesTest, ThePopupsPageAndTheCompileDialogOpenTheManager)
{
    WriteTheme("A", "ShowArrowImage=N\n");
    host.SetProjectProperty(204, "A");
    auto d = MakeHhp();
    ScriptedAnswerer::Global().ExpectDialog("frmFlyoverPopups", [this](QDialog &dlg) {
        auto &m = static_cast<TfrmFlyoverPopups &>(dlg);
        // The theme has to be loaded before the click, as an edit without a current theme writes
        // nothing.
        m.FormShow();
        m.grpShowArrow->click();
        m.btnHelpClick();
        return int(mrCancel);
    });
    d->popups->btnFlyoverThemesClick();
    EXPECT_EQ(helpContexts.value(0), 10360);
    // The manager was cancelled, yet its edit is in the file, because edits are stored at once.
    EXPECT_EQ(Key("A", "ShowArrowImage"), "Y");
    // The preview was redrawn from the edited theme.
    EXPECT_FALSE(d->popups->imgArrowPreview->isHidden());

    ScriptedAnswerer::Global().ExpectDialog("frmFlyoverPopups", [](QDialog &) { return int(mrCancel); });
    TCompileHost compileHost(*dmod);
    // The compile dialog opens the manager by its class name; the queued answer closes it again.
    EXPECT_TRUE(compileHost.RunMenuCommand("TfrmFlyoverPopups"));
}

// ---- Web colour picker ----

TEST(WebColor, TheGridHoldsTheWebColoursInTheirPlaces)
{
    TfrmWebColor d;
    // 13 rows of 18 swatches. The first 12 rows hold the 216 web colours and the last one the
    // greys.
    ASSERT_EQ(d.Swatches().size(), 234u);
    struct Case {
        int row, column;
        const char *text;
    };
    // In the last row the grey rises by hex 11 per column from column 1 on: column 4 is three
    // steps, "#333333", and column 15 is 14 steps, "#EEEEEE". Columns 0 and 17 repeat black and
    // white.
    for (const Case c : {Case{0, 0, "#330000"}, Case{0, 1, "#333300"}, Case{0, 2, "#336600"}, Case{0, 6, "#66FF00"},
                         Case{0, 11, "#660000"}, Case{0, 12, "#FF0000"}, Case{1, 1, "#333333"}, Case{5, 17, "#FFFFFF"},
                         Case{6, 0, "#0000FF"}, Case{6, 17, "#CCFFFF"}, Case{11, 0, "#000000"}, Case{11, 17, "#CCFF00"},
                         Case{12, 0, "#000000"}, Case{12, 1, "#000000"}, Case{12, 2, "#111111"}, Case{12, 4, "#333333"},
                         Case{12, 15, "#EEEEEE"}, Case{12, 16, "#FFFFFF"}, Case{12, 17, "#FFFFFF"}}) {
        EXPECT_EQ(d.Swatch(c.row, c.column)->ColorText(), QLatin1String(c.text)) << c.row << "," << c.column;
        // The swatches stand 20 pixels apart from a margin of 2, so the last one, in row 12 and
        // column 17, is at 342, 242.
        EXPECT_EQ(d.Swatch(c.row, c.column)->pos(), QPoint(2 + 20 * c.column, 2 + 20 * c.row));
    }
    QSet<QString> cube;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 18; ++c)
            cube << d.Swatch(r, c)->ColorText();
    // Six levels for each of three parts give 6 x 6 x 6 = 216 colours. As many different texts as
    // swatches means that none occurs twice.
    EXPECT_EQ(cube.size(), 216);
    EXPECT_EQ(d.pnlHtmlColor->text(), "#000000");
    EXPECT_EQ(d.SelectedSwatch(), d.shBlack);
    // Black is selected from the start, but its frame is still one pixel wide; the wide frame
    // comes with a selection.
    EXPECT_EQ(d.shBlack->FrameWidth, 1);
}

TEST(WebColor, SelectingMarksTheLastMatchingSwatch)
{
    struct Case {
        const char *given, *shown;
        int row, column; // -1: nothing marked
    };
    // "#333333" stands at row 1, column 1 and again at row 12, column 4, and the later one is
    // marked. Empty and too short texts become black, whose last swatch is at row 12, column 1. A
    // colour outside the grid is kept as the result with no swatch marked.
    for (const Case c : {Case{"#ff0000", "#FF0000", 0, 12}, Case{"#333333", "#333333", 12, 4}, Case{"#ffffff", "#FFFFFF", 12, 17},
                         Case{"", "#000000", 12, 1}, Case{"#12", "#000000", 12, 1}, Case{"#123456", "#123456", -1, -1},
                         Case{"nothing", "NOTHING", -1, -1}}) {
        TfrmWebColor d;
        d.SelectHtmlColor(QLatin1String(c.given));
        EXPECT_EQ(d.Result(), QLatin1String(c.shown)) << c.given;
        int marked = 0;
        // The comparison adds 1 for a swatch with the wide frame, so the sum also reveals an older
        // mark that was not taken back.
        for (TWebSwatch *s : d.Swatches())
            marked += s->FrameWidth == 2;
        if (c.row < 0) {
            EXPECT_EQ(marked, 0) << c.given;
        } else {
            EXPECT_EQ(marked, 1) << c.given;
            EXPECT_EQ(d.SelectedSwatch(), d.Swatch(c.row, c.column)) << c.given;
            EXPECT_EQ(d.SelectedSwatch()->FrameColor, QColor(Qt::black));
        }
    }
}

TEST(WebColor, AnyMouseButtonPicksASwatch)
{
    TfrmWebColor d;
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // Each button gets a swatch of its own, so the second press has to move the selection and
        // cannot pass on the strength of the first.
        TWebSwatch *s = d.Swatch(button == Qt::LeftButton ? 3 : 7, 5);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
        QApplication::sendEvent(s, &press);
        EXPECT_EQ(d.SelectedSwatch(), s);
        EXPECT_EQ(d.Result(), s->ColorText());
    }
    // The swatch picked first is back to the thin white frame once another one is chosen.
    EXPECT_EQ(d.Swatch(3, 5)->FrameWidth, 1);
    EXPECT_EQ(d.Swatch(3, 5)->FrameColor, QColor(Qt::white));
}

TEST(WebColor, PickWebColorShowsThePicker)
{
    // PickWebColor reaches the picker through a hook, which has to be registered before the first
    // call.
    RegisterSettingsHooks();
    ScriptedAnswerer::Global().Reset();
    ScriptedAnswerer::Global().Install();
    ScriptedAnswerer::Global().ExpectDialog("frmWebColor", [](QDialog &) { return int(mrOk); });
    EXPECT_EQ(PickWebColor("#ff0000"), "#FF0000");
    ScriptedAnswerer::Global().ExpectDialog("frmWebColor", [](QDialog &) { return int(mrOk); });
    // A colour that has no swatch still comes back on OK, so opening the picker and confirming
    // does not change it.
    EXPECT_EQ(PickWebColor("#123456"), "#123456");
    ScriptedAnswerer::Global().ExpectDialog("frmWebColor", [](QDialog &) { return int(mrCancel); });
    // Cancel returns the text exactly as it was given, in small letters, while OK returns
    // capitals.
    EXPECT_EQ(PickWebColor("#abcdef"), "#abcdef");
    ScriptedAnswerer::Global().ExpectDialog("frmWebColor", [](QDialog &d) {
        auto &w = static_cast<TfrmWebColor &>(d);
        // Picks the swatch in row 6, column 0, which is blue, by calling the mouse handler
        // directly. The empty text given would otherwise come back as black.
        w.Shape1MouseDown(w.Swatch(6, 0));
        return int(mrOk);
    });
    EXPECT_EQ(PickWebColor(""), "#0000FF");
    ScriptedAnswerer::Global().VerifyAllUsed();
    ScriptedAnswerer::Global().Uninstall();
}
