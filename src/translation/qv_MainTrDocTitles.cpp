/*
 * Edits the contents and index titles of the translated document together with their fonts and
 * sizes. The rows are described once in a table and handed to a grid, which builds, fills,
 * compares and writes the controls, while the page finds the dsTrDoc row and checks that there is
 * one. SaveChanges leaves the dataset in edit state with the values in it, so posting is up to the
 * caller.
 */
#include "translation/qv_MainTrDocTitles.h"

#include "platform/database/DataSet.h"

#include <QBoxLayout>

namespace qv {

TfrmMainTrDocTitles *frmMainTrDocTitles = nullptr;

namespace {

bool TrDocTitlesEditing(const DataSet &ds) { return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert; }

// The translation's fonts and sizes stand beside the project's own (its Documentation row).
std::vector<TTrTextRow> TitleRows()
{
    using R = TTrTextRow;
    // A title has both texts in dsTrDoc under two field names, such as TOCTitleTranslated and
    // TOCTitleOriginal. A font or size has one field name used twice: the translation's value in
    // dsTrDoc, the project's in dsDoc. The section caption stands on the first row of its section
    // and is nullptr on the rows that follow. The last number is 0 except for sizes, which have
    // 20, 14 or 10.
    return {
        {R::Title, "labTOC", "IDS_TABLE_OF_CONTENTS", "labTitle", "IDS_TITLE", "fldTocTitle", "fldTocTitleOriginal",
         u"TOCTitleTranslated", "dsTrDoc", u"TOCTitleOriginal", 0},
        {R::Font, nullptr, nullptr, "labFont", "IDS_FONT", "cmbTocFont", "cmbTocFontOriginal", u"TOCTitleFont", "dsDoc",
         u"TOCTitleFont", 0},
        {R::Size, nullptr, nullptr, "labSize", "IDS_SIZE", "cmbTocSize", "cmbTocSizeOriginal", u"TOCTitleSize", "dsDoc",
         u"TOCTitleSize", 20},
        {R::Font, "labHeadings", "IDS_HEADINGS", "labHFont", "IDS_FONT", "cmbTocFontH", "cmbTocFontHOriginal", u"TOCHFont",
         "dsDoc", u"TOCHFont", 0},
        {R::Size, nullptr, nullptr, "labHSize", "IDS_SIZE", "cmbTocSizeH", "cmbTocSizeHOriginal", u"TOCHSize", "dsDoc",
         u"TOCHSize", 14},
        {R::Font, "labTopics", "IDS_TOPICS", "labTFont", "IDS_FONT", "cmbTocFontT", "cmbTocFontTOriginal", u"TOCTFont",
         "dsDoc", u"TOCTFont", 0},
        {R::Size, nullptr, nullptr, "labTSize", "IDS_SIZE", "cmbTocSizeT", "cmbTocSizeTOriginal", u"TOCTSize", "dsDoc",
         u"TOCTSize", 10},
        {R::Title, "labIndex", "IDS_INDEX", "labITitle", "IDS_TITLE", "fldIndexTitle", "fldIndexTitleOriginal",
         u"KTitleTranslated", "dsTrDoc", u"KTitleOriginal", 0},
        {R::Font, nullptr, nullptr, "labIFont", "IDS_FONT", "cmbKFont", "cmbKFontOriginal", u"KFont", "dsDoc", u"KFont", 0},
        {R::Size, nullptr, nullptr, "labISize", "IDS_SIZE", "cmbKSize", "cmbKSizeOriginal", u"KSize", "dsDoc", u"KSize", 20},
        {R::Font, "labAlphabeticalHeadings", "IDS_ALPHABETICAL_HEADINGS", "labAFont", "IDS_FONT", "cmbKFontA",
         "cmbKFontAOriginal", u"KAHFont", "dsDoc", u"KAHFont", 0},
        {R::Size, nullptr, nullptr, "labASize", "IDS_SIZE", "cmbKSizeA", "cmbKSizeAOriginal", u"KAHSize", "dsDoc",
         u"KAHSize", 14},
        {R::Font, "labKeywords", "IDS_KEYWORDS", "labKFont", "IDS_FONT", "cmbKFontK", "cmbKFontKOriginal", u"KWFont", "dsDoc",
         u"KWFont", 0},
        {R::Size, nullptr, nullptr, "labKSize", "IDS_SIZE", "cmbKSizeK", "cmbKSizeKOriginal", u"KWSize", "dsDoc", u"KWSize",
         10},
    };
}

} // namespace

TfrmMainTrDocTitles::TfrmMainTrDocTitles(TTrPageHost &host)
    : TTrFormPage(host, QStringLiteral("TfrmMainTrDocTitles"), QStringLiteral("pnlTrDocTitles")), Grid(*this, TitleRows())
{
    frmMainTrDocTitles = this;
    auto *l = new QVBoxLayout(Panel());
    l->addWidget(Grid.Build(Panel()), 1);
    // Comes after Build, since the captions are written into the controls made there.
    LoadInternationalStrings();
}

TfrmMainTrDocTitles::~TfrmMainTrDocTitles()
{
    // A page built later has already put itself in the pointer and must keep it.
    if (frmMainTrDocTitles == this)
        frmMainTrDocTitles = nullptr;
}

void TfrmMainTrDocTitles::LoadInternationalStrings()
{
    Guard(QStringLiteral("TfrmMainTrDocTitles.LoadInternationalStrings"), [&] { Grid.LoadInternationalStrings(); });
}

void TfrmMainTrDocTitles::LoadFields()
{
    Guard(QStringLiteral("TfrmMainTrDocTitles.LoadFields"), [&] {
        DataSet *doc = TrDataSet(Host(), "dsTrDoc");
        // Without a row the grid is not touched and goes on showing its last values.
        if (doc && doc->Active() && !doc->IsEmpty())
            Grid.Load(*doc);
    });
}

void TfrmMainTrDocTitles::SaveChanges()
{
    Guard(QStringLiteral("TfrmMainTrDocTitles.SaveChanges"), [&] {
        DataSet *doc = TrDataSet(Host(), "dsTrDoc");
        if (!doc || !doc->Active() || doc->IsEmpty())
            return;
        // Edit is called even when no value has changed; whether there is anything to save is for
        // HasUnsavedEdits to say. A dataset already in edit or insert state is left in it, so
        // values set there earlier stay pending and are posted together with these.
        if (!TrDocTitlesEditing(*doc))
            doc->Edit();
        // Posted by the container.
        Grid.Save(*doc);
    });
}

bool TfrmMainTrDocTitles::HasUnsavedEdits()
{
    DataSet *doc = TrDataSet(Host(), "dsTrDoc");
    // The page keeps no modified flag: the grid is compared with the row at each call. The tests
    // before it run left to right and keep a null, closed or empty dataset from reaching the grid.
    return doc && doc->Active() && !doc->IsEmpty() && Grid.Differs(*doc);
}

} // namespace qv
