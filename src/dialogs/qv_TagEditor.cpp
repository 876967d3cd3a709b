/*
 * Runs the dialog that edits an HTML Help tag, with a stacked page per kind of tag, and a small
 * dialog for a single related topic. OpenExisting has THtmlHelpTag::Read turn the tag's lines into
 * a THHTagFields, which LoadFields spreads over the widgets. OK goes the other way: CheckPage,
 * Fields, then THtmlHelpTag::Compose, whose lines land in mHTML, where TagLines finds the result.
 * m_kind steers all of this, so ShowPage has to set it before fields are filled or read.
 * PlaceTagImage puts chosen images where the help project expects them.
 */
#include "dialogs/qv_TagEditor.h"

#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Process.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The English text stands in when no table is loaded, so no message goes out empty.
QString TagKey(const char *k, const char *def)
{
    // Both arguments are read as Latin-1, so a key or default passed in must keep to that
    // character set or it shows the wrong letters.
    const QString s = LoadStrWDef(QString::fromLatin1(k), QString::fromLatin1(def));
    return s.isEmpty() ? QString::fromLatin1(def) : s;
}

// The enum value doubles as the page number in pc, so the order of the newPage calls in the
// TfrmTagEditor constructor has to match the order of THHKind. Tag is page 0, and TCard, the tenth
// page built, must have the value 9. ALinkName has no page of its own and shares page 0.
int PageIndex(THHKind kind) { return kind == THHKind::ALinkName ? 0 : int(kind); }

// The switch has no default, so a compiler that warns about unhandled enum values can point at a
// kind added later. ALinkName breaks out and takes the general caption after the switch.
QString CaptionOf(THHKind kind)
{
    switch (kind) {
    case THHKind::Tag: return TagKey("IDS_TAG_EDITOR_CAPTION", "Tag Editor");
    case THHKind::ShortCut: return TagKey("IDS_SHORT_CUT", "Short Cut");
    case THHKind::RelatedTopics: return TagKey("IDS_RELATED_TOPICS", "Related Topics");
    case THHKind::CloseWindow: return TagKey("IDS_CLOSE_WINDOW", "Close Window");
    case THHKind::ALinkSearch: return TagKey("IDS_ALINK_SEARCH", "ALink Search");
    case THHKind::KLink: return TagKey("IDS_KEYWORD_SEARCH", "Keyword Search");
    case THHKind::Splash: return TagKey("IDS_SPLASH_SCREEN", "Splash Screen");
    case THHKind::WinHelp: return TagKey("IDS_WINHELP_TOPIC", "WinHelp Topic");
    case THHKind::Index: return TagKey("IDS_INDEX", "Index");
    case THHKind::TCard: return TagKey("IDS_TRAINING_CARD", "Training Card");
    case THHKind::ALinkName: break;
    }
    return TagKey("IDS_TAG_EDITOR_CAPTION", "Tag Editor");
}

QLineEdit *Edit(QWidget *parent) { return new QLineEdit(parent); }

// A field with its browse button beside it.
QHBoxLayout *WithBrowse(QLineEdit *field, QWidget *parent, QObject *context, std::function<void()> click)
{
    auto *browse = new QToolButton(parent);
    // The button's name is derived from the field's, so the field needs its object name before
    // this call: editSCProgram gives editSCProgramButton.
    browse->setObjectName(field->objectName() + QStringLiteral("Button"));
    browse->setText(QStringLiteral("..."));
    // Qt drops this connection when context is destroyed, so a handler that captured that object's
    // pointer is not called afterwards.
    QObject::connect(browse, &QToolButton::clicked, context, std::move(click));
    // The row is created without a parent; the form that receives it through addRow takes
    // ownership.
    auto *row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(browse);
    return row;
}

// Both paths are made absolute and cleaned before the comparison, so "help/../help" and "help"
// count as the same folder. Only the text is compared; links are not followed.
bool SameFolder(const QString &a, const QString &b)
{
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

} // namespace

// Makes an image available to the help project and returns the text for the tag's field. Related
// Topics images go into the Images subfolder and are listed in hhpFiles; other images go directly
// into dirHtmlHelp and leave hhpFiles alone. On a failed copy only Error is filled, and hhpFiles
// keeps its value.
TPlacedImage PlaceTagImage(const QString &file, bool relatedTopics, const QString &dirHtmlHelp, QString &hhpFiles)
{
    TPlacedImage r;
    const QFileInfo fi(file);
    const QString name = fi.fileName();
    const QString target = relatedTopics ? QDir(dirHtmlHelp).filePath(QStringLiteral("Images")) : dirHtmlHelp;
    // An image picked from the target folder itself needs no copy, so Copied and Notice stay unset
    // and only the field text, and the list where it applies, is worked out.
    if (!SameFolder(fi.absolutePath(), target)) {
        const QString dest = QDir(target).filePath(name);
        // A file of the same name already in the target is kept, and the tag refers to that one.
        // Copied and Notice therefore stay unset here as well.
        if (!QFileInfo::exists(dest)) {
            // The Images folder may not exist yet in a fresh project; mkpath creates missing
            // parents too and does nothing harmful when the folder is already there.
            QDir().mkpath(target);
            if (QString error; !CopyFileChecked(file, dest, &error)) {
                r.Error = QStringLiteral("The image \"%1\" could not be copied to \"%2\": %3").arg(file, target, error);
                return r;
            }
            r.Copied = true;
            // The notice tells the user that the image must be shipped beside the .CHM, which
            // concerns only images outside the Images folder, and only when a copy was really
            // made.
            r.Notice = !relatedTopics;
        }
    }
    // The image sits in the help folder itself, so its bare name is enough. Returning here is also
    // what keeps hhpFiles untouched for these kinds.
    if (!relatedTopics) {
        r.FieldText = name;
        return r;
    }
    // The backslash form serves both as the tag's path and as the entry in the project's file
    // list, so the search below compares like with like.
    r.FieldText = QStringLiteral("Images\\") + name;
    // The list may come in the old one-line form with its stand-in characters.
    QString list = hhpFiles;
    // The character 0x266A marks the one-line form. It is removed, and each 0x25D9 becomes a line
    // break, so that the list can be split into entries. This happens on a copy, so a list that
    // already has the image goes back to the caller in its stored form.
    if (list.contains(QChar(0x266A))) {
        list.remove(QChar(0x266A));
        list.replace(QChar(0x25D9), QLatin1Char('\n'));
    }
    // Entries are matched without regard to case, so "images\Logo.bmp" in the list stops
    // "Images\logo.bmp" from being added a second time.
    const QString wanted = r.FieldText.toLower();
    bool found = false;
    for (QString line : list.split(QLatin1Char('\n'))) {
        // Splitting at the line feed leaves a carriage return on entries that end in both
        // characters; trimming removes it. An entry "?Images\a.bmp" followed by a carriage return
        // is thus compared as "images\a.bmp", because the leading question mark is dropped as
        // well.
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('?')))
            line.remove(0, 1);
        if (line.toLower() == wanted) {
            found = true;
            break;
        }
    }
    if (!found) {
        // Trailing line breaks are cut first so that exactly one break separates the old last
        // entry from the new one and no blank line appears between them. An empty list gets the
        // entry with no break in front.
        while (list.endsWith(QLatin1Char('\n')) || list.endsWith(QLatin1Char('\r')))
            list.chop(1);
        if (!list.isEmpty())
            list += QStringLiteral("\r\n");
        list += r.FieldText;
        // The caller's list changes only when an entry was added, which lets TakeButtonImage
        // decide by a plain comparison whether there is anything to write back.
        hhpFiles = list;
    }
    return r;
}

// Builds the viewer's command line as separate arguments, so a window name with spaces needs no
// quoting here. A popup takes precedence and the window is then ignored. With popup false, window
// "main" and helpID "42" the result is -w, main, -n, 42 and the file; with an empty window the
// first two are absent.
QStringList WinHelpTestArguments(bool popup, const QString &window, const QString &helpID, const QString &file)
{
    QStringList args;
    if (popup)
        args << QStringLiteral("-p");
    else if (!window.isEmpty())
        args << QStringLiteral("-w") << window;
    args << QStringLiteral("-n") << helpID << FileArgument(file);
    return args;
}

// ---------------------------------------------------------------------------------------

TfrmEditRelatedTopic::TfrmEditRelatedTopic(QWidget *parent) : QDialog(parent)
{
    // Widgets are built with this dialog as parent, so Qt deletes them with it. The three edit
    // fields are filled and read from outside, by TfrmTagEditor::EditTopic.
    setObjectName(QStringLiteral("frmEditRelatedTopic"));
    setWindowTitle(TagKey("IDS_RELATED_TOPIC", "Related Topic"));
    auto *top = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    fldTopic = Edit(this);
    btnTopic = new QToolButton(this);
    btnTopic->setText(QStringLiteral("..."));
    auto *topicRow = new QHBoxLayout;
    topicRow->addWidget(fldTopic);
    topicRow->addWidget(btnTopic);
    fldTitle = Edit(this);
    fldAlt = Edit(this);
    form->addRow(TagKey("IDS_TOPIC", "Topic") + QLatin1Char(':'), topicRow);
    form->addRow(TagKey("IDS_TITLE", "Title") + QLatin1Char(':'), fldTitle);
    form->addRow(TagKey("IDS_ALT_URL", "Alternative URL") + QLatin1Char(':'), fldAlt);
    top->addLayout(form);
    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(TagKey("IDS_HELP", "Help"), this);
    btnHelp->setToolTip(TagKey("IDS_HELP", "Help"));
    btnOK = new QPushButton(TagKey("IDS_OK", "OK"), this);
    btnCancel = new QPushButton(TagKey("IDS_CANCEL", "Cancel"), this);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    // As the default button, OK is also what Enter presses while an edit field has the focus, so
    // Enter goes through the same check as a click.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(btnTopic, &QToolButton::clicked, this, [this] { fldTopicButtonClick(); });
    // The link dialog in its page-picker mode, over a copy of the main contents tree.
    PickTopic = [this](QString &target, QString &title) { return qv::PickTopic(target, title, this); };
    // This is the number HelpContext returns for the Related Topics page, so both dialogs open the
    // same help topic; change the two together.
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowProgramHelp(10232, this); });
    resize(460, 160);
}

// Only the topic is required; the title and the alternative URL may stay empty. On a missing topic
// the method returns without calling done, so the dialog stays open with its contents kept.
void TfrmEditRelatedTopic::btnOKClick()
{
    if (fldTopic->text().trimmed().isEmpty()) {
        MessageBox(TagKey("IDS_SELECT_TOPIC_LINK", "Please select a Topic to link this %s too. You can click the ellipsis "
                                                "button to choose a Topic. Thank you.")
                       .replace(QStringLiteral("%s"), TagKey("IDS_RELATED_TOPIC", "Related Topic")),
                   TagKey("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
        fldTopic->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

// A picked page overwrites both topic and title, including a title typed earlier; a cancelled pick
// leaves both as they were. Standard exceptions are logged and end here, so they do not travel
// into Qt's event loop, which is not made to carry them.
void TfrmEditRelatedTopic::fldTopicButtonClick()
{
    try {
        // PickTopic is a replaceable hook, and calling an empty std::function would throw, so an
        // unset one is logged and skipped.
        if (!PickTopic) {
            LogMessage(QStringLiteral("fldTopicButtonClick: no page picker is available"));
            return;
        }
        QString target, title;
        // Target and title are collected in locals and reach the fields only after the picker
        // reports success.
        if (PickTopic(target, title)) {
            fldTopic->setText(target);
            fldTitle->setText(title);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldTopicButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------------------

TfrmTagEditor::TfrmTagEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTagEditor"));
    auto *top = new QVBoxLayout(this);
    pc = new QStackedWidget(this);
    top->addWidget(pc);

    // Builds the part shared by the Related Topics, ALink and Keyword pages: two check boxes, a
    // list and its three buttons. The widget pointers come in as references to the dialog's
    // members, so each call fills a different set. It expects a page made by newPage, since it
    // relies on the vertical layout created there.
    auto listPage = [this](QWidget *page, QCheckBox *&menu, QCheckBox *&force, QListWidget *&list,
                           const QString &group, std::function<void()> add, std::function<void()> edit,
                           std::function<void()> del) {
        auto *l = qobject_cast<QVBoxLayout *>(page->layout());
        menu = new QCheckBox(TagKey("IDS_ON_A_POPUP_MENU", "On a Popup Menu"), page);
        force = new QCheckBox(TagKey("IDS_FORCE_DIALOG_OR_MENU", "Force Dialog or menu"), page);
        l->addWidget(menu);
        l->addWidget(force);
        auto *grp = new QGroupBox(group, page);
        auto *gl = new QHBoxLayout(grp);
        list = new QListWidget(grp);
        gl->addWidget(list);
        auto *bl = new QVBoxLayout;
        auto *a = new QPushButton(QStringLiteral("&") + TagKey("IDS_ADD", "Add"), grp);
        auto *e = new QPushButton(QStringLiteral("&") + TagKey("IDS_EDIT", "Edit"), grp);
        auto *d = new QPushButton(TagKey("IDS_DELETE", "Delete"), grp);
        bl->addWidget(a);
        bl->addWidget(e);
        bl->addWidget(d);
        bl->addStretch();
        gl->addLayout(bl);
        l->addWidget(grp);
        // The handlers are copied into the connections, so they outlive this local lambda and the
        // constructor itself.
        connect(a, &QPushButton::clicked, this, add);
        connect(e, &QPushButton::clicked, this, edit);
        connect(d, &QPushButton::clicked, this, del);
    };
    // Each call appends a page to pc, so the order of the calls fixes the page numbers that
    // PageIndex relies on. A new kind's page must go in at the place its enum value gives, not
    // wherever it is convenient.
    auto newPage = [this](const char *name) {
        auto *p = new QWidget(pc);
        p->setObjectName(QString::fromLatin1(name));
        // Constructing a layout with the widget as its argument installs it there, so the pointer
        // need not be kept; page->layout() returns it later.
        new QVBoxLayout(p);
        pc->addWidget(p);
        return p;
    };

    // Free tag.
    QWidget *tsTAG = newPage("tsTAG");
    mHTML = new THtmlSourceEdit(tsTAG);
    mHTML->setObjectName(QStringLiteral("mHTML"));
    tsTAG->layout()->addWidget(mHTML);

    // ShortCut.
    QWidget *tsShortCut = newPage("tsShortCut");
    tsShortCut->layout()->addWidget(MakeButtonOptions(tsShortCut, optSC));
    // These tabs are only a way to arrange the ShortCut fields. Fields reads both tabs whichever
    // is in front, so switching tabs does not discard what was entered on the other.
    pcShortCut = new QTabWidget(tsShortCut);
    auto *tsProgram = new QWidget(pcShortCut);
    auto *fp = new QFormLayout(tsProgram);
    editSCProgram = Edit(tsProgram);
    editSCProgram->setObjectName(QStringLiteral("editSCProgram"));
    editSCParameters = Edit(tsProgram);
    editSCClass = Edit(tsProgram);
    fp->addRow(TagKey("IDS_PROGRAM", "Program") + QLatin1Char(':'),
               WithBrowse(editSCProgram, tsProgram, this, [this] { editSCProgramButtonClick(); }));
    fp->addRow(TagKey("IDS_PARAMETERS", "Parameters") + QLatin1Char(':'), editSCParameters);
    fp->addRow(TagKey("IDS_CLASS", "Class") + QLatin1Char(':'), editSCClass);
    pcShortCut->addTab(tsProgram, TagKey("IDS_PROGRAM", "Program"));
    auto *tsMessages = new QWidget(pcShortCut);
    auto *fm = new QFormLayout(tsMessages);
    cbxSCMessage = new QComboBox(tsMessages);
    cbxSCMessage->addItems(THtmlHelpTag::MessageNames());
    // A combo box selects its first item once it has any. Resetting to -1 means a new shortcut has
    // no message until the user picks one, and Fields then reads an empty text.
    cbxSCMessage->setCurrentIndex(-1);
    editSCWparam = Edit(tsMessages);
    editSCLparam = Edit(tsMessages);
    editSCErrorFile = Edit(tsMessages);
    fm->addRow(TagKey("IDS_MESSAGE", "Message") + QLatin1Char(':'), cbxSCMessage);
    fm->addRow(QStringLiteral("WPARAM:"), editSCWparam);
    fm->addRow(QStringLiteral("LPARAM:"), editSCLparam);
    fm->addRow(TagKey("IDS_ON_ERROR_SHOW_PAGE", "On Error, show this page:"), editSCErrorFile);
    pcShortCut->addTab(tsMessages, TagKey("IDS_WINDOWS_MESSAGES", "Windows Messages"));
    tsShortCut->layout()->addWidget(pcShortCut);

    // Related Topics.
    QWidget *tsRelatedTopics = newPage("tsRelatedTopics");
    tsRelatedTopics->layout()->addWidget(MakeButtonOptions(tsRelatedTopics, optRT));
    listPage(tsRelatedTopics, xboxMenu, xboxForceMenu, listRT, TagKey("IDS_RELATED_TOPICS", "Related Topics"),
             [this] { btnRTAddClick(); }, [this] { btnRTEditClick(); }, [this] { btnRTDeleteClick(); });

    // Close Window.
    QWidget *tsCloseWindow = newPage("tsCloseWindow");
    tsCloseWindow->layout()->addWidget(MakeButtonOptions(tsCloseWindow, optCW));
    qobject_cast<QVBoxLayout *>(tsCloseWindow->layout())->addStretch();

    // ALink and Keyword Search.
    for (int k = 0; k < 2; ++k) {
        // The two search pages differ only in their widgets, list caption and handlers, so one
        // loop body builds both. ALink must come first, because the loop order also sets their
        // page numbers.
        const bool alink = k == 0;
        QWidget *page = newPage(alink ? "tsALink" : "tsKeywordSearch");
        page->layout()->addWidget(MakeButtonOptions(page, alink ? optAL : optKS));
        if (alink)
            listPage(page, xboxALMenu, xboxALForceMenu, listALinks, TagKey("IDS_RELATED_TOPICS", "Related Topics"),
                     [this] { btnALAddClick(); }, [this] { btnALEditClick(); }, [this] { btnALDeleteClick(); });
        else
            listPage(page, xboxKSMenu, xboxKSForceMenu, listKS, TagKey("IDS_KEYWORDS", "Keywords"),
                     [this] { btnKSAddClick(); }, [this] { btnKSEditClick(); }, [this] { btnKSDeleteClick(); });
        auto *row = new QFormLayout;
        // A reference to the member pointer, so the assignment on the next line stores the new
        // field in editALinkChmFile or editKSChmFile instead of in a local.
        QLineEdit *&chm = alink ? editALinkChmFile : editKSChmFile;
        chm = Edit(page);
        row->addRow(TagKey("IDS_OPTIONAL_CHM_FILE", "Optional .CHM File:"), chm);
        qobject_cast<QVBoxLayout *>(page->layout())->addLayout(row);
    }

    // Splash.
    QWidget *tsSplash = newPage("tsSplash");
    {
        auto *f = new QFormLayout;
        editSplash = Edit(tsSplash);
        auto *browse = new QToolButton(tsSplash);
        browse->setText(QStringLiteral("..."));
        auto *r = new QHBoxLayout;
        r->addWidget(editSplash);
        r->addWidget(browse);
        connect(browse, &QToolButton::clicked, this, [this] { editSplashButtonClick(); });
        cboxDelay = new QComboBox(tsSplash);
        for (int i = 1; i <= 30; ++i)
            cboxDelay->addItem(QString::number(i));
        // No delay is preselected. If the user leaves it so, Fields finds no number and supplies 2
        // seconds.
        cboxDelay->setCurrentIndex(-1);
        auto *d = new QHBoxLayout;
        d->addWidget(cboxDelay);
        d->addWidget(new QLabel(TagKey("IDS_SECONDS", "seconds"), tsSplash));
        f->addRow(TagKey("IDS_SPLASH_SCREEN_BITMAP", "Splash Screen Bitmap:"), r);
        f->addRow(TagKey("IDS_SPLASH_DELAY", "Display Splash Screen for:"), d);
        qobject_cast<QVBoxLayout *>(tsSplash->layout())->addLayout(f);
        qobject_cast<QVBoxLayout *>(tsSplash->layout())->addStretch();
    }

    // WinHelp.
    QWidget *tsWinHelp = newPage("tsWinHelp");
    {
        tsWinHelp->layout()->addWidget(MakeButtonOptions(tsWinHelp, optWT));
        auto *grp = new QGroupBox(TagKey("IDS_WINHELP_DISPLAY_OPTIONS", "WinHelp Display Options"), tsWinHelp);
        auto *g = new QFormLayout(grp);
        rbtnWTPopup = new QRadioButton(TagKey("IDS_POPUP", "Popup"), grp);
        rbtnWTInWindow = new QRadioButton(TagKey("IDS_TOPIC", "Topic"), grp);
        // One of the two choices has to be on from the start. With the window choice checked, a
        // Test or OK uses the window box unless the user asks for a popup.
        rbtnWTInWindow->setChecked(true);
        editWWindow = new QComboBox(grp);
        g->addRow(rbtnWTPopup);
        g->addRow(rbtnWTInWindow, editWWindow);
        editWTHelpFile = Edit(grp);
        editWTHelpFile->setObjectName(QStringLiteral("editWTHelpFile"));
        editWTHelpID = Edit(grp);
        g->addRow(TagKey("IDS_HELP_FILENAME", ".HLP File Name:"),
                  WithBrowse(editWTHelpFile, grp, this, [this] { editWTHelpFileButtonClick(); }));
        g->addRow(QStringLiteral("HelpID:"), editWTHelpID);
        btnTestWinHelp = new QPushButton(QStringLiteral("&") + TagKey("IDS_TEST", "Test"), grp);
        connect(btnTestWinHelp, &QPushButton::clicked, this, [this] { btnTestWinHelpClick(); });
        g->addRow(QString(), btnTestWinHelp);
        tsWinHelp->layout()->addWidget(grp);
    }

    // Index.
    QWidget *tsIndex = newPage("tsIndex");
    {
        auto *f = new QFormLayout;
        editIndexPath = Edit(tsIndex);
        editIndexPath->setObjectName(QStringLiteral("editIndexPath"));
        editIndexWidth = Edit(tsIndex);
        editIndexHeight = Edit(tsIndex);
        cbxIndexDimensionsPercentage = new QCheckBox(TagKey("IDS_DIMENSIONS_IN_PERCENTAGES", "Dimensions are Percentages"), tsIndex);
        f->addRow(TagKey("IDS_INDEX_HHK_FILE", "Index (.hhk) file:"),
                  WithBrowse(editIndexPath, tsIndex, this, [this] { editIndexPathButtonClick(); }));
        f->addRow(TagKey("IDS_WIDTH", "Width") + QLatin1Char(':'), editIndexWidth);
        f->addRow(TagKey("IDS_HEIGHT", "Height") + QLatin1Char(':'), editIndexHeight);
        f->addRow(QString(), cbxIndexDimensionsPercentage);
        qobject_cast<QVBoxLayout *>(tsIndex->layout())->addLayout(f);
        qobject_cast<QVBoxLayout *>(tsIndex->layout())->addStretch();
    }

    // Training Card.
    QWidget *tsTCard = newPage("tsTCard");
    {
        tsTCard->layout()->addWidget(MakeButtonOptions(tsTCard, optTC));
        auto *f = new QFormLayout;
        editTCwparam = Edit(tsTCard);
        editTClparam = Edit(tsTCard);
        f->addRow(TagKey("IDS_WPARAM_NUMBER", "WPARAM Number:"), editTCwparam);
        f->addRow(TagKey("IDS_WPARAM_NUMBER_STRING", "LPARAM Number/String:"), editTClparam);
        qobject_cast<QVBoxLayout *>(tsTCard->layout())->addLayout(f);
        qobject_cast<QVBoxLayout *>(tsTCard->layout())->addStretch();
    }

    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(TagKey("IDS_HELP", "Help"), this);
    btnHelp->setToolTip(TagKey("IDS_HELP", "Help"));
    btnOK = new QPushButton(TagKey("IDS_OK", "OK"), this);
    btnCancel = new QPushButton(TagKey("IDS_CANCEL", "Cancel"), this);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The help number is worked out at the click and not here, because the page can change after
    // construction through OpenNew or OpenExisting.
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowProgramHelp(HelpContext(), this); });
    resize(560, 460);
    // Sets m_kind, the visible page and the caption together, so the dialog is consistent even
    // before a caller opens a tag. It has to come after all pages exist, since it selects one of
    // them by number.
    OpenNew(THHKind::Tag);
}

// Builds the display and button options for one page and stores the widgets in o. The lambda below
// keeps a pointer to o, so o must live as long as the returned box; the sets passed in are members
// of the dialog, which meets that.
QWidget *TfrmTagEditor::MakeButtonOptions(QWidget *page, TTagButtonOptions &o)
{
    auto *box = new QWidget(page);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto *grpDisplay = new QGroupBox(TagKey("IDS_DISPLAY_OPTIONS", "Display Options"), box);
    auto *gd = new QVBoxLayout(grpDisplay);
    o.rbtnHidden = new QRadioButton(TagKey("IDS_HIDDEN", "Hidden"), grpDisplay);
    o.rbtnAsButton = new QRadioButton(TagKey("IDS_AS_A_BUTTON", "As a Button"), grpDisplay);
    o.rbtnAsButton->setChecked(true);
    gd->addWidget(o.rbtnHidden);
    gd->addWidget(o.rbtnAsButton);
    auto *grpButton = new QGroupBox(TagKey("IDS_BUTTON_OPTIONS", "Button Options"), box);
    auto *gb = new QGridLayout(grpButton);
    // Caption, bitmap and icon exclude one another, while the hidden and button choices form their
    // own exclusive set through their separate parent box. Hiding the button therefore does not
    // change which kind of face is selected.
    auto *kinds = new QButtonGroup(grpButton);
    o.rbtnCaption = new QRadioButton(TagKey("IDS_CAPTION", "Caption"), grpButton);
    o.rbtnBitmap = new QRadioButton(TagKey("IDS_BITMAP", "Bitmap"), grpButton);
    o.rbtnIcon = new QRadioButton(TagKey("IDS_ICON", "Icon"), grpButton);
    kinds->addButton(o.rbtnCaption);
    kinds->addButton(o.rbtnBitmap);
    kinds->addButton(o.rbtnIcon);
    o.rbtnCaption->setChecked(true);
    // The signals are connected only further down, so checking Caption above triggers no
    // relabelling. The label text and the hidden browse button are set by hand to match that
    // starting state.
    o.labButton = new QLabel(TagKey("IDS_CAPTION", "Caption") + QLatin1Char(':'), grpButton);
    o.editButton = new QLineEdit(grpButton);
    o.btnBrowse = new QToolButton(grpButton);
    o.btnBrowse->setText(QStringLiteral("..."));
    o.btnBrowse->setVisible(false);
    gb->addWidget(o.rbtnCaption, 0, 0);
    gb->addWidget(o.rbtnBitmap, 0, 1);
    gb->addWidget(o.rbtnIcon, 0, 2);
    gb->addWidget(o.labButton, 1, 0);
    gb->addWidget(o.editButton, 1, 1);
    gb->addWidget(o.btnBrowse, 1, 2);
    h->addWidget(grpDisplay);
    h->addWidget(grpButton, 1);
    TTagButtonOptions *opt = &o;
    // Works from the current state of the buttons and not from the signal's argument, so it does
    // not matter that it runs for both the button going off and the one coming on.
    auto relabel = [opt] {
        const bool caption = opt->rbtnCaption->isChecked();
        opt->btnBrowse->setVisible(!caption);
        opt->labButton->setText((caption ? TagKey("IDS_CAPTION", "Caption")
                                         : opt->rbtnBitmap->isChecked() ? TagKey("IDS_BITMAP", "Bitmap") : TagKey("IDS_ICON", "Icon"))
                                + QLatin1Char(':'));
    };
    for (QRadioButton *b : {o.rbtnCaption, o.rbtnBitmap, o.rbtnIcon})
        connect(b, &QRadioButton::toggled, box, relabel);
    // The pages share one handler, which finds the right set through ActiveOptions. That works
    // because only the button on the page being shown can be clicked, and that page belongs to
    // m_kind.
    connect(o.btnBrowse, &QToolButton::clicked, this, [this] { editSCButtonButtonClick(); });
    return box;
}

// Returns the option set of the current kind, or null for kinds whose page has none, such as Tag,
// Splash and Index. Callers must check for null before using the result.
TTagButtonOptions *TfrmTagEditor::ActiveOptions()
{
    switch (m_kind) {
    case THHKind::ShortCut: return &optSC;
    case THHKind::RelatedTopics: return &optRT;
    case THHKind::CloseWindow: return &optCW;
    case THHKind::ALinkSearch: return &optAL;
    case THHKind::KLink: return &optKS;
    case THHKind::WinHelp: return &optWT;
    case THHKind::TCard: return &optTC;
    default: return nullptr;
    }
}

// Reuses the switch above so the mapping exists once. The cast is harmless because that overload
// changes nothing, and the result is handed out as const again.
const TTagButtonOptions *TfrmTagEditor::ActiveOptions() const { return const_cast<TfrmTagEditor *>(this)->ActiveOptions(); }

void TfrmTagEditor::ShowPage(THHKind kind)
{
    // ALinkName is turned into Tag here, so m_kind does not hold ALinkName after this call and
    // such a tag is edited as free text.
    m_kind = kind == THHKind::ALinkName ? THHKind::Tag : kind;
    pc->setCurrentIndex(PageIndex(m_kind));
    setWindowTitle(CaptionOf(m_kind));
}

// Only switches the page and clears no field. On a newly built dialog the widgets hold their
// starting values; a dialog used before keeps what was last entered.
void TfrmTagEditor::OpenNew(THHKind kind) { ShowPage(kind); }

// ShowPage comes first because both Read and LoadFields depend on m_kind, which may differ from
// the kind passed in: an ALinkName tag is read as Tag. WindowNames should be set before this call,
// as LoadFields fills the WinHelp window list from it.
void TfrmTagEditor::OpenExisting(THHKind kind, const QStringList &lines)
{
    ShowPage(kind);
    // The raw text is loaded for every kind. For a free tag this is the whole content, which is
    // why LoadFields has nothing to do in its Tag case.
    mHTML->setPlainText(lines.join(QLatin1Char('\n')));
    m_lines = lines;
    LoadFields(THtmlHelpTag::Read(m_kind, lines));
    if (m_kind == THHKind::Tag)
        FocusTagText();
    else if (m_kind == THHKind::ShortCut)
        setWindowTitle(TagKey("IDS_SHORTCUT", "ShortCut"));
}

// Needs a help file, a HelpID and a configured viewer, checked in that order; the first one
// missing ends the test with a message. Nothing is stored in the tag.
void TfrmTagEditor::btnTestWinHelpClick()
{
    const QString text = TagKey("IDS_SELECT_WINHELP_AND_ID", "Please select a WinHelp file and a HelpID. Thank you");
    if (editWTHelpFile->text().isEmpty()) {
        Warn(text, editWTHelpFile);
        return;
    }
    if (editWTHelpID->text().isEmpty()) {
        Warn(text, editWTHelpID);
        return;
    }
    if (WinHelpViewer.isEmpty()) {
        MessageBox(QStringLiteral("No program for showing WinHelp (.hlp) files is set up, so the topic cannot be tested."),
                   TagKey("IDS_INFORMATION", "Information"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QStringList args = WinHelpTestArguments(rbtnWTPopup->isChecked(), editWWindow->currentText(),
                                                  editWTHelpID->text(), editWTHelpFile->text());
    // A failed start is only logged: Test is a convenience.
    const bool started = StartProgram ? StartProgram(WinHelpViewer, args) : QProcess::startDetached(WinHelpViewer, args);
    if (!started)
        LogMessage(QStringLiteral("btnTestWinHelpClick: could not start ") + WinHelpViewer);
}

void TfrmTagEditor::FocusTagText()
{
    ProcessMessages();
    mHTML->setFocus();
}

// Kinds without a case of their own, the free tag among them, get the general number of the
// default branch.
int TfrmTagEditor::HelpContext() const
{
    switch (m_kind) {
    case THHKind::ShortCut: return 10231;
    case THHKind::RelatedTopics: return 10232;
    case THHKind::CloseWindow: return 10233;
    case THHKind::ALinkSearch: return 10234;
    case THHKind::Splash: return 10235;
    case THHKind::WinHelp: return 10236;
    case THHKind::KLink: return 10237;
    case THHKind::Index: return 10238;
    case THHKind::TCard: return 10239;
    default: return 10230;
    }
}

QStringList TfrmTagEditor::TagLines() const
{
    const QString text = mHTML->toPlainText();
    // Splitting an empty string would give a list with one empty line, so empty text is turned
    // into an empty list to keep "no tag" distinct from "one blank line".
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Gathers the current page into a THHTagFields, the counterpart of LoadFields: a field added to
// one belongs in the other, or it is lost when a tag is opened and saved again. Only members that
// concern m_kind are set; the others keep their defaults. It does no checking, which is
// CheckPage's task.
THHTagFields TfrmTagEditor::Fields() const
{
    THHTagFields f;
    if (const TTagButtonOptions *o = ActiveOptions()) {
        // Hidden is tested first and wins, whichever face is selected: with Hidden and Bitmap both
        // checked the result is Hidden. Caption is what remains when neither image button is on.
        // The text is taken in all cases.
        f.Display = o->rbtnHidden->isChecked() ? THHDisplay::Hidden
            : o->rbtnBitmap->isChecked()       ? THHDisplay::Bitmap
            : o->rbtnIcon->isChecked()         ? THHDisplay::Icon
                                               : THHDisplay::Caption;
        f.ButtonText = o->editButton->text();
    }
    switch (m_kind) {
    case THHKind::Tag: f.FreeLines = TagLines(); break;
    case THHKind::ShortCut:
        f.Program = editSCProgram->text();
        f.Parameters = editSCParameters->text();
        f.WindowClass = editSCClass->text();
        f.Message = cbxSCMessage->currentText();
        f.WParam = editSCWparam->text();
        f.LParam = editSCLparam->text();
        f.ErrorPage = editSCErrorFile->text();
        break;
    case THHKind::RelatedTopics:
        // The list widget holds only the titles; page and alternative URL sit at the same index in
        // listRTPage and listRTAltPage. Entry 2 is thus made of row 2 and element 2 of both lists.
        // value() gives an empty string instead of failing if an index is out of range.
        f.PopupMenu = xboxMenu->isChecked();
        f.ForceDialog = xboxForceMenu->isChecked();
        for (int i = 0; i < listRT->count(); ++i)
            f.Topics << THHRelatedTopic{listRT->item(i)->text(), listRTPage.value(i), listRTAltPage.value(i)};
        break;
    case THHKind::ALinkSearch:
    case THHKind::KLink: {
        const bool al = m_kind == THHKind::ALinkSearch;
        f.PopupMenu = (al ? xboxALMenu : xboxKSMenu)->isChecked();
        f.ForceDialog = (al ? xboxALForceMenu : xboxKSForceMenu)->isChecked();
        f.ChmFile = (al ? editALinkChmFile : editKSChmFile)->text();
        QListWidget *list = al ? listALinks : listKS;
        for (int i = 0; i < list->count(); ++i)
            f.Names << list->item(i)->text();
        break;
    }
    case THHKind::Splash: {
        f.SplashImage = editSplash->text();
        bool ok = false;
        const int secs = cboxDelay->currentText().toInt(&ok);
        // With no delay selected the text is empty, the conversion fails and "2" is used; a
        // selected "5" comes through as "5".
        f.SplashSeconds = ok ? QString::number(secs) : QStringLiteral("2");
        break;
    }
    case THHKind::WinHelp:
        f.WinHelpPopup = rbtnWTPopup->isChecked();
        f.HlpWindow = editWWindow->currentText();
        f.HlpFile = editWTHelpFile->text();
        f.HelpID = editWTHelpID->text();
        break;
    case THHKind::Index:
        f.IndexFile = editIndexPath->text();
        f.Width = editIndexWidth->text();
        f.Height = editIndexHeight->text();
        f.Percentages = cbxIndexDimensionsPercentage->isChecked();
        break;
    case THHKind::TCard:
        f.WParam = editTCwparam->text();
        f.LParam = editTClparam->text();
        break;
    case THHKind::CloseWindow:
    case THHKind::ALinkName: break;
    }
    return f;
}

// Fills only the page of m_kind, so ShowPage must have run. Lists are cleared before filling,
// which lets the same dialog object open one tag after another without mixing their entries.
void TfrmTagEditor::LoadFields(const THHTagFields &f)
{
    if (TTagButtonOptions *o = ActiveOptions()) {
        (f.Display == THHDisplay::Hidden ? o->rbtnHidden : o->rbtnAsButton)->setChecked(true);
        (f.Display == THHDisplay::Bitmap ? o->rbtnBitmap : f.Display == THHDisplay::Icon ? o->rbtnIcon : o->rbtnCaption)
            ->setChecked(true);
        // The image name or caption goes into the same field, so this line needs no case
        // distinction; the label beside it follows from the radio buttons set above through their
        // toggled signal.
        o->editButton->setText(f.ButtonText);
    }
    auto setCombo = [](QComboBox *c, const QString &text) {
        // An empty text that is not in the list gives -1, which shows nothing selected and reads
        // back as empty, so a tag without a window stays without one.
        int i = c->findText(text);
        if (i < 0 && !text.isEmpty()) {
            c->addItem(text);  // a window the project no longer lists stays as stored
            i = c->count() - 1;
        }
        c->setCurrentIndex(i);
    };
    switch (m_kind) {
    case THHKind::ShortCut:
        editSCProgram->setText(f.Program);
        editSCParameters->setText(f.Parameters);
        editSCClass->setText(f.WindowClass);
        cbxSCMessage->setCurrentIndex(cbxSCMessage->findText(f.Message));
        editSCWparam->setText(f.WParam);
        editSCLparam->setText(f.LParam);
        editSCErrorFile->setText(f.ErrorPage);
        break;
    case THHKind::RelatedTopics:
        xboxMenu->setChecked(f.PopupMenu);
        xboxForceMenu->setChecked(f.ForceDialog);
        // The list and its two companion lists are cleared and refilled together, since the add,
        // edit and delete handlers assume that the same index means the same topic in all three.
        listRT->clear();
        listRTPage.clear();
        listRTAltPage.clear();
        for (const THHRelatedTopic &t : f.Topics) {
            listRT->addItem(t.Title);
            listRTPage << t.Page;
            listRTAltPage << t.Url;
        }
        break;
    case THHKind::ALinkSearch:
    case THHKind::KLink: {
        const bool al = m_kind == THHKind::ALinkSearch;
        (al ? xboxALMenu : xboxKSMenu)->setChecked(f.PopupMenu);
        (al ? xboxALForceMenu : xboxKSForceMenu)->setChecked(f.ForceDialog);
        (al ? editALinkChmFile : editKSChmFile)->setText(f.ChmFile);
        QListWidget *list = al ? listALinks : listKS;
        list->clear();
        list->addItems(f.Names);
        break;
    }
    case THHKind::Splash:
        editSplash->setText(f.SplashImage);
        cboxDelay->setCurrentIndex(cboxDelay->findText(f.SplashSeconds));
        break;
    case THHKind::WinHelp:
        (f.WinHelpPopup ? rbtnWTPopup : rbtnWTInWindow)->setChecked(true);
        // The list is rebuilt from WindowNames for each tag, so a window that setCombo added for
        // an earlier tag does not remain on offer.
        editWWindow->clear();
        editWWindow->addItems(WindowNames);
        setCombo(editWWindow, f.HlpWindow);
        editWTHelpFile->setText(f.HlpFile);
        editWTHelpID->setText(f.HelpID);
        break;
    case THHKind::Index:
        editIndexPath->setText(f.IndexFile);
        editIndexWidth->setText(f.Width);
        editIndexHeight->setText(f.Height);
        cbxIndexDimensionsPercentage->setChecked(f.Percentages);
        break;
    case THHKind::TCard:
        editTCwparam->setText(f.WParam);
        editTClparam->setText(f.LParam);
        break;
    case THHKind::Tag:
    case THHKind::CloseWindow:
    case THHKind::ALinkName: break;
    }
}

// Always returns false, so a check can show its message, move the focus and fail in a single
// return statement. focus may be null when no one field is to blame, as with an empty list.
bool TfrmTagEditor::Warn(const QString &text, QWidget *focus)
{
    MessageBox(text, TagKey("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
    if (focus)
        focus->setFocus();
    return false;
}

// Stops at the first problem, so the user sees one message at a time. List entries are checked
// first, then the button image, then the fields of the individual page. The free tag has no check
// and passes.
bool TfrmTagEditor::CheckPage()
{
    auto noEntries = [](const QString &what) {
        return TagKey("IDS_NO_RELATED_TOPICS_ADDED", "There are no %s. Please add some or select Cancel. Thank you.")
            .replace(QStringLiteral("%s"), what);
    };
    if (m_kind == THHKind::RelatedTopics && listRT->count() == 0)
        return Warn(noEntries(TagKey("IDS_RELATED_TOPICS", "Related Topics")), nullptr);
    if (m_kind == THHKind::KLink && listKS->count() == 0)
        return Warn(noEntries(TagKey("IDS_KEYWORDS", "Keywords")), nullptr);
    if (m_kind == THHKind::ALinkSearch && listALinks->count() == 0)
        return Warn(noEntries(QStringLiteral("ALinks")), nullptr);
    if (const TTagButtonOptions *o = ActiveOptions()) {
        // A picture is demanded only for a visible button with bitmap or icon chosen. A hidden
        // button passes with an empty field, and so does an empty caption.
        if (o->rbtnAsButton->isChecked() && !o->rbtnCaption->isChecked() && o->editButton->text().isEmpty())
            return Warn(TagKey("IDS_HHWIZ_SELECT_BTN_IMAGE",
                            "Your options suggest that you want to use an image on your button but you have not yet "
                            "selected one. Please use the ellipsis button to the right of the field to help you."),
                        o->editButton);
    }
    switch (m_kind) {
    case THHKind::WinHelp:
        if (editWTHelpFile->text().isEmpty())
            return Warn(TagKey("IDS_SELECT_WINHELP_AND_ID", "Please select a WinHelp file and a HelpID. Thank you"), editWTHelpFile);
        if (editWTHelpID->text().isEmpty())
            return Warn(TagKey("IDS_SELECT_WINHELP_AND_ID", "Please select a WinHelp file and a HelpID. Thank you"), editWTHelpID);
        break;
    case THHKind::ShortCut:
        if (editSCProgram->text().isEmpty()) {
            // The program field lies on the first tab. It is brought to the front before the
            // warning, because setting the focus on a field in a hidden tab would not show the
            // user what is missing.
            pcShortCut->setCurrentIndex(0);
            return Warn(TagKey("IDS_HHWIZ_SELECT_PROGRAM", "Please enter a Program such as CALC.EXE or press Cancel to exit."),
                        editSCProgram);
        }
        break;
    case THHKind::Index:
        if (editIndexPath->text().isEmpty())
            return Warn(TagKey("IDS_SELECT_INDEX_OR_CANCEL", "Please select an Index File or select Cancel. Thank you."), editIndexPath);
        break;
    case THHKind::Splash:
        if (editSplash->text().isEmpty())
            return Warn(TagKey("IDS_SELECT_IMAGE", "Select an Image"), editSplash);
        break;
    default: break;
    }
    return true;
}

// Accepts the dialog only after the checks pass and the tag text is in place. If composing throws,
// done is not reached, so the dialog stays open and the error goes to the log.
void TfrmTagEditor::btnOKClick()
{
    try {
        if (!CheckPage())
            return;
        // A free tag is already in mHTML as the user typed it. For the other kinds the composed
        // lines replace that text, and this must happen before done so that the caller can fetch
        // the result with TagLines.
        if (m_kind != THHKind::Tag) {
            const QStringList lines = THtmlHelpTag::Compose(m_kind, Fields(), Settings);
            mHTML->clear();
            mHTML->setPlainText(lines.join(QLatin1Char('\n')));
            if (m_kind == THHKind::RelatedTopics) {
                LogMessage(QStringLiteral("RELATED TOPIC"));
                for (const QString &l : lines)
                    LogMessage(l);
            }
        }
        done(QDialog::Accepted);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnOKClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// The three strings are both input and output: they fill the dialog and are overwritten only on
// OK. On Cancel they are unchanged and the result is false, so callers can skip their update.
bool TfrmTagEditor::EditTopic(QString &title, QString &page, QString &alt)
{
    TfrmEditRelatedTopic dlg(this);
    // The topic dialog sets up its own picker in its constructor; this replaces it only if one was
    // given to the editor, so an empty hook does not disable picking.
    if (PickTopic)
        dlg.PickTopic = PickTopic;
    dlg.fldTitle->setText(title);
    dlg.fldTopic->setText(page);
    dlg.fldAlt->setText(alt);
    if (ShowModal(dlg) != QDialog::Accepted)
        return false;
    title = dlg.fldTitle->text();
    page = dlg.fldTopic->text();
    alt = dlg.fldAlt->text();
    return true;
}

void TfrmTagEditor::btnRTAddClick()
{
    try {
        QString title, page, alt;
        if (!EditTopic(title, page, alt))
            return;
        // All three additions belong together. Adding to one alone would shift every later topic's
        // page and URL against its title.
        listRT->addItem(title);
        listRTPage << page;
        listRTAltPage << alt;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnRTAddClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmTagEditor::btnRTEditClick()
{
    try {
        if (listRT->count() == 0) {
            MessageBox(TagKey("IDS_NOTHING_TO_EDIT", "There is nothing to edit."), TagKey("IDS_INFORMATION", "Information"), MB_OK);
            return;
        }
        int i = listRT->currentRow();
        // A list can have a current row that is not selected, so both are tested. Without a
        // selection the first topic is edited, and it is made current so the user sees which one
        // is meant.
        if (i < 0 || !listRT->item(i)->isSelected()) {
            i = 0;
            listRT->setCurrentRow(0);
        }
        QString title = listRT->item(i)->text(), page = listRTPage.value(i), alt = listRTAltPage.value(i);
        if (!EditTopic(title, page, alt))
            return;
        listRT->item(i)->setText(title);
        // Title, page and URL are written back at the same index, after the dialog was accepted,
        // so a cancelled edit leaves the entry whole.
        listRTPage[i] = page;
        listRTAltPage[i] = alt;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnRTEditClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmTagEditor::btnRTDeleteClick()
{
    if (listRT->count() == 0) {
        MessageBox(TagKey("IDS_NOTHING_TO_DELETE", "There is nothing to delete."), TagKey("IDS_INFORMATION", "Information"), MB_OK);
        return;
    }
    const int i = listRT->currentRow();
    // Unlike editing, deleting does not fall back to the first row; with nothing selected it does
    // nothing, so no topic disappears that the user did not pick.
    if (i < 0 || !listRT->item(i)->isSelected())
        return;
    // takeItem removes the row and hands its ownership to the caller, so the item has to be
    // deleted here. The same index must then go from both companion lists to keep the rows
    // aligned.
    delete listRT->takeItem(i);
    listRTPage.removeAt(i);
    listRTAltPage.removeAt(i);
}

// Asks for one ALink or keyword, starting from the value in text. Returns true only for OK with a
// non-empty answer, so clearing the field and pressing OK counts as no change. After OK, text
// holds the answer even when it is empty, so callers go by the result.
bool TfrmTagEditor::Prompt(bool alink, QString &text)
{
    TfrmGetResponse dlg(this);
    const QString caption = alink ? QStringLiteral("ALink") : TagKey("IDS_KEYWORD", "Keyword");
    dlg.setWindowTitle(caption);
    dlg.lblTitle->setText(caption + QLatin1Char(':'));
    dlg.btnHelp->setVisible(false);
    dlg.editText->setText(text);
    if (ShowModal(dlg) != QDialog::Accepted)
        return false;
    text = dlg.editText->text();
    return !text.isEmpty();
}

// Shared by the ALink and keyword pages; alink only chooses the wording of the prompt. These lists
// have no companion data, so the row text is the entire entry and Fields reads it from there.
void TfrmTagEditor::ListAdd(QListWidget *list, bool alink)
{
    QString text;
    if (Prompt(alink, text))
        list->addItem(text);
}

void TfrmTagEditor::ListEdit(QListWidget *list, bool alink)
{
    if (list->count() == 0) {
        MessageBox(TagKey("IDS_NOTHING_TO_EDIT", "There is nothing to edit."), TagKey("IDS_INFORMATION", "Information"), MB_OK);
        return;
    }
    int i = list->currentRow();
    // Follows the same rule as btnRTEditClick: with no selected row the first entry is taken and
    // made current.
    if (i < 0 || !list->item(i)->isSelected()) {
        i = 0;
        list->setCurrentRow(0);
    }
    QString text = list->item(i)->text();
    if (Prompt(alink, text))
        list->item(i)->setText(text);
}

void TfrmTagEditor::ListDelete(QListWidget *list)
{
    if (list->count() == 0) {
        MessageBox(TagKey("IDS_NOTHING_TO_DELETE", "There is nothing to delete."), TagKey("IDS_INFORMATION", "Information"), MB_OK);
        return;
    }
    const int i = list->currentRow();
    // Removes only a selected row. The item returned by takeItem no longer belongs to the list,
    // hence the delete.
    if (i >= 0 && list->item(i)->isSelected())
        delete list->takeItem(i);
}

// Takes over an image chosen for the current page's button: places the file, fills the field, then
// updates the project's file list. Does nothing if the page has no button options or the file does
// not exist.
void TfrmTagEditor::TakeButtonImage(const QString &file)
{
    TTagButtonOptions *o = ActiveOptions();
    if (!o || !QFileInfo::exists(file))
        return;
    const bool rt = m_kind == THHKind::RelatedTopics;
    // Only Related Topics images are entered in the project's file list, so the list is fetched
    // for that kind alone and the other kinds pass an empty string that PlaceTagImage leaves
    // alone.
    QString list = rt && ReadHhpFiles ? ReadHhpFiles() : QString();
    const QString before = list;
    const TPlacedImage placed = PlaceTagImage(file, rt, DirHtmlHelp, list);
    // A failed placement ends here, before the field and the project list are touched, so the tag
    // does not point to an image that was not copied.
    if (!placed.Error.isEmpty()) {
        LogMessage(placed.Error);
        MessageBox(placed.Error, TagKey("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
        return;
    }
    o->editButton->setText(placed.FieldText);
    // The list is written only if PlaceTagImage added an entry. Choosing an image that is already
    // listed therefore leaves the project as it is.
    if (rt && list != before && WriteHhpFiles)
        WriteHhpFiles(list);
    if (placed.Notice)
        MessageBox(TagKey("IDS_HHWIZ_SPLASH_INFO",
                       "Your Image has been copied to your HtmlHelp directory, not your Images directory as you may "
                       "expect. HtmlHelp does not compile this image within the .CHM file so you will need to ship "
                       "this file along with your .CHM file."),
                   TagKey("IDS_INFORMATION", "Information"), MB_OK | MB_ICONINFORMATION);
}

void TfrmTagEditor::editSCButtonButtonClick()
{
    try {
        TTagButtonOptions *o = ActiveOptions();
        if (!o)
            return;
        FileDialogOptions opt;
        // The browse button is hidden while Caption is chosen, so at this point anything other
        // than bitmap means icon.
        const bool bitmap = o->rbtnBitmap->isChecked();
        opt.title = bitmap ? TagKey("IDS_SELECT_BITMAP", "Select a Bitmap") : TagKey("IDS_SELECT_ICON", "Select an Icon");
        opt.filter = bitmap ? QStringLiteral("Bitmaps (*.bmp)|*.bmp") : QStringLiteral("Icons (*.ico)|*.ico");
        opt.initialDir = DirHtmlHelp;
        opt.fileName = o->editButton->text();
        opt.parent = this;
        // The chosen path is handed on only if the file dialog was confirmed; copying and field
        // updates are left to TakeButtonImage.
        QString file;
        if (GetOpenFileName(opt, file))
            TakeButtonImage(file);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("editSCButtonButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmTagEditor::editSplashButtonClick()
{
    try {
        FileDialogOptions opt;
        opt.title = TagKey("IDS_SELECT_BITMAP", "Select a Bitmap");
        opt.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
        opt.initialDir = DirHtmlHelp;
        opt.fileName = editSplash->text();
        opt.parent = this;
        QString file;
        if (!GetOpenFileName(opt, file) || !QFileInfo::exists(file))
            return;
        // PlaceTagImage requires a list argument but returns before using it when relatedTopics is
        // false, so an empty string is enough.
        QString unused;
        const TPlacedImage placed = PlaceTagImage(file, false, DirHtmlHelp, unused);
        if (!placed.Error.isEmpty()) {
            MessageBox(placed.Error, TagKey("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
            return;
        }
        // The field receives the bare file name, not the chosen path, since the image now lies in
        // the help folder: picking "D:/art/start.bmp" stores "start.bmp".
        editSplash->setText(placed.FieldText);
        if (placed.Notice)
            MessageBox(TagKey("IDS_HHWIZ_SPLASH_INFO", "Your Image has been copied to your HtmlHelp directory."),
                       TagKey("IDS_INFORMATION", "Information"), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("editSplashButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Common file picking for the program, WinHelp and index fields. The field changes only when the
// dialog is confirmed and the file exists; the result tells whether it did. routine is the
// caller's name and serves only to identify an exception in the log.
bool TfrmTagEditor::PickFile(const QString &title, const QString &filter, QLineEdit *field, bool nameOnly,
                             const QString &routine)
{
    try {
        FileDialogOptions opt;
        opt.title = title;
        opt.filter = filter;
        // A full path in the field opens its own folder; a bare name starts in the HtmlHelp folder.
        const QFileInfo current(field->text());
        opt.initialDir = !field->text().isEmpty() && current.isAbsolute() ? current.absolutePath() : DirHtmlHelp;
        opt.fileName = field->text();
        opt.parent = this;
        QString file;
        if (!GetOpenFileName(opt, file) || !QFileInfo::exists(file))
            return false;
        // With nameOnly the folder is dropped, so "C:/Tools/calc.exe" is stored as "calc.exe";
        // otherwise the path is stored as the dialog returned it.
        field->setText(nameOnly ? QFileInfo(file).fileName() : file);
        return true;
    } catch (const std::exception &e) {
        LogMessage(routine + QStringLiteral(" exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmTagEditor::editSCProgramButtonClick()
{
    // "|" between the filters: the two-entry list the system dialog shows.
    PickFile(TagKey("IDS_SELECT_PROGRAM", "Select a Program"), QStringLiteral("All (*.*)|*.*|Executables (*.exe)|*.exe"),
             editSCProgram, true, QStringLiteral("editSCProgramButtonClick"));
}

void TfrmTagEditor::editWTHelpFileButtonClick()
{
    // The full path is kept here, because the Test button passes this field to the viewer as it
    // stands.
    PickFile(TagKey("IDS_SELECT_WINHELP_FILE", "Select a WinHelp File"), QStringLiteral("Help Files (*.hlp)|*.hlp"),
             editWTHelpFile, false, QStringLiteral("editWTHelpFileButtonClick"));
}

void TfrmTagEditor::editIndexPathButtonClick()
{
    // The full path is kept as well, so the next browse opens in the folder of the chosen index
    // file and not in the help folder.
    PickFile(TagKey("IDS_SELECT_INDEX_FILE", "Select an Index File"), QStringLiteral("Index File (*.hhk)|*.hhk"),
             editIndexPath, false, QStringLiteral("editIndexPathButtonClick"));
}

} // namespace qv
