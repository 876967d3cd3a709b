#include "translation/qv_MainTrWeb.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RichViewEdit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

namespace qv {

TfrmMainTrWeb *frmMainTrWeb = nullptr;

namespace {

bool TrWebEditing(const DataSet &ds) { return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert; }
bool TrWebRowThere(const DataSet *ds) { return ds && ds->Active() && !ds->IsEmpty(); }

std::vector<TTrTextRow> WebRows()
{
    using R = TTrTextRow;
    return {
        {R::Title, "labTOC", "IDS_TABLE_OF_CONTENTS", "labTitle", "IDS_TITLE", "fldTocTitle", "fldTocTitleOriginal",
         u"TitleTextTranslated", "dsTrWeb", u"TitleTextOriginal", 0},
        {R::Font, nullptr, nullptr, "labFont", "IDS_FONT", "cmbTocFont", "cmbTocFontOriginal", u"TitleFontTranslated",
         "dsTrWeb", u"TitleFontOriginal", 0},
        {R::Size, nullptr, nullptr, "labSize", "IDS_SIZE", "cmbTocSize", "cmbTocSizeOriginal", u"TitleSizeTranslated",
         "dsTrWeb", u"TitleSizeOriginal", 20},
        {R::Font, "labContentsEntry", "IDS_CONTENTS_ENTRY", "labCOFont", "IDS_FONT", "cmbHFont", "cmbHFontOriginal",
         u"HeadingFontTranslated", "dsTrWeb", u"HeadingFontOriginal", 0},
        {R::Size, nullptr, nullptr, "labCOSize", "IDS_SIZE", "cmbHSize", "cmbHSizeOriginal", u"HeadingSizeTranslated",
         "dsTrWeb", u"HeadingSizeOriginal", 20},
        {R::Title, "labCopyright", "IDS_COPYRIGHT", "labCopyrightText", "IDS_TEXT", "fldCopyright", "fldCopyrightOriginal",
         u"CopyrightTextTranslated", "dsTrWeb", u"CopyrightTextOriginal", 0},
        {R::Font, nullptr, nullptr, "labCFont", "IDS_FONT", "cmbCFont", "cmbCFontOriginal", u"CopyrightFontTranslated",
         "dsTrWeb", u"CopyrightFontOriginal", 0},
        {R::Size, nullptr, nullptr, "labCSize", "IDS_SIZE", "cmbCSize", "cmbCSizeOriginal", u"CopyrightSizeTranslated",
         "dsTrWeb", u"CopyrightSizeOriginal", 20},
        {R::Font, "labIndex", "IDS_INDEX", "labIFont", "IDS_FONT", "cmbIFont", "cmbIFontOriginal", u"IFontTranslated",
         "dsTrWeb", u"IFontOriginal", 0},
        {R::Size, nullptr, nullptr, "labISize", "IDS_SIZE", "cmbISize", "cmbISizeOriginal", u"ISizeTranslated", "dsTrWeb",
         u"ISizeOriginal", 20},
        {R::Font, "labSearch", "IDS_SEARCH", "labSFont", "IDS_FONT", "cmbSFont", "cmbSFontOriginal", u"SFontTranslated",
         "dsTrWeb", u"SFontOriginal", 0},
        {R::Size, nullptr, nullptr, "labSSize", "IDS_SIZE", "cmbSSize", "cmbSSizeOriginal", u"SSizeTranslated", "dsTrWeb",
         u"SSizeOriginal", 20},
    };
}

void TrWebToTop(RichViewEdit &editor)
{
    if (QScrollBar *bar = editor.verticalScrollBar())
        bar->setValue(bar->minimum());
}

} // namespace

TfrmMainTrWeb::TfrmMainTrWeb(TTrPageHost &host)
    : TTrFormPage(host, QStringLiteral("TfrmMainTrWeb"), QStringLiteral("pnlTrWeb")),
      MiscStatus(*this, QStringLiteral("btnTrWebMiscStatus"), [this] { return TrDataSet(Host(), "dsTrWeb"); },
                 QStringLiteral("MiscStatusIndex")),
      TopStatus(*this, QStringLiteral("btnTrWebTopStatus"), [this] { return TrDataSet(Host(), "dsTrWeb"); },
                QStringLiteral("TopStatusIndex")),
      Grid(*this, WebRows()), rvsTrWeb(std::make_shared<RVStyle>())
{
    frmMainTrWeb = this;
    QWidget *p = Panel();
    auto *l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    pcTrWeb = Make<QTabWidget>(p, "pcTrWeb");
    l->addWidget(pcTrWeb);
    const auto bold = [](QLabel *lab) {
        QFont f = lab->font();
        f.setBold(true);
        lab->setFont(f);
        return lab;
    };
    const auto captions = [&](QWidget *page, QBoxLayout *into, TTrStatusGroup &status, const char *tr, const char *orig,
                              QLabel *&trLab, QLabel *&origLab) {
        auto *row = new QHBoxLayout;
        trLab = bold(Make<QLabel>(page, tr));
        row->addWidget(trLab);
        row->addWidget(status.Build(page));
        row->addStretch(1);
        origLab = bold(Make<QLabel>(page, orig));
        row->addWidget(origLab);
        row->addStretch(1);
        into->addLayout(row);
    };
    tsTrWebMisc = Make<QWidget>(pcTrWeb, "tsTrWebMisc");
    auto *misc = new QVBoxLayout(tsTrWebMisc);
    captions(tsTrWebMisc, misc, MiscStatus, "labTranslation", "labOriginal", labTranslation, labOriginal);
    misc->addWidget(Grid.Build(tsTrWebMisc), 1);
    pcTrWeb->addTab(tsTrWebMisc, QString());

    tsTrWebTop = Make<QWidget>(pcTrWeb, "tsTrWebTop");
    auto *top = new QVBoxLayout(tsTrWebTop);
    captions(tsTrWebTop, top, TopStatus, "labTTranslation", "labTOriginal", labTTranslation, labTOriginal);
    auto *editors = new QHBoxLayout;
    rvTrWeb = Make<RichViewEdit>(tsTrWebTop, "rvTrWeb");
    rvTrWebOriginal = Make<RichViewEdit>(tsTrWebTop, "rvTrWebOriginal");
    for (RichViewEdit *ed : {rvTrWeb, rvTrWebOriginal}) {
        ed->SetStyle(rvsTrWeb);
        editors->addWidget(ed, 1);
    }
    rvTrWebOriginal->setReadOnly(true);
    top->addLayout(editors, 1);
    pcTrWeb->addTab(tsTrWebTop, QString());
    connect(pcTrWeb->tabBar(), &QTabBar::tabBarClicked, this, [this](int) { pcTrWebTabClick(); });
    LoadInternationalStrings();
}

TfrmMainTrWeb::~TfrmMainTrWeb()
{
    if (frmMainTrWeb == this)
        frmMainTrWeb = nullptr;
}

void TfrmMainTrWeb::PrepareControls() { pcTrWeb->setCurrentWidget(tsTrWebMisc); }

void TfrmMainTrWeb::LoadInternationalStrings()
{
    Guard(QStringLiteral("TfrmMainTrWeb.LoadInternationalStrings"), [&] {
        pcTrWeb->setTabText(pcTrWeb->indexOf(tsTrWebMisc), LoadStrW(QStringLiteral("IDS_TITLES_AND_FONTS")));
        pcTrWeb->setTabText(pcTrWeb->indexOf(tsTrWebTop), LoadStrW(QStringLiteral("IDS_TOP_SECTION")));
        for (QLabel *lab : {labTranslation, labTTranslation})
            lab->setText(LoadStrW(QStringLiteral("IDS_TRANSLATION")));
        for (QLabel *lab : {labOriginal, labTOriginal})
            lab->setText(TrOriginalCaption());
        MiscStatus.LoadInternationalStrings();
        TopStatus.LoadInternationalStrings();
        Grid.LoadInternationalStrings();
    });
}

void TfrmMainTrWeb::LoadFields()
{
    try {
        DataSet *web = TrDataSet(Host(), "dsTrWeb");
        if (!TrWebRowThere(web))
            return;
        Grid.Load(*web);
        MiscStatus.Show(web->FieldByName(u"MiscStatusIndex").AsInteger());
        LogMessage(QStringLiteral("Loading rvTrWeb"));
        InsertTrDocument(*rvTrWeb, web->FieldByName(u"RVTranslated").AsBytes(), 71);
        rvTrWeb->Format();
        TrWebToTop(*rvTrWeb);
        rvTrWeb->ClearUndo();
        rvTrWeb->SetModified(false);
        LogMessage(QStringLiteral("Loading rvTrWebOriginal"));
        rvTrWebOriginal->setReadOnly(false);
        InsertTrDocument(*rvTrWebOriginal, web->FieldByName(u"RVOriginal").AsBytes(), 72);
        rvTrWebOriginal->Format();
        TrWebToTop(*rvTrWebOriginal);
        rvTrWebOriginal->ClearUndo();
        rvTrWebOriginal->SetModified(false);
        rvTrWebOriginal->setReadOnly(true);
        // The contents pane's colour behind both; what is no colour text paints black.
        const int color = HtmlToColor(web->FieldByName(u"BackColor").AsString());
        for (RichViewEdit *ed : {rvTrWeb, rvTrWebOriginal})
            ed->SetBackgroundColor(int(color));
        TopStatus.Show(web->FieldByName(u"TopStatusIndex").AsInteger());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("frmMainTrWeb LoadFields exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMainTrWeb::SaveChanges()
{
    try {
        DataSet *web = TrDataSet(Host(), "dsTrWeb");
        if (!TrWebRowThere(web))
            return;
        if (!TrWebEditing(*web))
            web->Edit();
        Grid.Save(*web);
        // Rewritten on every save: the stored section never keeps styles it does not use. The
        // original shares the sheet, so the clean-up works on the stored bytes only.
        web->FieldByName(u"RVTranslated").SetAsBytes(TrDocumentBytes(*rvTrWeb, true));
        web->Post();
        rvTrWeb->SetModified(false);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("frmMainTrWebSaveChanges exception: ") + QString::fromUtf8(e.what()));
    }
}

bool TfrmMainTrWeb::HasUnsavedEdits()
{
    DataSet *web = TrDataSet(Host(), "dsTrWeb");
    return TrWebRowThere(web) && (rvTrWeb->Modified() || Grid.Differs(*web));
}

void TfrmMainTrWeb::UpdateStatuss()
{
    Guard(QStringLiteral("TfrmMainTrWeb.UpdateStatuss"), [&] {
        DataSet *web = TrDataSet(Host(), "dsTrWeb");
        if (!TrWebRowThere(web))
            return;
        const int misc = web->FieldByName(u"MiscStatusIndex").AsInteger(), top = web->FieldByName(u"TopStatusIndex").AsInteger();
        pcTrWeb->setTabIcon(pcTrWeb->indexOf(tsTrWebMisc), Host().TrStatusImage(misc));
        pcTrWeb->setTabIcon(pcTrWeb->indexOf(tsTrWebTop), Host().TrStatusImage(top));
        const int whole = TrPairIcon(misc, top);
        Host().SetTrTabIcon(QStringLiteral("tsTrWebsite"), whole);
        Host().SetTrSectionIcon(QStringLiteral("btnTrStatusWeb"), whole);
        Host().SetTrSectionIcon(QStringLiteral("btnTrStatusWebMisc"), misc);
        Host().SetTrSectionIcon(QStringLiteral("btnTrStatusWebTop"), top);
    });
}

void TfrmMainTrWeb::pcTrWebTabClick()
{
    Guard(QStringLiteral("pcTrWebTabClick"), [&] { Host().EnableEditCommands(); });
}

} // namespace qv
