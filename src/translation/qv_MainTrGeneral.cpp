#include "translation/qv_MainTrGeneral.h"

#include "common/qv_Log.h"
#include "common/qv_RichTextHelpers.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/system/Exception.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

TfrmMainTrGeneral *frmMainTrGeneral = nullptr;
TfrmMainTrGeneralTitles *frmMainTrGeneralTitles = nullptr;
TfrmMainTrGeneralAuthor *frmMainTrGeneralAuthor = nullptr;

namespace {

// Insert counts as editing: a row being inserted takes values without Edit and has to be posted in
// the same way.
bool TrGeneralEditing(const DataSet &ds) { return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert; }

bool RowThere(const DataSet *ds) { return ds && ds->Active() && !ds->IsEmpty(); }

void TrGeneralToTop(RichViewEdit &editor)
{
    if (QScrollBar *bar = editor.verticalScrollBar())
        bar->setValue(bar->minimum());
}

RichViewEdit *UnicodeEditor(TTrFormPage &page, QWidget *parent, const char *name)
{
    auto *ed = page.Make<RichViewEdit>(parent, name);
    // Without a shared sheet of that name the editor keeps the style it was made with.
    if (auto sheet = page.Host().SharedStyle(QStringLiteral("RvSUnicode")))
        ed->SetStyle(sheet);
    return ed;
}

// The original citation: a page document, RTF or plain text, whichever it is.
void LoadOriginalCitation(RichViewEdit &editor, const QByteArray &blob)
{
    // Opened for writing while it is filled. A failure below is caught and runs through the same
    // closing lines, so the citation ends read-only and unmodified either way.
    editor.setReadOnly(false);
    try {
        const QByteArray bytes = PassThroughTempFile(blob);
        editor.Clear();
        bool loaded = false;
        if (!bytes.isEmpty()) {
            // A throw from LoadRVF is taken to mean that the bytes are in another format, so it is
            // dropped without a log line and the next format is tried.
            try {
                editor.LoadRVF(bytes);
                loaded = true;
            } catch (const std::exception &) {
            }
            // White space is trimmed for this test only; the reader gets the bytes as they were
            // stored. An error while reading RTF is not caught here but goes to the outer catch,
            // so the citation is then left empty and is not shown as plain text.
            if (!loaded && bytes.trimmed().startsWith("{\\rtf")) {
                RVDocument doc(editor.StylePtr());
                RVRtfReader::LoadRTF(doc, bytes);
                editor.LoadDocument(doc);
                loaded = true;
            }
            // Plain text leaves loaded at false, so the sign replacement below is passed over for
            // it; it goes through RepairTrPlainText instead.
            if (!loaded) {
                const QString text = RepairTrPlainText(TrPlainTextOfBlob(bytes));
                if (!text.isEmpty())
                    editor.LoadText(text, 0, 0);
            }
        }
        editor.Format();
        // A text of "one", U+266A, U+25D9, "two" first loses the U+266A and then gets a line break
        // for the U+25D9, so the pair gives one break and not two. U+25D9 is replaced only when
        // the text also holds a U+266A; on its own it is left as it is.
        if (loaded && editor.GetPlainText().contains(QChar(0x266A))) {
            ReplaceAllRv2(editor, QString(QChar(0x266A)), QString());
            ReplaceAllRv2(editor, QString(QChar(0x25D9)), QStringLiteral("\r"));
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Loading rvTrCitationOriginal exception: ") + QString::fromUtf8(e.what()));
        editor.Clear();
        editor.Format();
    }
    // Done after the replacements, so that they can neither be undone nor count as edits.
    editor.ClearUndo();
    editor.SetModified(false);
    TrGeneralToTop(editor);
    editor.setReadOnly(true);
}

QLabel *Label(TTrFormPage &page, QWidget *parent, const char *name)
{
    auto *l = page.Make<QLabel>(parent, name);
    return l;
}

QLineEdit *Edit(TTrFormPage &page, QWidget *parent, const char *name, bool readOnly)
{
    auto *e = page.Make<QLineEdit>(parent, name);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

// ---- the titles page -------------------------------------------------------------------------

TfrmMainTrGeneralTitles::TfrmMainTrGeneralTitles(TTrPageHost &host)
    : TTrFormPage(host, QStringLiteral("TfrmMainTrGeneralTitles"), QStringLiteral("pnlTrGeneralTitles")),
      Status(*this, QStringLiteral("btnTrGTStatus"), [this] { return TrDataSet(Host(), "dsTrStatus"); },
             QStringLiteral("GeneralTitles"))
{
    frmMainTrGeneralTitles = this;
    QWidget *p = Panel();
    auto *row = new QHBoxLayout(p);
    // Builds one side per call. The flag picks the object names and the read-only state, so both
    // sides share one layout, and the finished controls go to that side's members at the end.
    const auto side = [&](bool original) {
        auto *col = new QVBoxLayout;
        row->addLayout(col, 1);
        auto *head = new QHBoxLayout;
        col->addLayout(head);
        QLabel *caption = Label(*this, p, original ? "labOriginal" : "labTranslation");
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        head->addWidget(caption);
        if (!original)
            head->addWidget(Status.Build(p));
        head->addStretch(1);
        QLabel *titleLab = Label(*this, p, original ? "labOrigHelpTitle" : "labHelpTitle");
        QLineEdit *title = Edit(*this, p, original ? "fldTrHelpTitleOriginal" : "fldTrHelpTitle", original);
        col->addWidget(titleLab);
        col->addWidget(title);
        auto *grp = Make<QGroupBox>(p, original ? "grpOrigWinHelpSpecific" : "grpWinHelpSpecific");
        auto *g = new QVBoxLayout(grp);
        QLabel *copyLab = Label(*this, grp, original ? "labOrigCopyright" : "labCopyright");
        QLineEdit *copy = Edit(*this, grp, original ? "fldTrCopyrightOriginal" : "fldTrCopyright", original);
        QLabel *citeLab = Label(*this, grp, original ? "labOrigCitation" : "labCitation");
        RichViewEdit *cite = UnicodeEditor(*this, grp, original ? "rvTrCitationOriginal" : "rvTrCitation");
        // LoadOriginalCitation lifts this for the original while it fills the editor and then sets
        // it again.
        cite->setReadOnly(original);
        g->addWidget(copyLab);
        g->addWidget(copy);
        g->addWidget(citeLab);
        g->addWidget(cite, 1);
        col->addWidget(grp, 1);
        if (original) {
            labOriginal = caption;
            labOrigHelpTitle = titleLab;
            fldTrHelpTitleOriginal = title;
            grpOrigWinHelpSpecific = grp;
            labOrigCopyright = copyLab;
            fldTrCopyrightOriginal = copy;
            labOrigCitation = citeLab;
            rvTrCitationOriginal = cite;
        } else {
            labTranslation = caption;
            labHelpTitle = titleLab;
            fldTrHelpTitle = title;
            grpWinHelpSpecific = grp;
            labCopyright = copyLab;
            fldTrCopyright = copy;
            labCitation = citeLab;
            rvTrCitation = cite;
        }
    };
    side(false);
    side(true);
    // Both sides must be complete by now, as the captions are set in pairs of translation and
    // original.
    LoadInternationalStrings();
}

TfrmMainTrGeneralTitles::~TfrmMainTrGeneralTitles()
{
    // The container tests this pointer for null before it uses the page, so with the page gone
    // loading and saving do nothing.
    if (frmMainTrGeneralTitles == this)
        frmMainTrGeneralTitles = nullptr;
}

void TfrmMainTrGeneralTitles::LoadInternationalStrings()
{
    Guard(QStringLiteral("TfrmMainTrGeneralTitles.LoadInternationalStrings"), [&] {
        labTranslation->setText(LoadStrW(QStringLiteral("IDS_TRANSLATION")));
        labOriginal->setText(TrOriginalCaption());
        Status.LoadInternationalStrings();
        for (QLabel *l : {labHelpTitle, labOrigHelpTitle})
            l->setText(TrColonCaption(QStringLiteral("IDS_HELP_TITLE")));
        for (QLabel *l : {labCopyright, labOrigCopyright})
            l->setText(TrColonCaption(QStringLiteral("IDS_COPYRIGHT")));
        for (QLabel *l : {labCitation, labOrigCitation})
            l->setText(TrColonCaption(QStringLiteral("IDS_CITATION")));
        for (QGroupBox *g : {grpWinHelpSpecific, grpOrigWinHelpSpecific})
            g->setTitle(LoadStrW(QStringLiteral("IDS_WINHELP_SPECIFIC")));
    });
}

// ---- the author's page -------------------------------------------------------------------------

TfrmMainTrGeneralAuthor::TfrmMainTrGeneralAuthor(TTrPageHost &host)
    : TTrFormPage(host, QStringLiteral("TfrmMainTrGeneralAuthor"), QStringLiteral("pnlTrGeneralAuthor"))
{
    frmMainTrGeneralAuthor = this;
    QWidget *p = Panel();
    auto *col = new QVBoxLayout(p);
    labNote = Make<QLabel>(p, "labNote");
    QFont bold = labNote->font();
    bold.setBold(true);
    labNote->setFont(bold);
    xbxTrR2L = Make<QCheckBox>(p, "xbxTrR2L");
    xbxHtmlDirection = Make<QCheckBox>(p, "xbxHtmlDirection");
    grpHtmlHeader = Make<QGroupBox>(p, "grpHtmlHeader");
    auto *g = new QVBoxLayout(grpHtmlHeader);
    rvHead = UnicodeEditor(*this, grpHtmlHeader, "rvHead");
    g->addWidget(rvHead);
    col->addWidget(labNote);
    col->addWidget(xbxTrR2L);
    col->addWidget(xbxHtmlDirection);
    col->addWidget(grpHtmlHeader, 1);
    // A click is the author's; a change made by the code calls the handlers itself.
    connect(xbxTrR2L, &QCheckBox::clicked, this, [this] {
        // Qt sends clicked for a press by mouse or key, not for setChecked. The flag is up just
        // for the handler's call, so a later call from LanguageLoaded is not taken for a click.
        m_clicked = true;
        xbxTrR2LClick();
        m_clicked = false;
    });
    connect(xbxHtmlDirection, &QCheckBox::clicked, this, [this] {
        m_clicked = true;
        xbxHtmlDirectionClick();
        m_clicked = false;
    });
    ProcessMessages();
    LoadInternationalStrings();
}

TfrmMainTrGeneralAuthor::~TfrmMainTrGeneralAuthor()
{
    if (frmMainTrGeneralAuthor == this)
        frmMainTrGeneralAuthor = nullptr;
}

void TfrmMainTrGeneralAuthor::LoadInternationalStrings()
{
    Guard(QStringLiteral("TfrmMainTrGeneralAuthor.LoadInternationalStrings"), [&] {
        xbxTrR2L->setText(LoadStrW(QStringLiteral("IDS_RIGHT_TO_LEFT")));
        labNote->setText(LoadStrW(QStringLiteral("IDS_AUTHOR_SETTINGS_NOTE")));
        grpHtmlHeader->setTitle(LoadStrW(QStringLiteral("IDS_HTML_HEADER")));
        xbxHtmlDirection->setText(LoadStrW(QStringLiteral("IDS_HTML_RTL_DIRECTION")));
    });
}

// Decides whether a handler writes the project property: yes during a click or while the box has
// the focus. With neither, the right-to-left handler just applies the setting and the HTML one
// does nothing.
bool TfrmMainTrGeneralAuthor::AuthorSwitched(QCheckBox *box) const { return m_clicked || box->hasFocus(); }

void TfrmMainTrGeneralAuthor::xbxTrR2LClick()
{
    Guard(QStringLiteral("xbxTrR2LClick"), [&] {
        const bool rtl = xbxTrR2L->isChecked();
        // Set before any page is told, because the pages' SetRTL takes no argument and reads the
        // direction from this flag.
        Host().TrRightToLeft() = rtl;
        TTrPageRegistry &pages = Host().TrPages();
        // The appendix and the back cover are not named here, in step with their table lines,
        // where RightToLeft is false. The container's own SetRTL turns its tabs, the citation, the
        // HTML header and the windows list.
        pages.SetRTL({QStringLiteral("TfrmMainTrGeneral"), QStringLiteral("TfrmMainTrDocHeaderFooter"),
                      QStringLiteral("TfrmMainTrDocFC"), QStringLiteral("TfrmMainTrDocFW")});
        // Stored as the text "Yes" or "No" under number 20, the form in which LanguageLoaded reads
        // it back.
        if (AuthorSwitched(xbxTrR2L))
            Host().Data().SetTrProjectProperty(20, rtl ? QStringLiteral("Yes") : QStringLiteral("No"));
        // The tabs, the translated page's editors and the other pages' translation editors and lists.
        Host().SetWindowRightToLeft(rtl);
        // Finds a control of another page by form and object name, so this page needs none of
        // their classes. A page that is not registered gives null, and qobject_cast passes a null
        // on, so the helpers below can be called with one.
        const auto control = [&](const char *form, const char *name) -> QWidget * {
            TTrPage *page = pages.Find(QLatin1String(form));
            return page ? page->Control(QLatin1String(name)) : nullptr;
        };
        SetTrTabOrderRightToLeft(qobject_cast<QTabWidget *>(control("TfrmMainTrDoc", "pcTrDoc")), rtl);
        SetTrTabOrderRightToLeft(qobject_cast<QTabWidget *>(control("TfrmMainTrWeb", "pcTrWeb")), rtl);
        SetTrEditorRightToLeft(qobject_cast<RichViewEdit *>(control("TfrmMainTrV", "rvTrV")), rtl);
        SetTrEditorRightToLeft(qobject_cast<RichViewEdit *>(control("TfrmMainTrWeb", "rvTrWeb")), rtl);
        SetTrListRightToLeft(control("TfrmMainTrIndex", "vtTrI"), rtl);
        SetTrListRightToLeft(control("TfrmMainTrV", "vtTrV"), rtl);
        pages.SetRTL({QStringLiteral("TfrmMainTrDocTitles")});
    });
}

void TfrmMainTrGeneralAuthor::xbxHtmlDirectionClick()
{
    Guard(QStringLiteral("xbxHtmlDirectionClick"), [&] {
        // Only the property under number 21 is written, and nothing on screen follows this box. A
        // call that is not the author's therefore has no effect.
        if (AuthorSwitched(xbxHtmlDirection))
            Host().Data().SetTrProjectProperty(21, xbxHtmlDirection->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    });
}

// ---- the container ---------------------------------------------------------------------------

TfrmMainTrGeneral::TfrmMainTrGeneral(TTrPageHost &host)
    : TTrFormPage(host, QStringLiteral("TfrmMainTrGeneral"), QStringLiteral("pnlTrGeneral"))
{
    frmMainTrGeneral = this;
    try {
        ProcessMessages();
        QWidget *p = Panel();
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        pcTrGeneral = Make<QTabWidget>(p, "pcTrGeneral");
        l->addWidget(pcTrGeneral);
        // Makes an empty tab with a host panel inside, both without margins, so that the page put
        // there fills it. The tab is returned and the panel goes out through hostPanel; the tab's
        // text stays empty until LoadInternationalStrings.
        const auto tab = [&](const char *name, const char *hostName, QWidget *&hostPanel) {
            auto *page = Make<QWidget>(pcTrGeneral, name);
            auto *pl = new QVBoxLayout(page);
            pl->setContentsMargins(0, 0, 0, 0);
            hostPanel = Make<QWidget>(page, hostName);
            auto *hl = new QVBoxLayout(hostPanel);
            hl->setContentsMargins(0, 0, 0, 0);
            pl->addWidget(hostPanel);
            pcTrGeneral->addTab(page, QString());
            return page;
        };
        tsTrGWindows = tab("tsTrGWindows", "pnlTrGeneralWParent", pnlTrGeneralWParent);
        tsTrGTitles = tab("tsTrGTitles", "pnlTrGeneralTitlesParent", pnlTrGeneralTitlesParent);
        tsTrGSettings = tab("tsTrGSettings", "pnlTrGeneralAuthorParent", pnlTrGeneralAuthorParent);
        LoadInternationalStrings();
    } catch (const std::exception &e) {
        // The container's creation goes on whatever fails.
        LogErrorLine(QStringLiteral("TfrmMainTrGeneral.Create"), What(e));
    }
}

TfrmMainTrGeneral::~TfrmMainTrGeneral()
{
    if (frmMainTrGeneral == this)
        frmMainTrGeneral = nullptr;
}

void TfrmMainTrGeneral::LoadInternationalStrings()
{
    Guard(QStringLiteral("TfrmMainTrGeneral.LoadInternationalStrings"), [&] {
        // Tabs are looked up by their page and not by a fixed number, since SetRTL can change the
        // order of the tabs.
        pcTrGeneral->setTabText(pcTrGeneral->indexOf(tsTrGWindows), LoadStrW(QStringLiteral("IDS_WINDOWS")));
        pcTrGeneral->setTabText(pcTrGeneral->indexOf(tsTrGTitles), LoadStrW(QStringLiteral("IDS_TITLES")));
        pcTrGeneral->setTabText(pcTrGeneral->indexOf(tsTrGSettings), LoadStrW(QStringLiteral("IDS_AUTHOR_SETTINGS")));
    });
}

// The windows page is reached through the registry by name, not through a pointer of its own. When
// it is not registered the answer is null, and ClearFields then passes over its fields.
QWidget *TfrmMainTrGeneral::WindowsControl(const char *name) const
{
    TTrPage *page = Host().TrPages().Find(QStringLiteral("TfrmMainTrGeneralW"));
    return page ? page->Control(QLatin1String(name)) : nullptr;
}

void TfrmMainTrGeneral::LoadFields()
{
    Guard(QStringLiteral("TfrmMainTrGeneral.LoadFields"), [&] {
        LogMessage(QStringLiteral("Loading General Fields"));
        DataSet *tr = TrDataSet(Host(), "dsTr");
        // All or nothing: without a row, or with one of the two pages not built, no control is
        // changed and the earlier texts stay on show.
        if (!RowThere(tr) || !frmMainTrGeneralTitles || !frmMainTrGeneralAuthor)
            return;
        TfrmMainTrGeneralTitles &t = *frmMainTrGeneralTitles;
        t.fldTrHelpTitle->setText(tr->FieldByName(u"TranslatedHelpTitle").AsString());
        t.fldTrHelpTitleOriginal->setText(tr->FieldByName(u"OriginalHelpTitle").AsString());
        t.fldTrCopyright->setText(tr->FieldByName(u"TranslatedCopyright").AsString());
        t.fldTrCopyrightOriginal->setText(tr->FieldByName(u"OriginalCopyright").AsString());
        LoadTrPlainText(*t.rvTrCitation, tr->FieldByName(u"HpjCitationTranslated").AsBytes());
        TrGeneralToTop(*t.rvTrCitation);
        // Filling the editor must not look like typing: with the flag left up HasUnsavedEdits
        // would report an edit, and with the undo list kept the user could step back into the text
        // that stood here before.
        t.rvTrCitation->ClearUndo();
        t.rvTrCitation->SetModified(false);
        LoadOriginalCitation(*t.rvTrCitationOriginal, tr->FieldByName(u"HpjCitationOriginal").AsBytes());
        // Sets the flag alone: the check box is not moved and no page is turned here.
        // HasUnsavedEdits compares the flag with this same field, so right after a load the two
        // agree.
        Host().TrRightToLeft() = tr->FieldByName(u"RightToLeft").AsBoolean();
        RichViewEdit &head = *frmMainTrGeneralAuthor->rvHead;
        LoadTrPlainText(head, tr->FieldByName(u"HtmlHeader").AsBytes());
        head.ClearUndo();
        head.SetModified(false);
    });
}

void TfrmMainTrGeneral::SaveChanges()
{
    Guard(QStringLiteral("TfrmMainTrGeneral.SaveChanges"), [&] {
        LogMessage(QStringLiteral("TfrmMainTrGeneral.SaveChanges"));
        DataSet *tr = TrDataSet(Host(), "dsTr");
        if (!RowThere(tr) || !frmMainTrGeneralTitles || !frmMainTrGeneralAuthor)
            return;
        TfrmMainTrGeneralTitles &t = *frmMainTrGeneralTitles;
        RichViewEdit &head = *frmMainTrGeneralAuthor->rvHead;
        // RightToLeft is written at every save, so the row goes into edit state even when nothing
        // has changed.
        if (!TrGeneralEditing(*tr))
            tr->Edit();
        tr->FieldByName(u"RightToLeft").SetAsBoolean(Host().TrRightToLeft());
        // Written only after an edit, so an untouched header keeps its stored bytes and does not
        // take the form in which the editor would give them back.
        if (head.Modified()) {
            if (!TrGeneralEditing(*tr))
                tr->Edit();
            tr->FieldByName(u"HtmlHeader").SetAsBytes(TrPlainTextBytes(head));
            head.SetModified(false);
        }
        // A translation that is still the original is not one: the stored text stays.
        if (t.fldTrHelpTitle->text() != t.fldTrHelpTitleOriginal->text())
            tr->FieldByName(u"TranslatedHelpTitle").SetAsString(t.fldTrHelpTitle->text());
        if (t.fldTrCopyright->text() != t.fldTrCopyrightOriginal->text())
            tr->FieldByName(u"TranslatedCopyright").SetAsString(t.fldTrCopyright->text());
        if (t.rvTrCitation->Modified()) {
            if (!TrGeneralEditing(*tr))
                tr->Edit();
            tr->FieldByName(u"HpjCitationTranslated").SetAsBytes(TrPlainTextBytes(*t.rvTrCitation));
            // This post also carries the fields set above and ends the edit state, so the test at
            // the end then finds nothing left to post. When the citation was not modified, the row
            // is posted there instead.
            tr->Post();
            t.rvTrCitation->SetModified(false);
        }
        DeleteTempFile();
        if (TrGeneralEditing(*tr))
            tr->Post();
    });
}

bool TfrmMainTrGeneral::HasUnsavedEdits()
{
    // Has its own try because it must return an answer; an exception is logged and counts as no
    // edits.
    try {
        DataSet *tr = TrDataSet(Host(), "dsTr");
        if (!RowThere(tr) || !frmMainTrGeneralTitles || !frmMainTrGeneralAuthor)
            return false;
        const TfrmMainTrGeneralTitles &t = *frmMainTrGeneralTitles;
        if (t.rvTrCitation->Modified() || frmMainTrGeneralAuthor->rvHead->Modified())
            return true;
        // An edit counts when Save All would write it: it differs from its row and from its original.
        const auto differs = [&](QLineEdit *edit, QLineEdit *original, const char16_t *field) {
            // With the original "Guide" and "Handbuch" in the row, a box showing "Guide" or
            // "Handbuch" is no edit, while "Anleitung" is one.
            return edit->text() != original->text() && edit->text() != tr->FieldByName(field).AsString();
        };
        return differs(t.fldTrHelpTitle, t.fldTrHelpTitleOriginal, u"TranslatedHelpTitle") ||
               differs(t.fldTrCopyright, t.fldTrCopyrightOriginal, u"TranslatedCopyright") ||
               tr->FieldByName(u"RightToLeft").AsBoolean() != Host().TrRightToLeft();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrGeneral.HasUnsavedEdits exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmMainTrGeneral::UpdateStatuss()
{
    Guard(QStringLiteral("TfrmMainTrGeneral.UpdateStatuss"), [&] {
        DataSet *st = TrDataSet(Host(), "dsTrStatus");
        // Without a status row the icons stay as they are.
        if (!RowThere(st))
            return;
        const int titles = st->FieldByName(u"GeneralTitles").AsInteger();
        pcTrGeneral->setTabIcon(pcTrGeneral->indexOf(tsTrGTitles), Host().TrStatusImage(titles));
        if (frmMainTrGeneralTitles)
            frmMainTrGeneralTitles->Status.Show(titles);
        const int wr = st->FieldByName(u"WR").AsInteger(), wa = st->FieldByName(u"WA").AsInteger(),
                  wg = st->FieldByName(u"WG").AsInteger();
        // The sum c equals wr when the other two are 0, and equals wg when wr and wa are. Counts
        // wr, wa, wg of 3, 0, 0 give 0; 0, 0, 5 give 2; 2, 1, 4 give 1. With 0, 0, 0 both tests
        // hold and the first decides, so their order matters.
        const int c = wr + wa + wg;
        // No windows at all counts as untranslated.
        const int windows = c == wr ? 0 : c == wg ? 2 : 1;
        pcTrGeneral->setTabIcon(pcTrGeneral->indexOf(tsTrGWindows), Host().TrStatusImage(windows));
        Host().SetTrSectionIcon(QStringLiteral("btnTrStatusGWindows"), windows);
        // Joins the titles state and the windows state into one for the whole section, shown on
        // both its tab and its button.
        const int general = TrPairIcon(titles, windows);
        Host().SetTrTabIcon(QStringLiteral("tsTrGeneral"), general);
        Host().SetTrSectionIcon(QStringLiteral("btnTrStatusG"), general);
    });
}

// Empties the translation's side and the HTML header on screen only: the originals, the check
// boxes and the status icons stay, and nothing is written to the dataset.
void TfrmMainTrGeneral::ClearFields()
{
    Guard(QStringLiteral("TfrmMainTrGeneral.ClearFields"), [&] {
        for (const char *n : {"fldTrWTitle", "fldTrWB1", "fldTrWB2"})
            if (auto *e = qobject_cast<QLineEdit *>(WindowsControl(n)))
                e->clear();
        if (frmMainTrGeneralTitles) {
            frmMainTrGeneralTitles->fldTrHelpTitle->clear();
            frmMainTrGeneralTitles->fldTrCopyright->clear();
        }
        // A page that is not there puts a null in the list, which the test in the loop passes
        // over.
        for (RichViewEdit *ed : {frmMainTrGeneralTitles ? frmMainTrGeneralTitles->rvTrCitation : nullptr,
                                 frmMainTrGeneralAuthor ? frmMainTrGeneralAuthor->rvHead : nullptr})
            if (ed) {
                ed->Clear();
                ed->Format();
                // Dropped after the clearing; with the flag still up, SaveChanges would write the
                // emptied text over the stored one.
                ed->SetModified(false);
            }
    });
}

void TfrmMainTrGeneral::SetRTL()
{
    Guard(QStringLiteral("TfrmMainTrGeneral.SetRTL"), [&] {
        // Taken from the host's flag and not from the check box, so whoever calls this has to set
        // the flag first. The original citation is not turned.
        const bool rtl = Host().TrRightToLeft();
        SetTrTabOrderRightToLeft(pcTrGeneral, rtl);
        if (frmMainTrGeneralTitles)
            SetTrEditorRightToLeft(frmMainTrGeneralTitles->rvTrCitation, rtl);
        if (frmMainTrGeneralAuthor)
            SetTrEditorRightToLeft(frmMainTrGeneralAuthor->rvHead, rtl);
        SetTrListRightToLeft(WindowsControl("vtTrW"), rtl);
    });
}

void TfrmMainTrGeneral::LanguageLoaded()
{
    Guard(QStringLiteral("TfrmMainTrGeneral.LanguageLoaded"), [&] {
        if (!frmMainTrGeneralAuthor)
            return;
        TfrmMainTrGeneralAuthor &a = *frmMainTrGeneralAuthor;
        TDataHost &data = Host().Data();
        a.xbxTrR2LClick();
        {
            // The box changes with its signals held back, in a scope of its own, so that they are
            // free again before the handler is called by hand.
            const QSignalBlocker quiet(a.xbxTrR2L);
            // Only the exact text "Yes" ticks the box; "No", "yes" or an empty property leaves it
            // unticked.
            a.xbxTrR2L->setChecked(data.GetTrProjectProperty(20) == QLatin1String("Yes"));
        }
        // Copies the new state of the box into the host's flag and turns the pages, the window,
        // the tab orders and the lists. When this runs after LoadFields, property 20 thus has the
        // last word over the RightToLeft field.
        a.xbxTrR2LClick();
        // This box only has to show its property. Its handler does nothing but write that property
        // back, so it is not called.
        const QSignalBlocker quiet(a.xbxHtmlDirection);
        a.xbxHtmlDirection->setChecked(data.GetTrProjectProperty(21) == QLatin1String("Yes"));
    });
}

} // namespace qv
