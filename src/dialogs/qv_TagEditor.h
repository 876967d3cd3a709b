#pragma once
// The tag editor of HTML Help controls: one page per kind (only the opener's page shows),
// the OK checks, the image pickers, the three related-topic lists kept in step, and the
// related-topic entry dialog.

#include "dialogs/qv_HtmlHelpTag.h"
#include "platform/forms/HtmlSourceEdit.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace qv {

// The display and button options a page shows.
struct TTagButtonOptions {
    QRadioButton *rbtnHidden = nullptr, *rbtnAsButton = nullptr;
    QRadioButton *rbtnCaption = nullptr, *rbtnBitmap = nullptr, *rbtnIcon = nullptr;
    QLabel *labButton = nullptr;
    QLineEdit *editButton = nullptr;
    QToolButton *btnBrowse = nullptr;
};

// Where a picked button image ends up, and what the field then shows.
struct TPlacedImage {
    QString FieldText;      // "Images\name" on the Related Topics page, else the name
    bool Copied = false;
    bool Notice = false;    // the HtmlHelp-folder notice is due
    QString Error;          // a failed copy; the field and the file list stay as they were
};

// Places a picked image: into "Images" of the HtmlHelp folder on the Related Topics page
// (adding "Images\name" to the extra HTML Help files once), else into the HtmlHelp folder.
TPlacedImage PlaceTagImage(const QString &file, bool relatedTopics, const QString &dirHtmlHelp, QString &hhpFiles);

// The WinHelp viewer's arguments for Test, each value its own argument so that a typed value
// cannot add switches: "-p", or "-w" and the window; "-n" and the HelpID; the file.
QStringList WinHelpTestArguments(bool popup, const QString &window, const QString &helpID, const QString &file);

class TfrmEditRelatedTopic : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditRelatedTopic(QWidget *parent = nullptr);
    QLineEdit *fldTopic = nullptr, *fldTitle = nullptr, *fldAlt = nullptr;
    QToolButton *btnTopic = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    // The page picker; by default the link dialog in its page-picker mode. Gives the target
    // and the title.
    std::function<bool(QString &target, QString &title)> PickTopic;
    void btnOKClick();
    void fldTopicButtonClick();
};

class TfrmTagEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTagEditor(QWidget *parent = nullptr);

    // The opener's two ways in.
    void OpenNew(THHKind kind);
    void OpenExisting(THHKind kind, const QStringList &lines);
    THHKind Kind() const { return m_kind; }
    // The composed lines after OK (the tag text).
    QStringList TagLines() const;
    int HelpContext() const;

    // Field values of the active page and back.
    THHTagFields Fields() const;
    void LoadFields(const THHTagFields &f);

    // Settings the dialog needs from the project.
    THHTagSettings Settings;
    QString DirHtmlHelp;
    std::function<QString()> ReadHhpFiles;
    std::function<void(const QString &)> WriteHhpFiles;
    std::function<bool(QString &target, QString &title)> PickTopic;
    QStringList WindowNames;
    // The program that shows .hlp files for Test; empty when none is set up.
    QString WinHelpViewer;
    // Starts a program detached; replaceable for tests.
    std::function<bool(const QString &program, const QStringList &args)> StartProgram;

    // Controls, named as the form names them.
    QStackedWidget *pc = nullptr;
    THtmlSourceEdit *mHTML = nullptr;
    TTagButtonOptions optSC, optRT, optCW, optAL, optKS, optWT, optTC;
    QTabWidget *pcShortCut = nullptr;
    QLineEdit *editSCProgram = nullptr, *editSCParameters = nullptr, *editSCClass = nullptr;
    QComboBox *cbxSCMessage = nullptr;
    QLineEdit *editSCWparam = nullptr, *editSCLparam = nullptr, *editSCErrorFile = nullptr;
    QCheckBox *xboxMenu = nullptr, *xboxForceMenu = nullptr;
    QListWidget *listRT = nullptr;
    QStringList listRTPage, listRTAltPage;   // kept in step with listRT
    QCheckBox *xboxALMenu = nullptr, *xboxALForceMenu = nullptr;
    QListWidget *listALinks = nullptr;
    QLineEdit *editALinkChmFile = nullptr;
    QCheckBox *xboxKSMenu = nullptr, *xboxKSForceMenu = nullptr;
    QListWidget *listKS = nullptr;
    QLineEdit *editKSChmFile = nullptr;
    QLineEdit *editSplash = nullptr;
    QComboBox *cboxDelay = nullptr;
    QRadioButton *rbtnWTPopup = nullptr, *rbtnWTInWindow = nullptr;
    QComboBox *editWWindow = nullptr;
    QLineEdit *editWTHelpFile = nullptr, *editWTHelpID = nullptr;
    QPushButton *btnTestWinHelp = nullptr;
    QLineEdit *editTCwparam = nullptr, *editTClparam = nullptr;
    QLineEdit *editIndexPath = nullptr, *editIndexWidth = nullptr, *editIndexHeight = nullptr;
    QCheckBox *cbxIndexDimensionsPercentage = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // Handlers.
    void btnOKClick();
    void btnRTAddClick();
    void btnRTEditClick();
    void btnRTDeleteClick();
    void btnKSAddClick() { ListAdd(listKS, false); }
    void btnKSEditClick() { ListEdit(listKS, false); }
    void btnKSDeleteClick() { ListDelete(listKS); }
    void btnALAddClick() { ListAdd(listALinks, true); }
    void btnALEditClick() { ListEdit(listALinks, true); }
    void btnALDeleteClick() { ListDelete(listALinks); }
    // Takes a picked button image for the active page.
    void TakeButtonImage(const QString &file);
    void editSCButtonButtonClick();
    void editSplashButtonClick();
    void editSCProgramButtonClick();
    void editWTHelpFileButtonClick();
    void editIndexPathButtonClick();
    void FocusTagText();
    void btnTestWinHelpClick();

private:
    QWidget *MakeButtonOptions(QWidget *page, TTagButtonOptions &o);
    TTagButtonOptions *ActiveOptions();
    const TTagButtonOptions *ActiveOptions() const;
    bool CheckPage();
    bool Warn(const QString &text, QWidget *focus);
    void ListAdd(QListWidget *list, bool alink);
    void ListEdit(QListWidget *list, bool alink);
    void ListDelete(QListWidget *list);
    bool Prompt(bool alink, QString &text);
    // The open dialog for a file field; true when a file was chosen (name alone or full path).
    // A file chosen into the field (its bare name with nameOnly); an error is logged under
    // the routine's name.
    bool PickFile(const QString &title, const QString &filter, QLineEdit *field, bool nameOnly, const QString &routine);
    bool EditTopic(QString &title, QString &page, QString &alt);
    void ShowPage(THHKind kind);
    THHKind m_kind = THHKind::Tag;
    QStringList m_lines;
};

} // namespace qv
