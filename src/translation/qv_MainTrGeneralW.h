#pragma once
// The windows translation page (tab Windows of the general page): the output windows of the
// loaded language with their title and the two custom HTML Help button captions. Each text is
// saved the moment the translator changes it; the first edit of an untranslated window marks
// it part-translated.

#include "translation/qv_MainTrList.h"
#include "translation/qv_TrPages.h"

#include <QWidget>

class QAction;
class QGroupBox;
class QLineEdit;

namespace qv {

class TfrmMainTrGeneralW : public QWidget, public TTrPage {
    Q_OBJECT
public:
    explicit TfrmMainTrGeneralW(TTrListHost &host, QWidget *parent = nullptr);
    ~TfrmMainTrGeneralW() override;

    TTrListPage L;
    VirtualTree *vtTrW = nullptr;
    QLineEdit *fldTrWTitle = nullptr, *fldTrWTitleOriginal = nullptr, *fldTrWB1 = nullptr, *fldTrWB2 = nullptr,
              *fldTrWB1Original = nullptr, *fldTrWB2Original = nullptr;
    QGroupBox *grpHtmlHelpSpecific = nullptr, *grpOrigHtmlHelpSpecific = nullptr;
    QLabel *labWindowTitle = nullptr, *labOrigWindowTitle = nullptr, *labCustom1Cap = nullptr, *labCustom2Cap = nullptr,
           *labOrigCustom1Cap = nullptr, *labOrigCustom2Cap = nullptr, *labTranslation = nullptr, *labOriginal = nullptr;
    QComboBox *fldRevisionW = nullptr;
    QToolButton *btnTrWStatusRed = nullptr, *btnTrWStatusAmber = nullptr, *btnTrWStatusGreen = nullptr;
    QMenu *popTrW = nullptr;
    QAction *popTrTPrintTranslationList = nullptr;

    // TTrPage: the general page clears the fields; nothing waits for Save All here.
    QWidget *RootPanel() override { return this; }
    void LoadFields() override;
    void AssignRevisionComboItems(const QStringList &revisions) override;
    void LoadInternationalStrings() override;

    void FormCreate() { LoadInternationalStrings(); }
    bool SynchTrWWithCurrentTrWEntry() { return L.Synch(); }
    void vtTrWFocusChanged(VirtualNode *node);
    void fldTrWTitleChange() { FieldChange(fldTrWTitle, QStringLiteral("TranslatedTitle"), QStringLiteral("fldTrWTitleChange")); }
    void fldTrWB1Change() { FieldChange(fldTrWB1, QStringLiteral("TranslatedHJump1Caption"), QStringLiteral("fldTrWB1Change")); }
    void fldTrWB2Change() { FieldChange(fldTrWB2, QStringLiteral("TranslatedHJump2Caption"), QStringLiteral("fldTrWB2Change")); }
    void fldRevisionWSelect();
    void btnTrWStatusRedClick() { StatusClick(0); }
    void btnTrWStatusAmberClick() { StatusClick(1); }
    void btnTrWStatusGreenClick() { StatusClick(2); }
    void popTrTPrintTranslationListClick();
    void MoveToNeighbour(bool forward);

private:
    bool MayWrite() const;
    void FieldChange(QLineEdit *field, const QString &column, const QString &routine);
    void StatusClick(int status);
};

} // namespace qv
