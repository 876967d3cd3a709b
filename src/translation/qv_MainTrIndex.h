#pragma once
// The index translation page (tab Index of translation mode): the translated keywords of the
// loaded language with the original and the translation of the focused one, its revision and
// its status.

#include "translation/qv_MainTrList.h"
#include "translation/qv_TrPages.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLineEdit;

namespace qv {

class TfrmMainTrIndex : public QWidget, public TTrPage {
    Q_OBJECT
public:
    explicit TfrmMainTrIndex(TTrListHost &host, QWidget *parent = nullptr);
    ~TfrmMainTrIndex() override;

    TTrListPage L;
    VirtualTree *vtTrI = nullptr;
    QLineEdit *fldTrIndexOriginal = nullptr, *fldTrIndexTranslated = nullptr;
    QComboBox *fldRevisionK = nullptr;
    QLabel *labTranslation = nullptr, *labTranslated = nullptr, *labOriginal = nullptr;
    QToolButton *btnTrKStatusRed = nullptr, *btnTrKStatusAmber = nullptr, *btnTrKStatusGreen = nullptr;
    QMenu *popTrI = nullptr;
    QAction *mnuTrIExportToXML = nullptr, *mnuTrIImportFromXML = nullptr, *mnuTrISeparator = nullptr,
            *popTrTPrintTranslationList = nullptr;
    // The index section's XML export and import; the items stay disabled while unset.
    void SetXmlCommands(std::function<void()> exportToXml, std::function<void()> importFromXml);

    // TTrPage
    QWidget *RootPanel() override { return this; }
    void LoadFields() override;
    void SaveChanges() override;
    void ClearFields() override;
    void LoadInternationalStrings() override;
    bool HasUnsavedEdits() override;

    void FormCreate();
    void SynchTrIndexWithCurrentTrIndexEntry() { L.Synch(); }
    void vtTrIFocusChanged(VirtualNode *node);
    void vtTrIChange(VirtualNode *node);
    void btnTrKStatusRedClick() { StatusClick(0); }
    void btnTrKStatusAmberClick() { StatusClick(1); }
    void btnTrKStatusGreenClick() { StatusClick(2); }
    // Before the key takes effect; true when the key counted and the keyword turned green.
    bool fldTrIndexTranslatedKeyDown(const QKeyEvent &event);
    void popTrTPrintTranslationListClick();
    // The language's revisions into fldRevisionK (the language load fills it, not the page).
    void FillRevisionBox(const QStringList &revisions);
    void MoveToNeighbour(bool forward);

private:
    void StatusClick(int status);
    // Writes the fields into the row the dataset stands on when they differ from it.
    void SaveEntry(const QString &logPrefix);
    std::function<void()> m_exportXml, m_importXml;
};

} // namespace qv
