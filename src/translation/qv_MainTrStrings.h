#pragma once
// The project strings page (tab Strings of translation mode). Its upper half is the author's:
// the project's strings with the fields and the notes of the focused one, and the commands to
// add, edit, delete and import strings. Its lower half is the translator's: the loaded
// language's translated strings with the original and the translation of the focused one, its
// revision and status, the clipboard buttons and a read-only copy of the notes.

#include "translation/qv_MainTrList.h"
#include "platform/richtext/RVControl.h"
#include "translation/qv_TrPages.h"

#include <QWidget>
#include <functional>

class QAction;
class QClipboard;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qv {

class RichViewEdit;
class RVControl;
class TfrmAddString;

class TfrmMainTrStrings : public QWidget, public TTrPage {
    Q_OBJECT
public:
    explicit TfrmMainTrStrings(TTrListHost &host, QWidget *parent = nullptr);
    ~TfrmMainTrStrings() override;

    TTrListPage T; // the translated strings, vtTrS
    TTrListPage S; // the project strings, vtS
    VirtualTree *vtTrS = nullptr, *vtS = nullptr;

    // The project half.
    QWidget *pnlProjectStringsCaption = nullptr;
    QLabel *labProjectStrings = nullptr, *labStringID = nullptr, *labString = nullptr, *labNotes = nullptr;
    QGroupBox *grpStringFields = nullptr;
    QLineEdit *fldStringID = nullptr, *fldString = nullptr;
    RichViewEdit *rvNotes = nullptr;
    QToolButton *btnAddString = nullptr, *btnEditString = nullptr, *btnDeleteString = nullptr, *btnImportStrings = nullptr,
                *btnWriteEnglishFiles = nullptr, *btnCompileRCFile = nullptr;
    // The translation half.
    QGroupBox *grpTr = nullptr;
    QLabel *labTranslation = nullptr, *labTranslated = nullptr, *labOriginal = nullptr, *labOriginalStringSize = nullptr,
           *labStringSize = nullptr;
    QLineEdit *fldTrStringOriginal = nullptr, *fldTrStringTranslated = nullptr;
    QComboBox *fldRevisionS = nullptr;
    QToolButton *btnTrStringsStatusRed = nullptr, *btnTrStringsStatusAmber = nullptr, *btnTrStringsStatusGreen = nullptr;
    QToolButton *btnExportStrings = nullptr, *btnCopy = nullptr, *btnPaste = nullptr, *btnCopyOriginalString = nullptr,
                *btnCopyTranslationString = nullptr, *btnPasteTranslation = nullptr, *btnSelectAll = nullptr,
                *btnTranslateString = nullptr, *btnCheckTranslation = nullptr;
    QWidget *pnlTrNotes = nullptr;
    RichViewEdit *rvTrNotes = nullptr;
    QMenu *popTrT = nullptr;
    QAction *mnuTrExportToXML = nullptr, *mnuTrImportFromXML = nullptr, *popTrTPrintTranslationList = nullptr;

    // Page state.
    int &LoadedID = T.LoadedID;
    int &LoadedStringID = S.LoadedID;
    bool UntranslatedFlag = false;
    bool InTreeUpdate = false;
    bool ForceStringSave = false;
    // The developer marker lies beside the program: the UI-text buttons show, the export ends
    // with "$THE_END".
    bool DeveloperMode = false;
    // The strings section's XML export and import, and the machine-translation buttons; each
    // control stays disabled while its command is unset.
    void SetXmlCommands(std::function<void()> exportToXml, std::function<void()> importFromXml);
    void SetTranslateCommands(std::function<void()> translate, std::function<void()> check);
    // The two machine-translation buttons' work, on the main window's translation panel
    // (translation/qv_TranslateStrings.cpp).
    void btnTranslateStringClick(class TTranslatePanel &panel);
    void btnCheckTranslationClick(class TTranslatePanel &panel);
    // The clipboard the buttons use (tests hand a failing one).
    std::function<QClipboard *()> Clipboard;

    // TTrPage
    QWidget *RootPanel() override { return this; }
    RichViewEdit *Editor(const QString &name) override;
    void SetFieldFont(const QString &fontName) override;
    void LoadFields() override;
    void SaveChanges() override;
    void AssignRevisionComboItems(const QStringList &revisions) override;
    void LoadInternationalStrings() override;
    bool HasUnsavedEdits() override;

    void FormCreate();
    // The captions with their counts.
    void ShowProjectStringsCount();
    void ShowTranslationCount();

    // The translated strings.
    bool SynchTrStringsWithCurrentTrStringEntry();
    void vtTrSFocusChanged(VirtualNode *node);
    void vtTrSChange(VirtualNode *node);
    void btnTrStringsStatusRedClick() { StatusClick(0); }
    void btnTrStringsStatusAmberClick() { StatusClick(1); }
    void btnTrStringsStatusGreenClick() { StatusClick(2); }
    void fldTrStringTranslatedKeyDown(const QKeyEvent &event);
    void fldTrStringTranslatedChange();
    void btnCopyClick();
    void btnPasteClick();
    void btnCopyOriginalStringClick();
    void btnCopyTranslationStringClick();
    void btnPasteTranslationClick();
    void btnSelectAllClick();
    void popTrTPrintTranslationListClick();

    // The project strings.
    void vtSFocusChanged(VirtualNode *node);
    void vtSChange(VirtualNode *node);
    void btnAddStringClick();
    void btnEditStringClick();
    void btnDeleteStringClick();
    // Reloads vtS: the ready flag cleared and set again, the entry with the ID focused (the
    // first when none has it) and loaded afresh, the count refreshed.
    void ReloadProjectStrings(int focusID = 0);
    // Shows the add or edit dialog modally (tests answer it through the dialog hook).
    std::function<int(TfrmAddString &)> ShowAddString;

    // The strings text files and the UI-text resource writer (qv_MainTrStrings_Files.cpp).
    void btnExportStringsClick();
    void btnImportStringsClick();
    void btnWriteEnglishFilesClick();
    void btnCompileRCFileClick();
    // Runs after each line of an import (tests make the import fail there).
    std::function<void(int posted)> ImportRowHook;

    // Notes documents into an editor: compressed or plain RVF; false when they could not be read.
    bool LoadNotes(RichViewEdit &editor, const QByteArray &blob);
    void rvNotesControlAction(RichViewEdit &editor, RVControlAction action, RVControl *control);
    void rvNotesEnter();

private:
    void StatusClick(int status);
    void WarnIfOver255(int length);
    QClipboard *Board() const;
    void SaveTranslatedString(bool fromChange);
    std::function<void()> m_exportXml, m_importXml, m_translate, m_check;
};

} // namespace qv
