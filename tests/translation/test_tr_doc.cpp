// The Documentation and Website tabs of translation mode on the German Welcome project: icons,
// load and save orders, the documents and their reduction, fonts and sizes (a stored font that
// is not installed is kept), the copy buttons, the pictures of the document pages, the top
// section's colour, and the tabs under Xvfb.

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "common/KxIni.h"
#include "common/qv_Pictures.h"
#include "common/qv_generic.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Log.h"
#include "translation/qv_MainTrDoc.h"
#include "translation/qv_MainTrDocHF.h"
#include "translation/qv_MainTrDocMember.h"
#include "translation/qv_MainTrDocTitles.h"
#include "translation/qv_MainTrGeneral.h"
#include "translation/qv_MainTrWeb.h"
#include "translation/qv_TrPageKit.h"

#include <QAction>
#include <array>
#include <QComboBox>
#include <QCheckBox>
#include <QFileInfo>
#include <QImageWriter>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// Stores values in the German rows, lets the pages load them, works the pages' controls and then
// reads the database file again, so that a check covers what was really written and not just what
// an editor shows. Documents are built in memory; styles that no text uses serve as a marker,
// since they vanish when a page reduces a document on saving. The fixture's tests share the global
// data module, main window and page objects, and each calls Open before touching them. The font
// combo test needs none of this and works on bare combo boxes.
QByteArray DocRvf(const QString &text, int unusedStyles = 0)
{
    RichViewEdit ed;
    // Each added style gets its own font name, so the extra styles differ from one another; the
    // text loaded below uses none of them.
    for (int i = 0; i < unusedStyles; ++i) {
        const int n = ed.Style().TextStyles.Add(RVTextStyle());
        ed.Style().TextStyles[n].FontName = QStringLiteral("Unused %1").arg(i);
    }
    ed.LoadText(text, 0, 0);
    return ed.SaveRVF();
}

// Trimmed, so that line breaks at the ends of the plain text do not matter in comparisons.
QString DocText(RichViewEdit &ed) { return ed.GetPlainText().trimmed(); }


// Stands in for a real page. Each call is added as "name.method" to a list that all doubles of a
// test share, which makes the order across pages visible; the probe then runs, while the container
// is still in the middle of its work.
class TDocRecordingPage : public TTrPage {
public:
    TDocRecordingPage(QString name, QStringList &calls, std::function<void()> probe = {})
        : m_name(std::move(name)), m_calls(calls), m_probe(std::move(probe))
    {
    }
    QWidget root;
    QWidget *RootPanel() override { return &root; }
    void LoadFields() override
    {
        m_calls << m_name + QStringLiteral(".LoadFields");
        // The probe is optional, and calling an empty std::function would throw.
        if (m_probe)
            m_probe();
    }
    void SaveChanges() override
    {
        m_calls << m_name + QStringLiteral(".SaveChanges");
        if (m_probe)
            m_probe();
    }

private:
    QString m_name;
    // A reference, so the list must outlive the page.
    QStringList &m_calls;
    std::function<void()> m_probe;
};

// Helpers for reaching the pages, writing the language's rows and reading them back. The language
// is fixed to German in the queries, matching the project that Open loads.
class TrDoc : public TranslationTest {
protected:
    // The outer tab is chosen before the inner one, and the pending events are handled before the
    // test goes on, so that work queued by the tab changes does not run in the middle of it.
    TfrmMain &Open()
    {
        TfrmMain &f = GermanWelcome();
        f.pcMain->setCurrentWidget(f.tsTranslations);
        f.pcTranslations->setCurrentWidget(f.tsTrDoc);
        QCoreApplication::processEvents();
        return f;
    }
    // Fields of the language's documentation (or website) row, written through the dataset;
    // the page loads again.
    void SetDoc(const QList<QPair<const char16_t *, QVariant>> &values, bool web = false)
    {
        // The values go through the dataset and not through the page's controls, so the page shows
        // them only after the LoadFields below. A row for the language must exist.
        DataSet &ds = web ? dm->dsTrWeb : dm->dsTrDoc;
        ds.Edit();
        for (const auto &[field, value] : values)
            ds.FieldByName(field).SetValue(value);
        ds.Post();
        if (web)
            frmMainTrWeb->LoadFields();
        else
            frmMainTrDoc->LoadFields();
    }
    // Queries the database file, so a value that is still waiting in an unposted dataset does not
    // show up. The field is pasted into the statement as it stands, which lets TrBlob pass an
    // expression such as hex(...).
    QString TrRow(const char *table, const char *field)
    {
        return Sqlite(dm->dbTr.FileName(), QStringLiteral("select %1 from %2 where TrLanguage = 'German'")
                                               .arg(QLatin1String(field), QLatin1String(table)));
    }
    // The blob travels as hex text, because the query helper returns a string; the bytes 4B 61
    // come back as "4B61" and are decoded here. A NULL and an empty blob both give an empty array.
    QByteArray TrBlob(const char *table, const char *field)
    {
        return QByteArray::fromHex(TrRow(table, QByteArray("hex(") + field + ")").toLatin1());
    }
    // Copies of an icon share their cache key, so comparing it with StatusKey tells whether the
    // tab carries that very icon from the window's status list, without comparing pixels.
    qint64 TabIconKey(QTabWidget *tabs, QWidget *tab) { return tabs->tabIcon(tabs->indexOf(tab)).cacheKey(); }
    qint64 StatusKey(int status) { return frm->imgTr.value(status).cacheKey(); }
    // Gives null when the named control is not a combo box, so the callers must pass the name of a
    // font or size control.
    QComboBox *Combo(TTrTextGrid &grid, const char *name) { return qobject_cast<QComboBox *>(grid.Control(name)); }
};

// A picture file of the given format and size.
void WritePicture(const QString &file, const char *format, QSize size, QColor colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    if (qstrcmp(format, "gif") == 0) {
        WriteGifFile(img, file); // Qt reads GIF but does not write it
        ASSERT_TRUE(QFileInfo::exists(file));
        return;
    }
    QImageWriter w(file, format);
    // A failed assertion leaves this function and not the test that called it; the test is marked
    // as failed but goes on.
    ASSERT_TRUE(w.write(img)) << file.toStdString() << " " << w.errorString().toStdString();
}

// A document of hot images, each named by its file, in its box, with or without the resize mark.
QByteArray ImagesDocument(const QList<std::tuple<QString, QSize, int>> &images)
{
    RichViewEdit ed;
    ed.LoadText(QStringLiteral("Bilder:"), 0, 0);
    // The caret goes behind the opening word, so the pictures follow the text in the order of the
    // list.
    ed.SetCaret(0, ed.GetOffsAfterItem(0));
    for (const auto &[name, box, mark] : images) {
        auto image = std::make_unique<TqvHotImage>();
        image->SetProperty(QStringLiteral("ImageName"), name);
        image->SetProperty(QStringLiteral("Width"), qlonglong(box.width()));
        image->SetProperty(QStringLiteral("Height"), qlonglong(box.height()));
        // The resize mark is kept in HelpContext: 1 asks for the picture to be resampled to its
        // box, 0 leaves it as the file has it.
        image->SetProperty(QStringLiteral("HelpContext"), qlonglong(mark));
        // The editor takes over the image, so the pointer must not be used after this.
        ed.InsertControl(name, std::move(image));
    }
    return ed.SaveRVF();
}

// Collects the hot images in document order, so an index here matches the place in the list given
// to ImagesDocument. Text items have no such control and are skipped. The editor still owns the
// images; callers must not delete them.
std::vector<TqvHotImage *> Images(RichViewEdit &ed)
{
    std::vector<TqvHotImage *> out;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (auto *image = dynamic_cast<TqvHotImage *>(ed.GetItemControl(i)))
            out.push_back(image);
    return out;
}

} // namespace

TEST(TrFontCombos, AStoredFontOrSizeTheComboDoesNotListIsKept)
{
    QComboBox fonts, sizes;
    // Two equal entries and one that differs in case, to show which of them a stored name selects.
    fonts.addItems({QStringLiteral("Sans"), QStringLiteral("sans"), QStringLiteral("Sans"), QStringLiteral("Serif")});
    FillTrSizeCombo(&sizes);
    SelectTrFont(&fonts, QStringLiteral("Sans"));
    EXPECT_EQ(fonts.currentIndex(), 2); // the last of the equal ones
    SelectTrFont(&fonts, QStringLiteral("sans"));
    EXPECT_EQ(fonts.currentIndex(), 1); // letter case counts
    SelectTrFont(&fonts, QStringLiteral("Arial"));
    // A name that is not listed is added, which takes the four entries to five, and is read back
    // unchanged.
    EXPECT_EQ(TrFontOf(&fonts), QStringLiteral("Arial"));
    EXPECT_EQ(fonts.count(), 5);
    SelectTrSize(&sizes, 14);
    EXPECT_EQ(sizes.currentText(), QStringLiteral("14"));
    // 14 is in the list, so selecting it adds nothing.
    EXPECT_EQ(sizes.count(), 16);
    SelectTrSize(&sizes, 13);
    // 13 is read back as itself; the 20 passed here would be the answer for text that is no
    // number.
    EXPECT_EQ(TrSizeOf(&sizes, 20), 13);
    sizes.setEditText(QStringLiteral("abc"));
    // The caller supplies the fallback, so different fields can have different defaults.
    EXPECT_EQ(TrSizeOf(&sizes, 14), 14);
    // The installed families are listed (Liberation and DejaVu on the build machines).
    QComboBox installed;
    FillTrFontCombo(&installed);
    EXPECT_GT(installed.count(), 0);
    // Other tests here store Arial as a font that is missing, which this line confirms for the
    // machine.
    EXPECT_EQ(installed.findText(QStringLiteral("Arial")), -1) << "a Windows font is not installed here";
}

TEST_F(TrDoc, TheIconsFollowTheStatusesOfTheirParts)
{
    TfrmMain &f = Open();
    TfrmMainTrDoc &d = *frmMainTrDoc;
    // The order matters: the arrays below are matched to it by position, and the checks rely on 1
    // being the front cover, 5 the PDF options, and 6 and 7 the header and footer.
    const char16_t *fields[] = {u"MiscStatusIndex",     u"FrontCoverStatusIndex", u"ForewordStatusIndex", u"AppendixStatusIndex",
                                u"BackCoverStatusIndex", u"PDFStatusIndex",        u"HeaderStatusIndex",   u"FooterStatusIndex"};
    // Posting through the dataset bypasses the status buttons, so the icons have to be refreshed
    // by hand afterwards.
    const auto set = [&](std::array<int, 8> v) {
        DataSet &ds = dm->dsTrDoc;
        ds.Edit();
        for (int i = 0; i < 8; ++i)
            ds.FieldByName(fields[i]).SetAsInteger(v[size_t(i)]);
        ds.Post();
        f.UpdateTrStatusIcons();
    };
    // Two parts share one tab: 2 needs both at 2, 0 needs both at 0, and anything else gives 1. So
    // 0 and 2 give 1, which neither part has itself.
    const struct {
        int header, footer, hf;
    } hf[] = {{0, 2, 1}, {2, 0, 1}, {2, 2, 2}, {0, 0, 0}, {1, 1, 1}};
    for (const auto &c : hf) {
        set({0, 0, 0, 0, 0, 0, c.header, c.footer});
        EXPECT_EQ(TabIconKey(d.pcTrDoc, d.tsDocHF), StatusKey(c.hf)) << c.header << "/" << c.footer;
        EXPECT_EQ(f.TrSectionIcon(QStringLiteral("btnTrStatusDocHF")), c.hf);
    }
    // The same rule over eight parts: seven at 2 and one at 1 give 1, and so do seven at 0 and one
    // at 1. The last row mixes 2 and 0 without a single 1 and still gives 1.
    const struct {
        std::array<int, 8> v;
        int whole;
    } sums[] = {{{2, 2, 2, 2, 2, 2, 2, 2}, 2}, {{0, 0, 0, 0, 0, 0, 0, 0}, 0}, {{2, 2, 2, 2, 2, 2, 2, 1}, 1},
                {{0, 0, 0, 0, 0, 0, 0, 1}, 1}, {{2, 0, 2, 0, 2, 0, 2, 0}, 1}};
    for (const auto &c : sums) {
        set(c.v);
        EXPECT_EQ(TabIconKey(f.pcTranslations, f.tsTrDoc), StatusKey(c.whole));
        EXPECT_EQ(f.TrSectionIcon(QStringLiteral("btnTrStatusDoc")), c.whole);
        // A part with a tab of its own shows its own status, whatever the sum is.
        EXPECT_EQ(TabIconKey(d.pcTrDoc, d.tsDocFrontCover), StatusKey(c.v[1]));
        EXPECT_EQ(f.TrSectionIcon(QStringLiteral("btnTrStatusDocPDF")), c.v[5]);
    }
    // The website has two parts, and its tab joins them by the same rule, while the section icon
    // for the top part keeps the part's own value.
    const struct {
        int misc, top, whole;
    } web[] = {{2, 2, 2}, {0, 0, 0}, {2, 0, 1}, {0, 2, 1}, {1, 1, 1}};
    for (const auto &c : web) {
        DataSet &ds = dm->dsTrWeb;
        ds.Edit();
        ds.FieldByName(u"MiscStatusIndex").SetAsInteger(c.misc);
        ds.FieldByName(u"TopStatusIndex").SetAsInteger(c.top);
        ds.Post();
        f.UpdateTrStatusIcons();
        EXPECT_EQ(TabIconKey(f.pcTranslations, f.tsTrWebsite), StatusKey(c.whole)) << c.misc << "/" << c.top;
        EXPECT_EQ(f.TrSectionIcon(QStringLiteral("btnTrStatusWeb")), c.whole);
        EXPECT_EQ(f.TrSectionIcon(QStringLiteral("btnTrStatusWebTop")), c.top);
        EXPECT_EQ(TabIconKey(frmMainTrWeb->pcTrWeb, frmMainTrWeb->tsTrWebMisc), StatusKey(c.misc));
    }
    // A status button posts at once.
    d.PDFStatus.Button(2)->click();
    // The last row of sums left this field at 0, so the 2 in the database comes from the click,
    // with no save in between.
    EXPECT_EQ(TrRow("TranslatedDocumentation", "PDFStatusIndex"), QStringLiteral("2"));
    EXPECT_EQ(f.TrSectionIcon(QStringLiteral("btnTrStatusDocPDF")), 2);
}

TEST_F(TrDoc, TheContainerLoadsAndSavesItsPagesInTheirOrders)
{
    TfrmMain &f = Open();
    TfrmMainTrDoc &d = *frmMainTrDoc;
    SetDoc({{u"PDFTitleTranslated", QStringLiteral("PDF-Titel")}, {u"PDFStatusIndex", 2}, {u"MiscStatusIndex", 1}});
    QStringList calls;
    QStringList seen; // what the PDF edits and groups showed when each page ran
    // One entry per page call: the PDF title, the pressed buttons of the two groups, and whether
    // the dataset is being edited. An untouched form during loading reads "|00|browse".
    const auto probe = [&] {
        seen << d.fldTrPDFTitle->text() + QLatin1Char('|') + QString::number(d.MiscStatus.Pressed()) +
                    QString::number(d.PDFStatus.Pressed()) + QLatin1Char('|') +
                    (Editing(dm->dsTrDoc) ? QStringLiteral("edit") : QStringLiteral("browse"));
    };
    // Held by pointer, because the registry keeps each page's address, which must stay the same
    // while the vector grows.
    std::vector<std::unique_ptr<TDocRecordingPage>> doubles;
    const char *forms[] = {"TfrmMainTrDocHeaderFooter", "TfrmMainTrDocFC", "TfrmMainTrDocFW", "TfrmMainTrDocAppendix",
                           "TfrmMainTrDocBC", "TfrmMainTrDocTitles"};
    for (const char *form : forms) {
        // The first 13 characters, "TfrmMainTrDoc", are common to all six names; "TfrmMainTrDocFC"
        // is recorded as "FC".
        doubles.push_back(std::make_unique<TDocRecordingPage>(QLatin1String(form).mid(13), calls, probe));
        f.TrPages().Register(QLatin1String(form), doubles.back().get());
    }
    // The container's own controls are emptied first; otherwise values left from the earlier load
    // would hide when they are filled.
    d.fldTrPDFTitle->clear();
    d.MiscStatus.Show(0);
    d.PDFStatus.Show(0);
    d.LoadFields();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("HeaderFooter.LoadFields"), QStringLiteral("FC.LoadFields"),
                                  QStringLiteral("FW.LoadFields"), QStringLiteral("Appendix.LoadFields"),
                                  QStringLiteral("BC.LoadFields"), QStringLiteral("Titles.LoadFields")}));
    // The Misc group, the PDF edits and the PDF group come after the pages.
    EXPECT_EQ(seen.last(), QStringLiteral("|00|browse"));
    EXPECT_EQ(d.fldTrPDFTitle->text(), QStringLiteral("PDF-Titel"));
    EXPECT_EQ(d.MiscStatus.Pressed(), 1);
    EXPECT_EQ(d.PDFStatus.Pressed(), 2);

    calls.clear();
    seen.clear();
    int posts = 0;
    // Counts the posts through a reference to a local variable, so the handler has to be taken off
    // again before the test ends.
    dm->dsTrDoc.AfterPost = [&](DataSet &) { ++posts; };
    d.fldTrPDFTitle->setText(QStringLiteral("Neuer Titel"));
    d.SaveChanges();
    // Not the loading order: the header and footer load first but are saved fifth, after the
    // appendix and both covers.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("FC.SaveChanges"), QStringLiteral("FW.SaveChanges"),
                                  QStringLiteral("Appendix.SaveChanges"), QStringLiteral("BC.SaveChanges"),
                                  QStringLiteral("HeaderFooter.SaveChanges"), QStringLiteral("Titles.SaveChanges")}));
    // Every page saves into a dataset that is already in edit mode, so the single post counted
    // below covers the changes of all of them.
    for (const QString &s : seen)
        EXPECT_TRUE(s.endsWith(QLatin1String("|edit"))) << s.toStdString();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(TrRow("TranslatedDocumentation", "PDFTitleTranslated"), QStringLiteral("Neuer Titel"));
    // Nothing changed: posted all the same.
    d.SaveChanges();
    EXPECT_EQ(posts, 2);
    dm->dsTrDoc.AfterPost = nullptr;
    // The doubles are destroyed at the end of the test, and the registry would otherwise keep
    // pointers to them.
    for (const char *form : forms)
        f.TrPages().Unregister(QLatin1String(form));
}

TEST_F(TrDoc, WithoutRowsForTheLanguageSaveAllWritesNothingForThesePages)
{
    TfrmMain &f = Open();
    Execute(dm->dbTr, QStringLiteral("DELETE FROM TranslatedDocumentation"), {});
    Execute(dm->dbTr, QStringLiteral("DELETE FROM TranslatedWebsite"), {});
    // The rows were deleted behind the dataset's back; loading the language again makes it notice,
    // which the assertion below confirms.
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    ASSERT_TRUE(dm->dsTrDoc.IsEmpty());
    // An edit on a page that has no row to take it: saving must skip it, neither adding a row nor
    // logging an exception.
    frmMainTrDoc->fldTrPDFTitle->setText(QStringLiteral("ohne Zeile"));
    frmMainTrGeneralTitles->fldTrHelpTitle->setText(QStringLiteral("Hilfe")); // something for Save All to do
    LogCapture log;
    f.btnSaveProjectClick();
    EXPECT_EQ(Sqlite(dm->dbTr.FileName(), QStringLiteral("select count(*) from TranslatedDocumentation")), QStringLiteral("0"));
    EXPECT_EQ(Sqlite(dm->dbTr.FileName(), QStringLiteral("select count(*) from TranslatedWebsite")), QStringLiteral("0"));
    EXPECT_FALSE(log.Contains(QStringLiteral("SaveChanges exception")));
}

TEST_F(TrDoc, DocumentsAreWrittenWhenModifiedAndTheTopSectionOnEverySave)
{
    Open();
    // The unused styles tell the two cases apart: a document that is left alone keeps them, and
    // one that is written again loses them.
    const QByteArray fc = DocRvf(QStringLiteral("Titelseite"), 1), top = DocRvf(QStringLiteral("Kopfbereich"), 2);
    SetDoc({{u"FrontCoverTranslated", fc}});
    SetDoc({{u"RVTranslated", top}}, true);
    frmMainTrDoc->SaveChanges();
    frmMainTrWeb->SaveChanges();
    // Byte for byte the stored document, unused style included, because nobody edited the front
    // cover.
    EXPECT_EQ(TrBlob("TranslatedDocumentation", "FrontCoverTranslated"), fc) << "unmodified: left as stored";
    const QByteArray stored = TrBlob("TranslatedWebsite", "RVTranslated");
    EXPECT_LT(stored.size(), top.size()) << "rewritten without its unused styles";
    RichViewEdit back;
    back.LoadRVF(stored);
    EXPECT_EQ(DocText(back), QStringLiteral("Kopfbereich"));
    // The two unused styles are gone and the one that the text uses is left, with the text
    // unchanged.
    EXPECT_EQ(back.Style().TextStyles.Count(), 1);

    // Typing at the start marks the document as modified, which is what makes the next save write
    // it.
    RichViewEdit &tr = *frmMainTrDocFC->Translation();
    tr.SetCaret(0, 0);
    tr.InsertText(QStringLiteral("Neue "));
    frmMainTrDoc->SaveChanges();
    back.LoadRVF(TrBlob("TranslatedDocumentation", "FrontCoverTranslated"));
    EXPECT_EQ(DocText(back), QStringLiteral("Neue Titelseite"));
    // Now that it has been written, the front cover has lost its unused style as well.
    EXPECT_EQ(back.Style().TextStyles.Count(), 1);
}

TEST_F(TrDoc, AHugeFrontCoverIsReducedAndWrittenBackAndDamagedDocumentsLeaveEmptyEditors)
{
    Open();
    // Grown to just over the limit with styles nobody uses.
    QByteArray huge = DocRvf(QStringLiteral("Deckblatt"), 1);
    // A first guess at the length of the font name that fills the document up to 100001 bytes. It
    // is rarely exact, since the document it is measured on already has a short extra style of its
    // own.
    int pad = 100001 - huge.size();
    // Each round builds the document again with a name of pad characters and corrects pad by what
    // is missing. A result of 100120 bytes would shorten the name by 119. Six rounds are the
    // limit, and the assertion after the loop catches a size that was not reached.
    for (int step = 0; step < 6 && huge.size() != 100001; ++step) {
        RichViewEdit ed;
        const int n = ed.Style().TextStyles.Add(RVTextStyle());
        ed.Style().TextStyles[n].FontName = QString(pad, QLatin1Char('u'));
        ed.LoadText(QStringLiteral("Deckblatt"), 0, 0);
        huge = ed.SaveRVF();
        pad += 100001 - huge.size();
    }
    ASSERT_EQ(huge.size(), 100001);
    LogCapture log;
    SetDoc({{u"FrontCoverTranslated", huge}});
    EXPECT_TRUE(log.Contains(QStringLiteral("WARNING - Front Cover Translated seems huge - attempting to reduce it.")));
    // Reducing counts as a change, so the page reports unsaved edits and the next save writes the
    // small document although nobody typed anything.
    EXPECT_TRUE(frmMainTrDocFC->Translation()->Modified());
    EXPECT_TRUE(frmMainTrDoc->HasUnsavedEdits());
    frmMainTrDoc->SaveChanges();
    const QByteArray written = TrBlob("TranslatedDocumentation", "FrontCoverTranslated");
    // The long font name made up nearly all of the size, so little remains without it.
    EXPECT_LT(written.size(), 1000);
    EXPECT_FALSE(frmMainTrDocFC->Translation()->Modified());

    log.Clear();
    SetDoc({{u"FrontCoverTranslated", QByteArray("kaputt")}});
    // The damaged original sits beside an intact translation, to show that a failure in one does
    // not keep the other from loading.
    SetDoc({{u"RVOriginal", QByteArray("auch kaputt")}, {u"RVTranslated", DocRvf(QStringLiteral("heil"))}}, true);
    EXPECT_TRUE(log.Contains(QStringLiteral("InsertRVFFromStreamEd F8AN80 exception: ")));
    EXPECT_TRUE(log.Contains(QStringLiteral("* EXCEPT InsertRVFFromStreamEd F8AN80: ")));
    EXPECT_TRUE(log.Contains(QStringLiteral("InsertRVFFromStreamEd F8AN72 exception: ")));
    // A document that cannot be read leaves an empty editor, with the exception in the log and not
    // thrown at the caller.
    EXPECT_TRUE(frmMainTrDocFC->Translation()->IsEmptyDocument());
    EXPECT_TRUE(frmMainTrWeb->rvTrWebOriginal->IsEmptyDocument());
    EXPECT_EQ(DocText(*frmMainTrWeb->rvTrWeb), QStringLiteral("heil"));
}

TEST_F(TrDoc, SizesThatAreNoNumbersSaveTheirDefaultsAndStoredFontsAndSizesAreKept)
{
    TfrmMain &f = Open();
    TTrTextGrid &titles = frmMainTrDocTitles->Grid;
    // The rows of the grid say which controls are sizes, so a size row added later is covered here
    // without a change.
    for (const TTrTextRow &row : titles.Rows())
        if (row.Type == TTrTextRow::Size)
            Combo(titles, row.Control)->setEditText(QStringLiteral("abc"));
    frmMainTrDoc->SaveChanges();
    // The default depends on the kind of text: 20 for the two titles, 14 for the two headings and
    // 10 for the two body texts.
    const struct {
        const char *field;
        int size;
    } docSizes[] = {{"TOCTitleSize", 20}, {"KSize", 20}, {"TOCHSize", 14}, {"KAHSize", 14}, {"TOCTSize", 10}, {"KWSize", 10}};
    for (const auto &c : docSizes)
        EXPECT_EQ(TrRow("TranslatedDocumentation", c.field), QString::number(c.size)) << c.field;
    TTrTextGrid &web = frmMainTrWeb->Grid;
    for (const TTrTextRow &row : web.Rows())
        if (row.Type == TTrTextRow::Size)
            Combo(web, row.Control)->setEditText(QStringLiteral("abc"));
    frmMainTrWeb->SaveChanges();
    // On the website page all five sizes fall back to the same 20.
    for (const char *field : {"TitleSizeTranslated", "HeadingSizeTranslated", "CopyrightSizeTranslated", "ISizeTranslated",
                              "SSizeTranslated"})
        EXPECT_EQ(TrRow("TranslatedWebsite", field), QStringLiteral("20")) << field;

    // A Windows font and an odd size, stored and left alone, survive Save All.
    SetDoc({{u"TOCTitleFont", QStringLiteral("Arial")}, {u"TOCTitleSize", 13}, {u"KWFont", QStringLiteral("Tahoma")}});
    SetDoc({{u"IFontTranslated", QStringLiteral("Arial")}, {u"SSizeTranslated", 13}}, true);
    // The combo shows the stored name although the font is not installed, so saving has the right
    // value to write back.
    EXPECT_EQ(Combo(titles, "cmbTocFont")->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(Combo(titles, "cmbTocSize")->currentText(), QStringLiteral("13"));
    // Adding a missing font or size to a combo while loading must not look like an edit by the
    // user.
    EXPECT_FALSE(frmMainTrDoc->HasUnsavedEdits());
    EXPECT_FALSE(frmMainTrWeb->HasUnsavedEdits());
    frmMainTrGeneralTitles->fldTrHelpTitle->setText(QStringLiteral("Hilfe")); // so that Save All runs
    f.btnSaveProjectClick();
    // Read from the database after the save: neither a listed font nor a default size has taken
    // the place of the stored values.
    EXPECT_EQ(TrRow("TranslatedDocumentation", "TOCTitleFont"), QStringLiteral("Arial"));
    EXPECT_EQ(TrRow("TranslatedDocumentation", "TOCTitleSize"), QStringLiteral("13"));
    EXPECT_EQ(TrRow("TranslatedDocumentation", "KWFont"), QStringLiteral("Tahoma"));
    EXPECT_EQ(TrRow("TranslatedWebsite", "IFontTranslated"), QStringLiteral("Arial"));
    EXPECT_EQ(TrRow("TranslatedWebsite", "SSizeTranslated"), QStringLiteral("13"));
    // The originals come from the project's own documentation row.
    EXPECT_EQ(qobject_cast<QLineEdit *>(titles.Control("cmbTocFontOriginal"))->text(),
              dm->dsDoc.FieldByName(u"TOCTitleFont").AsString());
}

TEST_F(TrDoc, EveryCopyButtonCopiesItsOwnOriginal)
{
    Open();
    TfrmMainTrDocHeaderFooter &hf = *frmMainTrDocHeaderFooter;
    // Six buttons, each with the pair of editors it should join. The pairs are filled with
    // different texts below, so a button wired to another page's original would fail.
    const struct {
        QToolButton *button;
        RichViewEdit *original, *translation;
    } copies[] = {{hf.btnCopyOriginalToTrDocHeader, hf.rvTrHeaderOriginal, hf.rvTrHeader},
                  {hf.btnCopyOriginalToTrDocFooter, hf.rvTrFooterOriginal, hf.rvTrFooter},
                  {frmMainTrDocFC->CopyButton, frmMainTrDocFC->Original(), frmMainTrDocFC->Translation()},
                  {frmMainTrDocFW->CopyButton, frmMainTrDocFW->Original(), frmMainTrDocFW->Translation()},
                  {frmMainTrDocAppendix->CopyButton, frmMainTrDocAppendix->Original(), frmMainTrDocAppendix->Translation()},
                  {frmMainTrDocBC->CopyButton, frmMainTrDocBC->Original(), frmMainTrDocBC->Translation()}};
    int n = 0;
    for (const auto &c : copies) {
        const QString own = QStringLiteral("Original %1").arg(++n);
        // The original is read-only on the page; that is lifted while the test fills it and then
        // put back, so the button finds the editor in its usual state.
        c.original->setReadOnly(false);
        c.original->Clear();
        c.original->LoadText(own, 0, 0);
        c.original->setReadOnly(true);
        c.translation->Clear();
        c.translation->LoadText(QStringLiteral("Übersetzung"), 0, 0);
        // Cleared, so that the modified flag checked at the end can come from the copy alone.
        c.translation->SetModified(false);
        // The answer has to be arranged before the click, because the question is asked inside it.
        // No leaves the translation as it was.
        answers.ExpectBox(QStringLiteral("This will copy the Original text"), IDNO, QStringLiteral("Please Confirm"));
        c.button->click();
        EXPECT_EQ(DocText(*c.translation), QStringLiteral("Übersetzung"));
        // Yes replaces the whole translation; nothing of the old text remains.
        answers.ExpectBox(QStringLiteral("This will copy the Original text"), IDYES, QStringLiteral("Please Confirm"));
        c.button->click();
        EXPECT_EQ(DocText(*c.translation), own) << c.button->objectName().toStdString();
        EXPECT_TRUE(c.translation->Modified());
    }
}

TEST_F(TrDoc, PicturesOfTheDocumentPagesComeFromTheTranslationsImages)
{
    TfrmMain &f = Open();
    // Blanks and an umlaut in the folder name take the path handling through more than plain
    // ASCII.
    const QString folder = Dir() + QStringLiteral("/Bilder der Übersetzung");
    QDir().mkpath(folder);
    f.Settings.DirTrSharedImages = folder;
    WritePicture(folder + QStringLiteral("/logo.png"), "png", {40, 30}, Qt::red);
    WritePicture(folder + QStringLiteral("/foto.jpg"), "jpeg", {64, 48}, Qt::green);
    WritePicture(folder + QStringLiteral("/anim.gif"), "gif", {20, 10}, Qt::blue);
    // Four cases: two files marked for resizing, one unmarked and one that does not exist. Each
    // box differs from its file's size, so box and file cannot be mixed up.
    const QByteArray doc = ImagesDocument({{QStringLiteral("logo.png"), {80, 60}, 1},
                                           {QStringLiteral("foto.jpg"), {32, 24}, 0},
                                           {QStringLiteral("anim.gif"), {50, 50}, 1},
                                           {QStringLiteral("fehlt.png"), {70, 20}, 0}});
    LogCapture log;
    // The same document goes to the translation, the original and the header, which allows the
    // comparison further down of which editors connect their images.
    SetDoc({{u"FrontCoverTranslated", doc}, {u"FrontCoverOriginal", doc}, {u"HeaderTranslated", doc}});
    const std::vector<TqvHotImage *> images = Images(*frmMainTrDocFC->Translation());
    ASSERT_EQ(images.size(), 4u);
    // Resized: resampled to the box, the actual size the file's.
    EXPECT_EQ(images[0]->Picture.size(), QSize(80, 60));
    EXPECT_EQ(images[0]->IntProp(QStringLiteral("ActualWidth")), 40);
    EXPECT_EQ(images[0]->IntProp(QStringLiteral("ActualHeight")), 30);
    EXPECT_TRUE(log.Contains(QStringLiteral("  Loading Image: ") + folder + QStringLiteral("/logo.png")));
    EXPECT_TRUE(log.Contains(QStringLiteral("  Converting")));
    EXPECT_TRUE(log.Contains(QStringLiteral("  Image loaded")));
    EXPECT_EQ(images[2]->Picture.size(), QSize(50, 50));
    EXPECT_EQ(images[2]->IntProp(QStringLiteral("ActualWidth")), 20);
    // Unmarked: the file as it is, stretched into its box.
    EXPECT_EQ(images[1]->Picture.size(), QSize(64, 48));
    EXPECT_EQ(images[1]->IntProp(QStringLiteral("ActualWidth")), 64);
    EXPECT_EQ(images[1]->IntProp(QStringLiteral("ActualHeight")), 48);
    // Missing: the placeholder.
    EXPECT_EQ(images[3]->Picture, MissingImagePlaceholder());
    // These settings hold for the missing picture too, so the placeholder fills its box like the
    // others.
    for (TqvHotImage *image : images) {
        EXPECT_TRUE(image->Property(QStringLiteral("Stretch")).toBool());
        EXPECT_FALSE(image->Property(QStringLiteral("AutoSize")).toBool());
        EXPECT_FALSE(image->Property(QStringLiteral("Proportional")).toBool());
        EXPECT_TRUE(image->OnClick && image->OnEndDock);
        // The cursor is taken from the window's template image and is not part of the stored
        // document.
        EXPECT_EQ(image->Property(QStringLiteral("HotSpotCursor")), f.hsTemplate->Property(QStringLiteral("HotSpotCursor")));
    }
    // The originals and the header do not rebind their pictures.
    for (RichViewEdit *ed : {frmMainTrDocFC->Original(), frmMainTrDocHeaderFooter->rvTrHeader})
        for (TqvHotImage *image : Images(*ed))
            EXPECT_FALSE(image->OnClick) << ed->objectName().toStdString();

    // The end of a resize rebuilds the picture at the new size and keeps the actual size.
    log.Clear();
    // The new box is set first and the handler called after it, since the handler works from the
    // image's current width and height.
    images[1]->SetProperty(QStringLiteral("Width"), qlonglong(100));
    images[1]->SetProperty(QStringLiteral("Height"), qlonglong(75));
    images[1]->OnEndDock(images[1]);
    EXPECT_TRUE(log.Contains(QStringLiteral("  Image resized")));
    // Unmarked at first and shown at the file's size, the picture is resampled from now on; the
    // actual width stays at the file's 64.
    EXPECT_EQ(images[1]->Picture.size(), QSize(100, 75));
    EXPECT_EQ(images[1]->IntProp(QStringLiteral("ActualWidth")), 64);
    // A click makes the image resizable in its editor.
    images[0]->OnClick(images[0]);
    int resizable = 0;
    // Asks about the current item, so the click must also have left this image as the current one.
    EXPECT_TRUE(frmMainTrDocFC->Translation()->GetCurrentItemExtraIntProperty(rvepResizable, resizable));
    EXPECT_EQ(resizable, 1);
}

TEST_F(TrDoc, TheWebsitePageLoadsItsTopSectionOnItsColour)
{
    TfrmMain &f = Open();
    TfrmMainTrWeb &w = *frmMainTrWeb;
    // Starts from the second tab, so that the return to the first by PrepareControls can be seen.
    w.pcTrWeb->setCurrentWidget(w.tsTrWebTop);
    w.PrepareControls();
    EXPECT_EQ(w.pcTrWeb->currentWidget(), w.tsTrWebMisc);
    // The colour is accepted with or without the "#", and a text that is no colour gives black.
    const struct {
        const char *text;
        QColor colour;
    } colours[] = {{"#FFEECC", QColor(0xFF, 0xEE, 0xCC)}, {"FFEECC", QColor(0xFF, 0xEE, 0xCC)}, {"nonsense", QColor(0, 0, 0)}};
    for (const auto &c : colours) {
        LogCapture log;
        SetDoc({{u"BackColor", QLatin1String(c.text)}, {u"RVTranslated", DocRvf(QStringLiteral("oben"))}}, true);
        EXPECT_TRUE(log.Contains(QStringLiteral("Loading rvTrWeb")));
        EXPECT_TRUE(log.Contains(QStringLiteral("Loading rvTrWebOriginal")));
        // Both editors take the colour, so that the original and the translation are seen on the
        // same background.
        for (RichViewEdit *ed : {w.rvTrWeb, w.rvTrWebOriginal})
            EXPECT_EQ(ed->palette().color(QPalette::Base), c.colour) << c.text;
    }
    EXPECT_TRUE(w.rvTrWebOriginal->isReadOnly());
    // Loading a document and setting the colour do not count as edits.
    EXPECT_FALSE(w.rvTrWeb->Modified());

    // A tab click enables the window's find, replace, copy and paste.
    for (auto *tabs : {w.pcTrWeb, frmMainTrDoc->pcTrDoc}) {
        f.pcTranslationsTabClick(); // the window's own tab switched them off
        for (const char *n : {"btnRvFind", "btnReplace", "btnRvCopy", "btnRvPaste"})
            if (auto *b = qobject_cast<QWidget *>(f.Control(QLatin1String(n))))
                b->setEnabled(false);
        // The signal is sent directly, because a click on the tab that is already current would
        // change no page and still has to enable the buttons.
        emit tabs->tabBar()->tabBarClicked(0);
        for (const char *n : {"btnRvFind", "btnReplace", "btnRvCopy", "btnRvPaste"})
            if (auto *b = qobject_cast<QWidget *>(f.Control(QLatin1String(n)))) {
                EXPECT_TRUE(b->isEnabled()) << n;
            }
        for (const char *n : {"mnuEditFind", "mnuEditReplace", "mnuEditCopy", "mnuEditPaste"})
            if (QAction *a = f.Action(QLatin1String(n))) {
                EXPECT_TRUE(a->isEnabled()) << n;
            }
    }
}

// Under Xvfb: every Documentation tab and both Website tabs on German Welcome, with a front
// cover holding a resized picture and a header document (QV_SCREENSHOT names the pictures' stem).
TEST_F(TrDoc, ScreenshotOfTheDocumentationAndWebsiteTabs)
{
    TfrmMain &f = Open();
    f.resize(1500, 950);
    const QString folder = Dir() + QStringLiteral("/Bilder");
    QDir().mkpath(folder);
    f.Settings.DirTrSharedImages = folder;
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 200));
    // White lines every ten pixels make the scaling visible in the picture.
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 60; y += 10)
            logo.setPixelColor(x, y, Qt::white);
    logo.save(folder + QStringLiteral("/logo.png"));
    // The box is three times the file's width but twice its height, so the picture is stretched
    // unevenly from 120 x 60 to 360 x 120.
    SetDoc({{u"FrontCoverTranslated", ImagesDocument({{QStringLiteral("logo.png"), {360, 120}, 1}})},
            {u"FrontCoverOriginal", ImagesDocument({{QStringLiteral("logo.png"), {360, 120}, 1}})},
            {u"HeaderOriginal", DocRvf(QStringLiteral("Welcome to the Quorvane help"))},
            {u"HeaderTranslated", QByteArray()}});
    SetDoc({{u"BackColor", QStringLiteral("#FFEECC")}, {u"RVOriginal", DocRvf(QStringLiteral("Top of every page"))},
            {u"RVTranslated", DocRvf(QStringLiteral("Oben auf jeder Seite"))}},
           true);
    f.activateWindow();
    // Without the variable no picture is saved, but the tabs are still shown and the checks still
    // run.
    const QString stem = qEnvironmentVariable("QV_SCREENSHOT");
    const auto shoot = [&](const QString &part) {
        // Lets the tab change be laid out before the window is grabbed.
        QCoreApplication::processEvents();
        if (!stem.isEmpty())
            f.grab().save(stem + QLatin1Char('-') + part + QStringLiteral(".png"));
    };
    TfrmMainTrDoc &d = *frmMainTrDoc;
    const struct {
        QWidget *tab;
        const char *name;
    } tabs[] = {{d.tsDocMisc, "titles"}, {d.tsDocHF, "header-footer"}, {d.tsDocFrontCover, "front-cover"},
                {d.tsDocForeword, "foreword"}, {d.tsDocAppendix, "appendix"}, {d.tsDocBackCover, "back-cover"},
                {d.tsDocPDF, "pdf"}};
    for (const auto &t : tabs) {
        d.pcTrDoc->setCurrentWidget(t.tab);
        // The header tab is worked before its picture is taken: the status goes to 2 and the
        // original is copied over the empty translation.
        if (t.tab == d.tsDocHF) {
            frmMainTrDocHeaderFooter->HeaderStatus.Button(2)->click();
            answers.ExpectBox(QStringLiteral("This will copy the Original text"), IDYES, QStringLiteral("Please Confirm"));
            frmMainTrDocHeaderFooter->btnCopyOriginalToTrDocHeader->click();
            EXPECT_EQ(DocText(*frmMainTrDocHeaderFooter->rvTrHeader), QStringLiteral("Welcome to the Quorvane help"));
        }
        shoot(QLatin1String(t.name));
    }
    EXPECT_EQ(d.pcTrDoc->tabText(0), QStringLiteral("Titles and Fonts"));
    EXPECT_EQ(d.pcTrDoc->tabText(1), QStringLiteral("Header/Footer"));
    EXPECT_EQ(d.pcTrDoc->tabText(2), QStringLiteral("Front Cover"));
    EXPECT_EQ(d.pcTrDoc->tabText(6), QStringLiteral("PDF Options"));
    // Only the header was set to 2 and the footer was left alone, so the joined icon shows 1.
    EXPECT_EQ(f.TrSectionIcon(QStringLiteral("btnTrStatusDocHF")), 1);
    const std::vector<TqvHotImage *> images = Images(*frmMainTrDocFC->Translation());
    ASSERT_EQ(images.size(), 1u);
    // The marked picture was resampled to its box and not kept at the file's 120 x 60.
    EXPECT_EQ(images[0]->Picture.size(), QSize(360, 120));

    f.pcTranslations->setCurrentWidget(f.tsTrWebsite);
    TfrmMainTrWeb &w = *frmMainTrWeb;
    w.pcTrWeb->setCurrentWidget(w.tsTrWebMisc);
    shoot(QStringLiteral("web-titles"));
    w.pcTrWeb->setCurrentWidget(w.tsTrWebTop);
    shoot(QStringLiteral("web-top"));
    EXPECT_EQ(w.pcTrWeb->tabText(1), QStringLiteral("Top Section"));
    EXPECT_EQ(w.rvTrWeb->palette().color(QPalette::Base), QColor(0xFF, 0xEE, 0xCC));
}
