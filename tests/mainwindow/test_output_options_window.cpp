// The option dialogs of the outputs as the main window's commands show them: what opening
// shows and writes for values that are missing or unusable, what Cancel keeps and what OK
// stores, read back from the project's properties and rows.

#include "MainWindowFixture.h"

#include "data/qv_dm.h"
#include "editor/qv_EditorSwitches.h"
#include "settings/qv_Doc.h"
#include "settings/qv_DocLayout.h"
#include "settings/qv_PDF.h"
#include "settings/qv_PPC.h"
#include "platform/richtext/RichViewEdit.h"
#include "settings/qv_Website.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace qv::test {
namespace {

using OutputOptionsWindowTest = MainWindowTest;

// The tests put missing or unusable values into project properties and the Documentation row,
// queue a dialog answer and call the menu handler that shows the dialog. The queued lambda
// receives the open dialog, checks its fields, clicks a button and returns the dialog's result to
// the handler. Afterwards the properties are read from the window, and the row through a fresh
// query, so a check sees what was stored and not what a field still shows. An answer has to be
// queued before the command that needs it.
QString DocField(const char *field)
{
    DataSet d(&dm->db);
    d.SetCommandText(QStringLiteral("select %1 from Documentation").arg(QLatin1String(field)));
    d.Open();
    return d.FieldByName(QLatin1String(field)).AsString();
}

// The dialog is opened twice on the same values: Cancel must leave all but the bookmark switch as
// it was, then OK must store the substitutes that were shown.
TEST_F(OutputOptionsWindowTest, PdfOptionsShowTheHelpTitleAndCancelKeepsOnlyTheBookmarkSwitches)
{
    TfrmMain &f = CreateShown();
    f.SetProjectProperty(8, QStringLiteral("Help of the shown project"));
    // Neither 'abc' nor 'x' is a number. The dialog shows 100 and 0 in their place, and the empty
    // PDFTitle below gives way to the help title in property 8.
    f.SetProjectProperty(199, QStringLiteral("abc"));
    f.SetProjectProperty(194, QStringLiteral("x"));
    dm->db.Execute(QStringLiteral("UPDATE Documentation SET PDFTitle = ''"));
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmPDF"), [&](QDialog &d) {
            // The cast is unchecked and relies on the class name given to ExpectDialog.
            auto &pdf = static_cast<TfrmPDF &>(d);
            pdf.FormShow();
            EXPECT_EQ(pdf.fldTitle->text(), QStringLiteral("Help of the shown project"));
            EXPECT_EQ(pdf.fldReduceImagesBy->value(), 100);
            EXPECT_EQ(pdf.fldLeft->value(), 0);
            // A new project's PDF opens as a single page with its outline, as the row says.
            EXPECT_TRUE(pdf.cbxSinglePage->isChecked());
            EXPECT_TRUE(pdf.cbxShowOutlines->isChecked());
            pdf.xbxAddBookmarks->setChecked(false);
            pdf.btnCancel->click();
            return pdf.result();
        });
        f.mnuPDFOptionsClick();
    }
    // The unticked bookmark box is stored although the dialog was cancelled, while the title stays
    // empty and 'abc' stays in place.
    EXPECT_EQ(f.GetProjectProperty(12), QStringLiteral("No"));
    EXPECT_EQ(DocField("PDFTitle"), QString());
    EXPECT_EQ(f.GetProjectProperty(199), QStringLiteral("abc"));
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmPDF"), [&](QDialog &d) {
            auto &pdf = static_cast<TfrmPDF &>(d);
            pdf.FormShow();
            EXPECT_FALSE(pdf.xbxAddBookmarks->isChecked());
            pdf.btnOK->click();
            return pdf.result();
        });
        f.mnuPDFOptionsClick();
    }
    // OK turns what was only shown into stored values: the help title, 100 for 'abc' and 0 for
    // 'x'.
    EXPECT_EQ(DocField("PDFTitle"), QStringLiteral("Help of the shown project"));
    EXPECT_EQ(f.GetProjectProperty(199), QStringLiteral("100"));
    EXPECT_EQ(f.GetProjectProperty(194), QStringLiteral("0"));
}

TEST_F(OutputOptionsWindowTest, PocketPcOptionsOfANewProjectStoreTheirDefaults)
{
    TfrmMain &f = CreateShown();
    // Four groups of five properties, 105 to 109 and then 111 to 125; 110 is not among them.
    for (int n : {105, 106, 107, 108, 109, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125})
        f.SetProjectProperty(n, QString());
    // This has to follow the loop, which would blank it again. It covers text that is no number,
    // next to the empty values.
    f.SetProjectProperty(112, QStringLiteral("ten"));
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmPPC"), [&](QDialog &d) {
            auto &ppc = static_cast<TfrmPPC &>(d);
            EXPECT_EQ(ppc.fldTOCSize->text(), QStringLiteral("10"));
            EXPECT_EQ(ppc.fldCTOCColor->text(), QStringLiteral("#000000"));
            ppc.btnOK->click();
            return ppc.result();
        });
        f.mnuPocketPCOptionsClick();
    }
    // One group of five after the other, in the order of the list above. Only the first group has
    // 100 in fourth place, the others 000. The 'ten' of property 112 comes back as 10, the seventh
    // entry.
    const QStringList expected{"Verdana", "10", "#000000", "100", "", "Verdana", "10", "#000000", "000", "",
                               "Verdana", "10", "#000000", "000", "", "Verdana", "10", "#000000", "000", ""};
    QStringList stored;
    for (int n : {105, 106, 107, 108, 109, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125})
        stored << f.GetProjectProperty(n);
    EXPECT_EQ(stored, expected);
}

// Opening alone already writes to the properties here, so the first part cancels and looks at what
// changed; the second part tries two totals with OK.
TEST_F(OutputOptionsWindowTest, WebsiteOptionsRewriteUnusableWeightsOnOpeningAndRefuseATotalOtherThan100)
{
    TfrmMain &f = CreateShown();
    f.SetProjectProperty(167, QString());
    f.SetProjectProperty(168, QStringLiteral("abc"));
    f.SetProjectProperty(169, QStringLiteral("6x"));
    f.SetProjectProperty(35, QStringLiteral("Y"));
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmWebsite"), [&](QDialog &d) {
            auto &web = static_cast<TfrmWebsite &>(d);
            web.FormShow();
            EXPECT_EQ(web.fldPercentageTitle->value(), 15);
            EXPECT_EQ(web.fldPercentageKeywords->value(), 25);
            EXPECT_EQ(web.fldPercentageHelpText->value(), 60);
            // No button is clicked, so whatever differs afterwards was written while the dialog
            // opened.
            return int(mrCancel);
        });
        f.mnuWebsiteOptionsClick();
    }
    // The empty and the 'abc' weight are replaced by the 15 and 25 shown, and 'Y' becomes No. '6x'
    // stays as it is, although the dialog showed 60 for it.
    EXPECT_EQ(f.GetProjectProperty(167), QStringLiteral("15"));
    EXPECT_EQ(f.GetProjectProperty(168), QStringLiteral("25"));
    EXPECT_EQ(f.GetProjectProperty(169), QStringLiteral("6x"));
    EXPECT_EQ(f.GetProjectProperty(35), QStringLiteral("No"));
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmWebsite"), [&](QDialog &d) {
            auto &web = static_cast<TfrmWebsite &>(d);
            web.FormShow();
            // 20 + 25 + 60 is 105, so OK is refused.
            web.fldPercentageTitle->setValue(20);
            web.btnOK->click();
            // The warning, the Ranking page, nothing stored, still open.
            EXPECT_EQ(web.pcMain->currentIndex(), 4);
            EXPECT_EQ(web.result(), 0);
            // Three zeros are accepted without a second warning, and the title then gets the whole
            // 100.
            web.fldPercentageTitle->setValue(0);
            web.fldPercentageKeywords->setValue(0);
            web.fldPercentageHelpText->setValue(0);
            web.btnOK->click();
            return web.result();
        });
        // The box appears while the dialog is open, so it too must be queued before the menu
        // handler runs.
        answers->ExpectBox(QStringLiteral("The Rank Percentages for Title, Keywords and Help Text must total 100%"), IDOK);
        f.mnuWebsiteOptionsClick();
    }
    EXPECT_EQ(f.GetProjectProperty(167), QStringLiteral("100"));
    EXPECT_EQ(f.GetProjectProperty(168), QStringLiteral("0"));
    EXPECT_EQ(f.GetProjectProperty(169), QStringLiteral("0"));
}

// Page size and orientation: empty properties show A4 portrait and OK stores them with the
// process-wide pair; a size beyond the list shows none and stores "0"; any orientation other
// than 0 shows landscape and stores "1".
TEST_F(OutputOptionsWindowTest, PrintedDocumentOptionsStoreThePaperTheyShow)
{
    TfrmMain &f = CreateShown();
    struct Case {
        QString size, orientation;
        int shownIndex;
        bool landscape;
        QString storedSize, storedOrientation;
        int pageSize;
    };
    // The stored size is the list index plus one: index 1 gives 2, and no selection, -1, gives 0.
    const Case cases[] = {{"", "", 1, false, "2", "0", 2}, {"25", "2", -1, true, "0", "1", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size.toStdString() + "/" + c.orientation.toStdString());
        f.SetProjectProperty(192, c.size);
        f.SetProjectProperty(193, c.orientation);
        // Neither case expects 7, so the value checked at the end can only come from this run's
        // OK.
        PDF_PAGE_SIZE = 7;
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmDoc"), [&](QDialog &d) {
            auto &doc = static_cast<TfrmDoc &>(d);
            doc.FormShow();
            EXPECT_EQ(doc.frmDocLayout->fldPageSize->currentIndex(), c.shownIndex);
            EXPECT_EQ(doc.frmDocLayout->xbxLandscape->isChecked(), c.landscape);
            doc.btnOK->click();
            return doc.result();
        });
        f.mnuDocClick();
        EXPECT_EQ(f.GetProjectProperty(192), c.storedSize);
        EXPECT_EQ(f.GetProjectProperty(193), c.storedOrientation);
        EXPECT_EQ(PDF_PAGE_SIZE, c.pageSize);
    }
}

// OK without a change keeps the six documents' dates; a document typed into gets a new one.
TEST_F(OutputOptionsWindowTest, PrintedDocumentEditorsDateOnlyWhatWasChanged)
{
    TfrmMain &f = CreateShown();
    const char *dates = "FrontCoverModified, ForewordModified, HeaderModified, FooterModified, AppendixModified, BackCoverModified";
    // One old date in all six columns makes any rewriting visible.
    dm->db.Execute(QStringLiteral("UPDATE Documentation SET FrontCoverModified = '2001-02-03 04:05:06', ForewordModified = '2001-02-03 04:05:06',"
                                  " HeaderModified = '2001-02-03 04:05:06', FooterModified = '2001-02-03 04:05:06',"
                                  " AppendixModified = '2001-02-03 04:05:06', BackCoverModified = '2001-02-03 04:05:06'"));
    auto stored = [&] {
        DataSet d(&dm->db);
        d.SetCommandText(QStringLiteral("select %1 from Documentation").arg(QLatin1String(dates)));
        d.Open();
        QStringList out;
        for (const char *name : {"FrontCoverModified", "ForewordModified", "HeaderModified", "FooterModified", "AppendixModified", "BackCoverModified"})
            out << d.FieldByName(QLatin1String(name)).AsString();
        return out;
    };
    const QStringList before = stored();
    // The pass without typing comes first, because both passes compare with the dates read once
    // above; a footer dated earlier would spoil it.
    for (bool type : {false, true}) {
        SCOPED_TRACE(type ? "typed into the footer" : "no change");
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmDoc"), [&](QDialog &d) {
            auto &doc = static_cast<TfrmDoc &>(d);
            doc.FormShow();
            if (type) {
                doc.rvFooter()->setFocus();
                doc.rvFooter()->InsertText(QStringLiteral("Footer text"));
            }
            doc.btnOK->click();
            return doc.result();
        });
        f.mnuDocClick();
        const QStringList after = stored();
        // Index 3 is the footer in the order of the name list in stored(). With typing, its date
        // must differ and the other five must be equal; without typing, all six must be equal.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(after[i] == before[i], !(type && i == 3)) << i << " " << after[i].toStdString();
    }
}

} // namespace
} // namespace qv::test
