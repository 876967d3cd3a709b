#pragma once
// The variables translation page (tab Variables of translation mode): the text variables of
// the loaded language, each value a rich-text document, the translation editable beside the
// read-only original.

#include "translation/qv_MainTrList.h"
#include "translation/qv_TrPages.h"

#include <QWidget>
#include <memory>

class QAction;

namespace qv {

class RichViewEdit;

class TfrmMainTrV : public QWidget, public TTrPage {
    Q_OBJECT
public:
    explicit TfrmMainTrV(TTrListHost &host, QWidget *parent = nullptr);
    ~TfrmMainTrV() override;

    TTrListPage L;
    VirtualTree *vtTrV = nullptr;
    std::shared_ptr<RVStyle> rvsV;
    RichViewEdit *rvTrV = nullptr, *rvTrVOriginal = nullptr;
    QComboBox *fldRevisionV = nullptr;
    QLabel *labTranslation = nullptr, *labOriginal = nullptr;
    QToolButton *btnTrVStatusRed = nullptr, *btnTrVStatusAmber = nullptr, *btnTrVStatusGreen = nullptr;
    QMenu *popTrV = nullptr;
    QAction *popTrTPrintTranslationList = nullptr;

    // TTrPage
    QWidget *RootPanel() override { return this; }
    RichViewEdit *Editor(const QString &name) override;
    void LoadFields() override;
    void SaveChanges() override;
    void ClearFields() override;
    void AssignRevisionComboItems(const QStringList &revisions) override;
    void LoadInternationalStrings() override;
    bool HasUnsavedEdits() override;

    void FormCreate() { LoadInternationalStrings(); }
    bool SynchTrVWithCurrentTrVEntry() { return L.Synch(); }
    void vtTrVFocusChanged(VirtualNode *node);
    // Saves the focused variable whenever it is called (the list's change event, Save All).
    void vtTrVChange(VirtualNode *node);
    void btnTrVStatusRedClick() { StatusClick(0); }
    void btnTrVStatusAmberClick() { StatusClick(1); }
    void btnTrVStatusGreenClick() { StatusClick(2); }
    void popTrTPrintTranslationListClick();
    void MoveToNeighbour(bool forward);

private:
    void StatusClick(int status);
};

} // namespace qv
