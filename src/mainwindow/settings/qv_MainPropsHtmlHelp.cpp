/*
 * Builds the HTML Help property panel for a page and moves values between its widgets and the
 * page's stored properties. The load methods fill the widgets from the current page and raise
 * m_loading meanwhile; the edit handlers return at once while it is set, so filling a field isn't
 * taken for an edit. A handler writes its value through SetProperty and then calls Save, while
 * image and external-only changes also go straight into a dataset row. Window, alternative URL,
 * frame and image apply to topics only and are greyed out for other pages; colour, background
 * image and external file are loaded for both.
 */
#include "mainwindow/settings/qv_MainPropsHtmlHelp.h"

#include "common/KxIni.h"
#include "common/qv_ColorBox.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "mainwindow/settings/qv_MainProps.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QString PropsHtmlHelpText(const char *key) { return LoadStrW(QLatin1String(key)); }

// Creates the widget under its parent, so Qt deletes it with that parent and the form needs no
// clean-up of its own. The object name matches the member name, which lets the widget be found by
// name.
template <class T> T *PropsHtmlHelpNamed(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Swaps only the Base role, the background behind editable text. setColor without a colour group
// sets the active, inactive and disabled groups alike, so the chosen shade also shows while the
// widget is disabled. Call it together with setEnabled, because it doesn't change the enabled
// state itself.
void Paint(QWidget *w, bool enabled)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, QColor::fromRgb(enabled ? TfrmMainPropsHtmlHelp::WhiteField : TfrmMainPropsHtmlHelp::GreyField));
    w->setPalette(pal);
}

// A labelled row of a group: caption on the left, the field (and its button) on the right.
void AddRow(QGridLayout *grid, QLabel *label, QWidget *field, QWidget *button = nullptr)
{
    // QGridLayout reports at least one row even when empty, and each group puts its heading in row
    // 0 first. So the first AddRow gets row 1, the next row 2, and no index has to be passed in.
    const int r = grid->rowCount();
    grid->addWidget(label, r, 0);
    grid->addWidget(field, r, 1);
    if (button)
        grid->addWidget(button, r, 2);
}

QString WithoutTrailingSeparators(QString folder)
{
    // Stops at one character, so a root of "/" survives instead of becoming empty. "C:/Help//"
    // becomes "C:/Help".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

} // namespace

// Builds the four groups in order, connects the handlers, and only then sets captions and the
// image list. The captions must come after the widgets, since LoadInternationalStrings writes to
// the labels and check boxes without testing them for null.
TfrmMainPropsHtmlHelp::TfrmMainPropsHtmlHelp(TfrmMain &main, QWidget *parent) : QWidget(parent), m_main(main)
{
    setObjectName(QStringLiteral("frmMainPropsHtmlHelp"));
    pnlHtmlHelp = PropsHtmlHelpNamed<QWidget>(this, "pnlHtmlHelp");
    auto *lay = new QVBoxLayout(pnlHtmlHelp);

    grpContents = PropsHtmlHelpNamed<QWidget>(pnlHtmlHelp, "grpContents");
    auto *contents = new QGridLayout(grpContents);
    contents->setColumnStretch(1, 1);
    labGrpContents = PropsHtmlHelpNamed<QLabel>(grpContents, "labGrpContents");
    QFont bold = labGrpContents->font();
    bold.setBold(true);
    labGrpContents->setFont(bold);
    // Spans all three columns and takes row 0, which makes the following AddRow calls start at row
    // 1.
    contents->addWidget(labGrpContents, 0, 0, 1, 3);
    labCustomImage = PropsHtmlHelpNamed<QLabel>(grpContents, "labCustomImage");
    fldPPImage = PropsHtmlHelpNamed<QComboBox>(grpContents, "fldPPImage");
    AddRow(contents, labCustomImage, fldPPImage);
    labWindow = PropsHtmlHelpNamed<QLabel>(grpContents, "labWindow");
    fldPPWindow = PropsHtmlHelpNamed<QComboBox>(grpContents, "fldPPWindow");
    fldPPWindow->setEditable(false);
    fldPPWindow->setMaxVisibleItems(4);
    AddRow(contents, labWindow, fldPPWindow);
    labAltURL = PropsHtmlHelpNamed<QLabel>(grpContents, "labAltURL");
    fldPPAlt = PropsHtmlHelpNamed<QLineEdit>(grpContents, "fldPPAlt");
    AddRow(contents, labAltURL, fldPPAlt);
    labFrame = PropsHtmlHelpNamed<QLabel>(grpContents, "labFrame");
    fldPPFrame = PropsHtmlHelpNamed<QLineEdit>(grpContents, "fldPPFrame");
    AddRow(contents, labFrame, fldPPFrame);
    xbxHeadingIsEditable = PropsHtmlHelpNamed<QCheckBox>(grpContents, "xbxHeadingIsEditable");
    // Starts in the field column and covers the button column too, as this row has neither a
    // caption nor a button.
    contents->addWidget(xbxHeadingIsEditable, contents->rowCount(), 1, 1, 2);
    lay->addWidget(grpContents);

    RzGroupBox2 = PropsHtmlHelpNamed<QWidget>(pnlHtmlHelp, "RzGroupBox2");
    auto *colour = new QGridLayout(RzGroupBox2);
    colour->setColumnStretch(1, 1);
    grpPPBackColor = PropsHtmlHelpNamed<QCheckBox>(RzGroupBox2, "grpPPBackColor");
    colour->addWidget(grpPPBackColor, 0, 0, 1, 3);
    labBackColor = PropsHtmlHelpNamed<QLabel>(RzGroupBox2, "labBackColor");
    cobPPColor = PropsHtmlHelpNamed<TColorBox>(RzGroupBox2, "cobPPColor");
    AddRow(colour, labBackColor, cobPPColor);
    lay->addWidget(RzGroupBox2);

    pnlPPBackImage = PropsHtmlHelpNamed<QWidget>(pnlHtmlHelp, "pnlPPBackImage");
    auto *image = new QGridLayout(pnlPPBackImage);
    image->setColumnStretch(1, 1);
    grpPPBackImage = PropsHtmlHelpNamed<QCheckBox>(pnlPPBackImage, "grpPPBackImage");
    image->addWidget(grpPPBackImage, 0, 0, 1, 3);
    labBackImage = PropsHtmlHelpNamed<QLabel>(pnlPPBackImage, "labBackImage");
    fldPPBackImage = PropsHtmlHelpNamed<QLineEdit>(pnlPPBackImage, "fldPPBackImage");
    btnPPBackImage = PropsHtmlHelpNamed<QToolButton>(pnlPPBackImage, "btnPPBackImage");
    btnPPBackImage->setText(QStringLiteral("..."));
    AddRow(image, labBackImage, fldPPBackImage, btnPPBackImage);
    lay->addWidget(pnlPPBackImage);

    pnlPPExternal = PropsHtmlHelpNamed<QWidget>(pnlHtmlHelp, "pnlPPExternal");
    auto *external = new QGridLayout(pnlPPExternal);
    external->setColumnStretch(1, 1);
    grpPPExternal = PropsHtmlHelpNamed<QCheckBox>(pnlPPExternal, "grpPPExternal");
    external->addWidget(grpPPExternal, 0, 0, 1, 3);
    labFileName = PropsHtmlHelpNamed<QLabel>(pnlPPExternal, "labFileName");
    fldPPExternalFile = PropsHtmlHelpNamed<QLineEdit>(pnlPPExternal, "fldPPExternalFile");
    btnPPExternalFile = PropsHtmlHelpNamed<QToolButton>(pnlPPExternal, "btnPPExternalFile");
    btnPPExternalFile->setText(QStringLiteral("..."));
    AddRow(external, labFileName, fldPPExternalFile, btnPPExternalFile);
    lay->addWidget(pnlPPExternal);
    lay->addStretch(1);

    // The author's actions only (activated, clicked, textEdited): the loaders set the same
    // controls, and a load must store nothing.
    connect(fldPPImage, &QComboBox::activated, this, [this](int i) { fldPPImageChange(i); });
    connect(xbxHeadingIsEditable, &QCheckBox::clicked, this, [this] { xbxHeadingIsEditableClick(); });
    connect(fldPPWindow, &QComboBox::activated, this, [this](int i) { fldPPWindowSelect(i); });
    // The list takes no typing and a keyboard choice is an activation too, so fldPPWindowChange
    // is not wired: refilling the list (a project opening) must not store a window.
    connect(fldPPAlt, &QLineEdit::textEdited, this, [this] { fldPPAltChange(); });
    connect(fldPPFrame, &QLineEdit::textEdited, this, [this] { fldPPFrameChange(); });
    connect(grpPPBackColor, &QCheckBox::clicked, this, [this] { grpPPBackColorClick(); });
    // A callback member rather than a Qt signal, so there is no choice between author and program
    // changes here. The m_loading test in cobPPColorChange is what keeps a colour set during a
    // load from being stored.
    cobPPColor->OnChange = [this] { cobPPColorChange(); };
    connect(grpPPBackImage, &QCheckBox::clicked, this, [this] { grpPPBackImageClick(); });
    connect(btnPPBackImage, &QToolButton::clicked, this, [this] { fldPPBackImageButtonClick(); });
    connect(fldPPBackImage, &QLineEdit::textEdited, this, [this] { fldPPBackImageChange(); });
    connect(grpPPExternal, &QCheckBox::clicked, this, [this] { grpPPExternalClick(); });
    connect(btnPPExternalFile, &QToolButton::clicked, this, [this] { fldPPExternalFileButtonClick(); });
    connect(fldPPExternalFile, &QLineEdit::textEdited, this, [this] { fldPPExternalFileChange(); });

    // FormCreate.
    try {
        // A failure here is logged and the form still gets constructed, with whatever captions and
        // entries were set by then.
        LoadInternationalStrings();
        FillImageList();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainPropsHtmlHelp.FormCreate exception: ") + What(e));
    }
}

// Fetches every caption by its string key. The check box widths are measured from the translated
// text, so that loop has to stay behind the setText calls; moved earlier, it would measure the old
// captions.
void TfrmMainPropsHtmlHelp::LoadInternationalStrings()
{
    try {
        const QString colon = QStringLiteral(":");
        labGrpContents->setText(PropsHtmlHelpText("IDS_CONTENTS") + colon);
        labCustomImage->setText(PropsHtmlHelpText("IDS_CUSTOM_IMAGE") + colon);
        xbxHeadingIsEditable->setText(PropsHtmlHelpText("IDS_EDITABLE_HEADING"));
        labWindow->setText(PropsHtmlHelpText("IDS_WINDOW") + colon);
        labAltURL->setText(PropsHtmlHelpText("IDS_ALT_URL") + colon);
        labFrame->setText(PropsHtmlHelpText("IDS_FRAME") + colon);
        grpPPBackColor->setText(PropsHtmlHelpText("IDS_OVERRIDE_BACK_COLOR"));
        labBackColor->setText(PropsHtmlHelpText("IDS_BACK_COLOR") + colon);
        grpPPBackImage->setText(PropsHtmlHelpText("IDS_OVERRIDE_BACK_IMAGE"));
        grpPPExternal->setText(PropsHtmlHelpText("IDS_EXTERNAL_FILE"));
        labFileName->setText(PropsHtmlHelpText("IDS_FILE_NAME") + colon);
        labBackImage->setText(PropsHtmlHelpText("IDS_BACKGROUND_IMAGE") + colon);
        // Room for the check mark beside the caption.
        for (QCheckBox *b : {grpPPBackColor, grpPPBackImage, grpPPExternal})
            b->setFixedWidth(QVGetLabelWidth(b->text()) + 22);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainPropsHtmlHelp.LoadInternationalStrings exception: ") + What(e));
    }
}

QString TfrmMainPropsHtmlHelp::Property(int n) const { return m_main.Props.GetPageProperty(n); }

// Changes the value for the current page but doesn't by itself request a save; callers follow it
// with Save, except where the value may wait for the page's next save.
void TfrmMainPropsHtmlHelp::SetProperty(int n, const QString &value) { m_main.Props.SetPageProjectProperty(n, value); }

void TfrmMainPropsHtmlHelp::Save() { m_main.ForcePagePropertiesToBeSaved(); }

bool TfrmMainPropsHtmlHelp::IsDamagedValue(const QString &value)
{
    return value.contains(QLatin1Char(':')) &&
           (value.contains(QLatin1String(" PM")) || value.contains(QLatin1String(" AM")));
}

// Shortens a file inside the HTML Help folder to a path relative to it, with backslashes; a file
// elsewhere is returned unchanged. With folder "C:/Help/", "C:/Help/sub/a.pdf" gives "sub\a.pdf".
// The prefix comparison is case-sensitive and needs the same separators in both arguments.
QString TfrmMainPropsHtmlHelp::ExternalFileValue(const QString &chosen, const QString &htmlHelpFolder)
{
    const QString folder = WithoutTrailingSeparators(htmlHelpFolder);
    // An empty folder would be a prefix of every path, so it is ruled out first. The size test
    // demands at least one character after the separator, which also makes the at() below valid.
    if (folder.isEmpty() || chosen.size() <= folder.size() + 1 || !chosen.startsWith(folder))
        return chosen;
    const QChar sep = chosen.at(folder.size());
    // For folder "C:/Help", the file "C:/Help2/a.pdf" passes the prefix test, but the character at
    // position 7 is "2" and not a separator, so the full path is kept.
    if (sep != QLatin1Char('/') && sep != QLatin1Char('\\'))
        return chosen; // a sibling folder whose name merely begins like it
    QString relative = chosen.mid(folder.size() + 1);
    relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return relative;
}

// Entries are the numbers from 0 to PageImageCount - 1, so an entry's position in the list is the
// image index itself; the handlers rely on this when they use a list position as ImageIndex.
// Clearing first avoids duplicates when a page load calls it again, and it also loses the
// selection, which the caller must set.
void TfrmMainPropsHtmlHelp::FillImageList()
{
    fldPPImage->clear();
    for (int i = 0; i < PageImageCount; ++i)
        fldPPImage->addItem(QString::number(i));
}

// Used for pages that aren't topics. Clearing the fields changes only what is shown: clear() and
// setCurrentIndex() don't emit the textEdited and activated signals that the handlers listen to,
// so stored values stay as they are.
void TfrmMainPropsHtmlHelp::DisablePageOnlyFields()
{
    fldPPImage->setEnabled(false);
    Paint(fldPPImage, false);
    fldPPWindow->setEnabled(false);
    fldPPWindow->setCurrentIndex(-1);
    Paint(fldPPWindow, false);
    for (QLineEdit *e : {fldPPAlt, fldPPFrame}) {
        e->setEnabled(false);
        e->clear();
        Paint(e, false);
    }
}

// Enables and fills the three topic-only fields. A damaged window or alternative URL is emptied on
// screen and in the stored properties, which makes this a load that can write; an intact value is
// only read.
void TfrmMainPropsHtmlHelp::LoadWindowAltFrame()
{
    fldPPWindow->setEnabled(true);
    // Deselects first, so a stored window that isn't in the list leaves the box empty instead of
    // showing the previous page's choice.
    fldPPWindow->setCurrentIndex(-1);
    QString window = Property(gp::ChmWindow);
    if (IsDamagedValue(window)) {
        window.clear();
        SetProperty(gp::ChmWindow, QString());
        Save();
    }
    // Exact, case-sensitive: a name differing only in case selects nothing and stays stored.
    for (int i = 0; i < fldPPWindow->count(); ++i)
        if (fldPPWindow->itemText(i) == window) {
            fldPPWindow->setCurrentIndex(i);
            break;
        }
    Paint(fldPPWindow, true);

    LogMessage(QStringLiteral("fldPPAlt=") + Property(gp::AlternativeUrl));
    // Trimmed for display and for the damage test only; the stored text keeps its spaces until the
    // author edits the field.
    QString alt = Property(gp::AlternativeUrl).trimmed();
    if (IsDamagedValue(alt)) {
        alt.clear();
        SetProperty(gp::AlternativeUrl, QString());
        Save();
    }
    fldPPAlt->setEnabled(true);
    fldPPAlt->setText(alt);
    Paint(fldPPAlt, true);

    fldPPFrame->setEnabled(true);
    fldPPFrame->setText(Property(gp::FrameName));
    Paint(fldPPFrame, true);
}

// Brings the check box, the stored property and the image into line. A stored "Yes" wins whatever
// the image is. Otherwise image 21, the one xbxHeadingIsEditableClick assigns to editable
// headings, turns the property to "Yes", even from "No"; with image 1 and "No" the box is simply
// unticked.
void TfrmMainPropsHtmlHelp::CheckEditableHeading(int imageIndex)
{
    if (Property(gp::HeadingEditable) == QLatin1String("Yes")) {
        xbxHeadingIsEditable->setChecked(true);
    } else if (imageIndex == 21) {
        SetProperty(gp::HeadingEditable, QStringLiteral("Yes")); // stored with the page's next save
        xbxHeadingIsEditable->setChecked(true);
    } else {
        xbxHeadingIsEditable->setChecked(false);
    }
}

void TfrmMainPropsHtmlHelp::LoadCommonProperties()
{
    // Only the exact text "Yes" ticks a box, so a property that was never set reads as off. The
    // same holds for the two other override boxes below.
    grpPPBackColor->setChecked(Property(gp::OwnBackColor) == QLatin1String("Yes"));
    bool number = false;
    const QString colour = Property(gp::BackColor).trimmed();
    const qlonglong value = colour.toLongLong(&number);
    // The colour is stored as a decimal number. " 255 " is trimmed and selects colour 255, while
    // an empty or non-numeric value selects kColorBoxNone.
    cobPPColor->SetSelected(!colour.isEmpty() && number ? TColor(value) : kColorBoxNone);
    grpPPBackImage->setChecked(Property(gp::OwnBackImage) == QLatin1String("Yes"));
    fldPPBackImage->setText(Property(gp::BackImage));
    grpPPExternal->setChecked(Property(gp::ExternalFile) == QLatin1String("Yes"));
    fldPPExternalFile->setText(Property(gp::ExternalFileName).trimmed());
}

// Loads the panel from the given row, including the image list. For a topic the row's ImageIndex
// picks the entry and is then passed on to CheckEditableHeading.
void TfrmMainPropsHtmlHelp::LoadPageRow(bool isTopic, DataSet &row)
{
    m_loading = true;
    try {
        LogMessage(QStringLiteral("LoadLocalPageProperties"));
        FillImageList();
        // The fallback entry, kept when the image is a standard one or out of range. With
        // ImageIndex 9 the list shows entry 0, yet CheckEditableHeading below still receives 9.
        fldPPImage->setCurrentIndex(0);
        if (isTopic) {
            fldPPImage->setEnabled(true);
            Paint(fldPPImage, true);
            const int n = row.FieldByName(u"ImageIndex").AsInteger();
            // The standard images of heading, topic and merge entry show the first entry.
            if (n != 1 && n != 9 && n != 45 && n >= 0 && n < PageImageCount)
                fldPPImage->setCurrentIndex(n);
            LoadWindowAltFrame();
            CheckEditableHeading(n);
        } else {
            DisablePageOnlyFields();
        }
        LoadCommonProperties();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainProps.LoadLocalPageProperties exception: ") + What(e));
    }
    // Placed after the catch so that a load that failed with a logged exception also lets edits
    // through again; otherwise the handlers would go on ignoring the author.
    m_loading = false;
}

// Loads the same properties as LoadPageRow, but takes the image from dm->qT and leaves the image
// list and its selection alone for a topic. It also marks the panel as loaded.
void TfrmMainPropsHtmlHelp::LoadLocalPageProperties(bool isTopic)
{
    m_loading = true;
    try {
        BO_PP_HTMLHELP_LOADED = true;
        if (isTopic) {
            LoadWindowAltFrame();
            // With the query closed or empty there is no row to read, so -1 is passed; it can't
            // equal 21, and the box then depends on the stored property alone.
            CheckEditableHeading(dm->qT.Active() && !dm->qT.IsEmpty() ? dm->qT.FieldByName(u"ImageIndex").AsInteger() : -1);
        } else {
            DisablePageOnlyFields();
        }
        LoadCommonProperties();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainProps.LoadLocalPageProperties exception: ") + What(e));
    }
    m_loading = false;
}

// Updates the focused node of the contents tree so that the new image shows without reloading the
// tree. The index goes both to the tree and to the node's own record, which would otherwise
// disagree. Nothing happens when no node has the focus.
void TfrmMainPropsHtmlHelp::SetNodeImage(int image)
{
    VirtualTree *t = m_main.vtC;
    VirtualNode *node = t ? t->FocusedNode() : nullptr;
    if (!node)
        return;
    t->BeginUpdate();
    t->SetImageIndex(node, image);
    if (auto *rec = t->GetNodeData<TPageNodeData>(node))
        rec->ImageIndex = image;
    t->EndUpdate();
}

// The image is a field of the topic row and not a page property, so it is posted to dm->dsT
// directly and needs no Save. The tree node follows only after a successful Post, since an
// exception jumps past SetNodeImage.
void TfrmMainPropsHtmlHelp::fldPPImageChange(int index)
{
    if (m_loading)
        return;
    try {
        LogMessage(QStringLiteral("fldPPImage.ItemIndex - CHANGE ") + QString::number(index));
        DataSet &t = dm->dsT;
        // Calls Edit only when the dataset isn't already being edited, so an edit in progress is
        // carried on and completed by the Post below.
        if (!Editing(t))
            t.Edit();
        t.FieldByName(u"ImageIndex").SetAsInteger(index);
        t.Post();
        SetNodeImage(index);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldPPImageChange exception: ") + What(e));
    }
}

// Switches a heading between having its own text and being a bare heading. Ticked, it stores "Yes"
// with image 21 and shows the editors; unticked, it stores "No" with image 1 and shows the heading
// notice in their place. Property, row, list and tree node are all changed together, because
// CheckEditableHeading derives the box from property and image on the next load.
void TfrmMainPropsHtmlHelp::xbxHeadingIsEditableClick()
{
    if (m_loading)
        return;
    try {
        // The project is saved before the row is put into edit mode and before the panels are
        // switched, so this save doesn't include the new heading state.
        m_main.btnSaveProjectClick();
        DataSet &q = dm->qT;
        if (!Editing(q))
            q.Edit();
        const auto notice = [this](const char *name) { return m_main.NoticePanel(QLatin1String(name)); };
        int image;
        if (xbxHeadingIsEditable->isChecked()) {
            DisplayFTH(QStringLiteral("EditableHeadings"), 10325);
            SetProperty(gp::HeadingEditable, QStringLiteral("Yes"));
            image = 21;
            notice("pnlNoticeExternal")->hide();
            notice("pnlNoticeMerge")->hide();
            m_main.pnlNoticeHeading->hide();
            m_main.pnlRvEdits->show();
        } else {
            SetProperty(gp::HeadingEditable, QStringLiteral("No"));
            image = 1;
            m_main.pnlRvEdits->hide();
            notice("pnlNoticeExternal")->hide();
            notice("pnlNoticeMerge")->hide();
            m_main.pnlNoticeHeading->show();
        }
        q.FieldByName(u"ImageIndex").SetAsInteger(image);
        // A selection made by code doesn't emit activated, so fldPPImageChange doesn't run and the
        // image isn't posted a second time through dm->dsT.
        fldPPImage->setCurrentIndex(image);
        if (Editing(q))
            q.Post();
        Save();
        SetNodeImage(q.FieldByName(u"ImageIndex").AsInteger());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("xbxHeadingIsEditableClick exception: ") + What(e));
    }
}

// Runs on a choice by the author, even when the same entry is chosen again. A negative index means
// no entry and is ignored, so an empty name isn't stored.
void TfrmMainPropsHtmlHelp::fldPPWindowSelect(int index)
{
    if (m_loading || index < 0)
        return;
    SetProperty(gp::ChmWindow, fldPPWindow->itemText(index));
    Save();
}

void TfrmMainPropsHtmlHelp::fldPPWindowChange()
{
    try {
        if (!m_loading && fldPPWindow->hasFocus())
            SetProperty(gp::ChmWindow, fldPPWindow->currentText());
    } catch (const std::exception &e) {
        // The typed window would otherwise be lost at the next save without a word.
        LogErrorLine(QStringLiteral("TfrmMainPropsHtmlHelp.fldPPWindowChange"), What(e));
        MessageBox(LoadStrWExV(QStringLiteral("IDS_PAGE_WINDOW_NOT_SET"), QStringLiteral("\"%1\"").arg(fldPPWindow->currentText()),
                               QStringLiteral("The window %s could not be set for this page. Choose the window again.")) +
                       QStringLiteral("\n\n") + What(e),
                   LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
    }
}

// Connected to textEdited, so it stores and saves after each change to the text, not once when the
// field is left.
void TfrmMainPropsHtmlHelp::fldPPAltChange()
{
    if (m_loading)
        return;
    SetProperty(gp::AlternativeUrl, fldPPAlt->text());
    Save();
}

void TfrmMainPropsHtmlHelp::fldPPFrameChange()
{
    if (m_loading)
        return;
    SetProperty(gp::FrameName, fldPPFrame->text());
    Save();
}

// Ticking stores the override flag only. Unticking also puts the project's background colours
// back; the page's own colour stays in gp::BackColor and is there again if the box is ticked
// later.
void TfrmMainPropsHtmlHelp::grpPPBackColorClick()
{
    if (m_loading)
        return;
    try {
        if (grpPPBackColor->isChecked()) {
            SetProperty(gp::OwnBackColor, QStringLiteral("Yes"));
        } else {
            m_main.ApplyProjectBackgroundColors();
            SetProperty(gp::OwnBackColor, QStringLiteral("No"));
        }
        Save();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("grpPPBackColorClick exception: ") + What(e));
    }
}

// Stores the colour whether or not the override is on, but shows it in the editor only when it is;
// otherwise the project's colours are applied again. The value must be stored first, because the
// editor's colour is read back from the property.
void TfrmMainPropsHtmlHelp::cobPPColorChange()
{
    if (m_loading)
        return;
    try {
        SetProperty(gp::BackColor, QString::number(cobPPColor->Selected()));
        if (Property(gp::OwnBackColor) == QLatin1String("Yes")) {
            if (m_main.rvScroll)
                m_main.rvScroll->SetBackgroundColor(Property(gp::BackColor).toInt()); // 0 when not a number
        } else {
            m_main.ApplyProjectBackgroundColors();
        }
        Save();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cobPPColorChange exception: ") + What(e));
    }
}

void TfrmMainPropsHtmlHelp::grpPPBackImageClick()
{
    if (m_loading)
        return;
    try {
        SetProperty(gp::OwnBackImage, grpPPBackImage->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
        Save();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("grpPPBackImageClick exception: ") + What(e));
    }
}

// Copies the chosen picture into the shared images folder and stores just its file name, so
// "D:/pics/sky.png" becomes "sky.png". Cancelling the dialog changes nothing. A failed copy is
// logged and the name is stored all the same.
void TfrmMainPropsHtmlHelp::fldPPBackImageButtonClick()
{
    try {
        const QString images = kxIni ? kxIni->DirSharedImages : QString();
        FileDialogOptions odImg;
        odImg.title = PropsHtmlHelpText("IDS_SELECT_BACKGROUND_IMAGE");
        odImg.initialDir = images;
        odImg.filter = QStringLiteral("Pictures|*.bmp;*.gif;*.jpg;*.jpeg;*.png|All Files|*.*");
        odImg.parent = &m_main;
        QString chosen;
        if (!GetOpenFileName(odImg, chosen))
            return;
        const QString name = QFileInfo(chosen).fileName();
        const QString target = QDir(images).filePath(name);
        // A picture of that name already in the shared folder is used as it is.
        if (!QFileInfo::exists(target) && !FileCopy(chosen, target))
            LogMessage(QStringLiteral("fldPPBackImageButtonClick: could not copy ") + chosen + QStringLiteral(" to ") + target);
        fldPPBackImage->setText(name);
        // Needed because setText doesn't emit textEdited, so fldPPBackImageChange won't store the
        // name.
        SetProperty(gp::BackImage, name);
        Save();
        m_main.btnSaveProjectClick();
        // Show the page again with its new background. A popup is reloaded through its
        // own list: loading the contents' topic would put that page into the popup's editors.
        if (m_main.pcLeft && m_main.pcLeft->currentWidget() == m_main.tsP) {
            // The focus stays on the same node, so the focus handler is called by hand. The
            // current id is set to -1 beforehand so that the page doesn't count as the one already
            // loaded; the contents branch does the same with its two ids.
            m_main.I_CURRENT_POPUP_ID = -1;
            m_main.vtPFocusChanged(m_main.vtP, m_main.vtP->FocusedNode(), 0);
        } else {
            m_main.I_CURRENTLY_LOADED_TOPIC_ID = -1;
            m_main.I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
            m_main.vtCFocusChanged(m_main.vtC, m_main.vtC->FocusedNode(), 0);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldPPBackImageButtonClick exception: ") + What(e));
    }
}

void TfrmMainPropsHtmlHelp::fldPPBackImageChange()
{
    if (m_loading)
        return;
    SetProperty(gp::BackImage, fldPPBackImage->text());
    Save();
}

// Saves the flag as a page property first, then copies it to the ExternalOnly field of the page's
// row. The second step is skipped when the main tab isn't the topics page, or when neither
// contents nor popups are selected on the left.
void TfrmMainPropsHtmlHelp::grpPPExternalClick()
{
    if (m_loading)
        return;
    try {
        const bool on = grpPPExternal->isChecked();
        SetProperty(gp::ExternalFile, on ? QStringLiteral("Yes") : QStringLiteral("No"));
        Save();
        if (m_main.pcMain && m_main.pcMain->currentWidget() != m_main.tsContentsTopics)
            return;
        // The left tab decides which table holds the page: contents rows are in dm->dsT, popups in
        // dm->dsP.
        DataSet *row = nullptr;
        if (m_main.pcLeft->currentWidget() == m_main.tsC)
            row = &dm->dsT;
        else if (m_main.pcLeft->currentWidget() == m_main.tsP)
            row = &dm->dsP;
        if (!row)
            return;
        if (!Editing(*row))
            row->Edit();
        row->FieldByName(u"ExternalOnly").SetAsBoolean(on);
        row->Post();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("grpPPExternalClick exception: ") + What(e));
    }
}

// Stores the chosen file through ExternalFileValue, relative when it lies in the HTML Help folder.
// Without kxIni the folder is empty and the full path is kept. The property is written here
// because setText doesn't trigger the edit handler.
void TfrmMainPropsHtmlHelp::fldPPExternalFileButtonClick()
{
    try {
        FileDialogOptions od;
        od.filter = QStringLiteral("All Files|*.*");
        od.title = PropsHtmlHelpText("IDS_SELECT_EXTERNAL_FILE");
        od.parent = &m_main;
        QString chosen;
        if (!GetOpenFileName(od, chosen))
            return;
        fldPPExternalFile->setText(ExternalFileValue(chosen, kxIni ? kxIni->DirHtmlHelp : QString()));
        SetProperty(gp::ExternalFileName, fldPPExternalFile->text().trimmed());
        Save();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldPPExternalFileButtonClick exception: ") + What(e));
    }
}

void TfrmMainPropsHtmlHelp::fldPPExternalFileChange()
{
    if (m_loading)
        return;
    // Trims only the stored value. The field keeps what was typed, so a space in the middle of
    // typing a name isn't taken away from the author.
    SetProperty(gp::ExternalFileName, fldPPExternalFile->text().trimmed());
    Save();
}

} // namespace qv
