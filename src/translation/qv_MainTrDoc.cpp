#include "translation/qv_MainTrDoc.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/database/DataSet.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

namespace qv {

TfrmMainTrDoc *frmMainTrDoc = nullptr;

namespace {

bool TrDocEditing(const DataSet &ds) { return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert; }
bool TrDocRowThere(const DataSet *ds) { return ds && ds->Active() && !ds->IsEmpty(); }

// The three PDF texts: translation edit, original edit, their fields.
struct TPdfText {
    QLineEdit *TfrmMainTrDoc::*Translation;
    QLineEdit *TfrmMainTrDoc::*Original;
    const char16_t *TranslationField, *OriginalField;
};
const TPdfText kPdfTexts[] = {
    {&TfrmMainTrDoc::fldTrPDFTitle, &TfrmMainTrDoc::fldTrPDFTitleOriginal, u"PDFTitleTranslated", u"PDFTitleOriginal"},
    {&TfrmMainTrDoc::fldTrPDFSubject, &TfrmMainTrDoc::fldTrPDFSubjectOriginal, u"PDFSubjectTranslated", u"PDFSubjectOriginal"},
    {&TfrmMainTrDoc::fldTrPDFKeywords, &TfrmMainTrDoc::fldTrPDFKeywordsOriginal, u"PDFKeywordsTranslated",
     u"PDFKeywordsOriginal"},
};

// The sub-pages in the container's load order, then its save order (found by form name, as
// they are registered).
std::vector<TTrPage *> Pages(TTrPageHost &host, std::initializer_list<const char *> forms)
{
    std::vector<TTrPage *> pages;
    for (const char *form : forms)
        pages.push_back(host.TrPages().Find(QLatin1String(form)));
    return pages;
}
std::vector<TTrPage *> LoadOrder(TTrPageHost &host)
{
    return Pages(host, {"TfrmMainTrDocHeaderFooter", "TfrmMainTrDocFC", "TfrmMainTrDocFW", "TfrmMainTrDocAppendix",
                        "TfrmMainTrDocBC", "TfrmMainTrDocTitles"});
}
std::vector<TTrPage *> SaveOrder(TTrPageHost &host)
{
    return Pages(host, {"TfrmMainTrDocFC", "TfrmMainTrDocFW", "TfrmMainTrDocAppendix", "TfrmMainTrDocBC",
                        "TfrmMainTrDocHeaderFooter", "TfrmMainTrDocTitles"});
}

} // namespace

TfrmMainTrDoc::TfrmMainTrDoc(TTrPageHost &host)
    : TTrFormPage(host, QStringLiteral("TfrmMainTrDoc"), QStringLiteral("pnlTrDoc")),
      MiscStatus(*this, QStringLiteral("btnTrDocMiscStatus"), [this] { return TrDataSet(Host(), "dsTrDoc"); },
                 QStringLiteral("MiscStatusIndex")),
      PDFStatus(*this, QStringLiteral("btnTrDocPDFStatus"), [this] { return TrDataSet(Host(), "dsTrDoc"); },
                QStringLiteral("PDFStatusIndex"))
{
    frmMainTrDoc = this;
    QWidget *p = Panel();
    auto *l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    pcTrDoc = Make<QTabWidget>(p, "pcTrDoc");
    l->addWidget(pcTrDoc);
    const auto bold = [](QLabel *lab) {
        QFont f = lab->font();
        f.setBold(true);
        lab->setFont(f);
        return lab;
    };
    // A tab whose page is a host panel for a sub-page; the Misc tab carries its status group
    // above the titles page.
    const auto hostTab = [&](const char *name, const char *hostName, TTrStatusGroup *status) {
        auto *page = Make<QWidget>(pcTrDoc, name);
        auto *pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 0, 0, 0);
        if (status) {
            auto *row = new QHBoxLayout;
            labTranslation = bold(Make<QLabel>(page, "labTranslation"));
            row->addWidget(labTranslation);
            row->addWidget(status->Build(page));
            row->addStretch(1);
            labOriginal = bold(Make<QLabel>(page, "labOriginal"));
            row->addWidget(labOriginal);
            row->addStretch(1);
            pl->addLayout(row);
        }
        auto *hostPanel = Make<QWidget>(page, hostName);
        auto *hl = new QVBoxLayout(hostPanel);
        hl->setContentsMargins(0, 0, 0, 0);
        pl->addWidget(hostPanel, 1);
        pcTrDoc->addTab(page, QString());
        return page;
    };
    tsDocMisc = hostTab("tsDocMisc", "pnlTrDocTitlesParent", &MiscStatus);
    tsDocHF = hostTab("tsDocHF", "pnlTrDocHeaderFooterParent", nullptr);
    tsDocFrontCover = hostTab("tsDocFrontCover", "pnlTrDocFCParent", nullptr);
    tsDocForeword = hostTab("tsDocForeword", "pnlTrDocFWParent", nullptr);
    tsDocAppendix = hostTab("tsDocAppendix", "pnlTrDocAppendixParent", nullptr);
    tsDocBackCover = hostTab("tsDocBackCover", "pnlTrDocBCParent", nullptr);

    // PDF Options: the status group, the translations, the originals.
    tsDocPDF = Make<QWidget>(pcTrDoc, "tsDocPDF");
    auto *pdf = new QVBoxLayout(tsDocPDF);
    auto *head = new QHBoxLayout;
    labPTranslation = bold(Make<QLabel>(tsDocPDF, "labPTranslation"));
    head->addWidget(labPTranslation);
    head->addWidget(PDFStatus.Build(tsDocPDF));
    head->addStretch(1);
    labPOriginal = bold(Make<QLabel>(tsDocPDF, "labPOriginal"));
    head->addWidget(labPOriginal);
    head->addStretch(1);
    pdf->addLayout(head);
    auto *sides = new QHBoxLayout;
    pdf->addLayout(sides);
    const auto group = [&](const char *name, bool original) {
        auto *g = Make<QGroupBox>(tsDocPDF, name);
        auto *grid = new QGridLayout(g);
        const char *labels[] = {original ? "labOrigTitle" : "labTitle", original ? "labOrigSubject" : "labSubject",
                                original ? "labOrigKeywords" : "labKeywords"};
        const char *edits[] = {original ? "fldTrPDFTitleOriginal" : "fldTrPDFTitle",
                               original ? "fldTrPDFSubjectOriginal" : "fldTrPDFSubject",
                               original ? "fldTrPDFKeywordsOriginal" : "fldTrPDFKeywords"};
        for (int i = 0; i < 3; ++i) {
            auto *lab = Make<QLabel>(g, labels[i]);
            auto *ed = Make<QLineEdit>(g, edits[i]);
            ed->setReadOnly(original);
            grid->addWidget(lab, i, 0);
            grid->addWidget(ed, i, 1);
            QLabel **labSlot[] = {original ? &labOrigTitle : &labTitle, original ? &labOrigSubject : &labSubject,
                                  original ? &labOrigKeywords : &labKeywords};
            *labSlot[i] = lab;
            this->*(original ? kPdfTexts[i].Original : kPdfTexts[i].Translation) = ed;
        }
        sides->addWidget(g, 1);
        return g;
    };
    grpTranslation = group("grpTranslation", false);
    grpOriginal = group("grpOriginal", true);
    pdf->addStretch(1);
    pcTrDoc->addTab(tsDocPDF, QString());
    connect(pcTrDoc->tabBar(), &QTabBar::tabBarClicked, this, [this](int) { pcTrDocTabClick(); });
    LoadInternationalStrings();
}

TfrmMainTrDoc::~TfrmMainTrDoc()
{
    if (frmMainTrDoc == this)
        frmMainTrDoc = nullptr;
}

void TfrmMainTrDoc::LoadInternationalStrings()
{
    Guard(QStringLiteral("TfrmMainTrDoc.LoadInternationalStrings"), [&] {
        const struct {
            QWidget *tab;
            const char *key;
        } tabs[] = {{tsDocMisc, "IDS_TITLES_AND_FONTS"}, {tsDocHF, "IDS_HEADER_FOOTER"},   {tsDocFrontCover, "IDS_FRONT_COVER"},
                    {tsDocForeword, "IDS_FOREWORD"},     {tsDocAppendix, "IDS_APPENDIX"},   {tsDocBackCover, "IDS_BACK_COVER"},
                    {tsDocPDF, "IDS_PDF_OPTIONS"}};
        for (const auto &t : tabs)
            pcTrDoc->setTabText(pcTrDoc->indexOf(t.tab), LoadStrW(QLatin1String(t.key)));
        for (QLabel *lab : {labTranslation, labPTranslation})
            lab->setText(LoadStrW(QStringLiteral("IDS_TRANSLATION")));
        grpTranslation->setTitle(LoadStrW(QStringLiteral("IDS_TRANSLATION")));
        for (QLabel *lab : {labOriginal, labPOriginal})
            lab->setText(TrOriginalCaption());
        grpOriginal->setTitle(TrOriginalCaption());
        for (QLabel *lab : {labTitle, labOrigTitle})
            lab->setText(TrColonCaption(QStringLiteral("IDS_TITLE")));
        for (QLabel *lab : {labSubject, labOrigSubject})
            lab->setText(TrColonCaption(QStringLiteral("IDS_SUBJECT")));
        for (QLabel *lab : {labKeywords, labOrigKeywords})
            lab->setText(TrColonCaption(QStringLiteral("IDS_KEYWORDS")));
        MiscStatus.LoadInternationalStrings();
        PDFStatus.LoadInternationalStrings();
    });
}

void TfrmMainTrDoc::LoadFields()
{
    Guard(QStringLiteral("TfrmMainTrDoc.LoadFields"), [&] {
        for (TTrPage *page : LoadOrder(Host()))
            if (page)
                page->LoadFields();
        DataSet *doc = TrDataSet(Host(), "dsTrDoc");
        if (!TrDocRowThere(doc))
            return;
        MiscStatus.Show(doc->FieldByName(u"MiscStatusIndex").AsInteger());
        for (const TPdfText &t : kPdfTexts) {
            (this->*t.Translation)->setText(doc->FieldByName(t.TranslationField).AsString());
            (this->*t.Original)->setText(doc->FieldByName(t.OriginalField).AsString());
        }
        PDFStatus.Show(doc->FieldByName(u"PDFStatusIndex").AsInteger());
    });
}

void TfrmMainTrDoc::SaveChanges()
{
    Guard(QStringLiteral("TfrmMainTrDoc.SaveChanges"), [&] {
        DataSet *doc = TrDataSet(Host(), "dsTrDoc");
        if (!TrDocRowThere(doc))
            return;
        if (!TrDocEditing(*doc))
            doc->Edit();
        for (TTrPage *page : SaveOrder(Host()))
            if (page)
                page->SaveChanges();
        if (!TrDocEditing(*doc))
            doc->Edit();
        for (const TPdfText &t : kPdfTexts)
            doc->FieldByName(t.TranslationField).SetAsString((this->*t.Translation)->text());
        // Posted on every Save All, changed or not.
        doc->Post();
    });
}

bool TfrmMainTrDoc::HasUnsavedEdits()
{
    DataSet *doc = TrDataSet(Host(), "dsTrDoc");
    if (!TrDocRowThere(doc))
        return false;
    for (const TPdfText &t : kPdfTexts)
        if ((this->*t.Translation)->text() != doc->FieldByName(t.TranslationField).AsString())
            return true;
    for (TTrPage *page : SaveOrder(Host()))
        if (page && page->HasUnsavedEdits())
            return true;
    return false;
}

void TfrmMainTrDoc::UpdateStatuss()
{
    Guard(QStringLiteral("TfrmMainTrDoc.UpdateStatuss"), [&] {
        DataSet *doc = TrDataSet(Host(), "dsTrDoc");
        if (!TrDocRowThere(doc))
            return;
        const auto value = [&](const char16_t *field) { return doc->FieldByName(field).AsInteger(); };
        const struct {
            QWidget *tab;
            const char16_t *field;
            const char *button;
        } parts[] = {{tsDocMisc, u"MiscStatusIndex", "btnTrStatusDocMisc"},
                     {tsDocFrontCover, u"FrontCoverStatusIndex", "btnTrStatusDocFrontCover"},
                     {tsDocForeword, u"ForewordStatusIndex", "btnTrStatusDocForeword"},
                     {tsDocAppendix, u"AppendixStatusIndex", "btnTrStatusDocAppendix"},
                     {tsDocBackCover, u"BackCoverStatusIndex", "btnTrStatusDocBackCover"},
                     {tsDocPDF, u"PDFStatusIndex", "btnTrStatusDocPDF"}};
        int sum = 0;
        for (const auto &part : parts) {
            const int v = value(part.field);
            sum += v;
            pcTrDoc->setTabIcon(pcTrDoc->indexOf(part.tab), Host().TrStatusImage(v));
            Host().SetTrSectionIcon(QLatin1String(part.button), v);
        }
        const int header = value(u"HeaderStatusIndex"), footer = value(u"FooterStatusIndex");
        sum += header + footer;
        const int hf = TrPairIcon(header, footer);
        pcTrDoc->setTabIcon(pcTrDoc->indexOf(tsDocHF), Host().TrStatusImage(hf));
        Host().SetTrSectionIcon(QStringLiteral("btnTrStatusDocHF"), hf);
        const int whole = TrSumIcon(sum, 8);
        Host().SetTrTabIcon(QStringLiteral("tsTrDoc"), whole);
        Host().SetTrSectionIcon(QStringLiteral("btnTrStatusDoc"), whole);
    });
}

void TfrmMainTrDoc::pcTrDocTabClick()
{
    Guard(QStringLiteral("pcTrDocTabClick"), [&] { Host().EnableEditCommands(); });
}

} // namespace qv
