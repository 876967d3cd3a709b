#pragma once
// The four document pages of the Documentation tab (front cover, foreword, appendix, back
// cover): one class, told apart by their line of the member table. Each shows its translation
// editor beside the original in a frame of four margin panels, with its status group, its copy
// button and the pictures of the translation editor rebuilt from the translation's images.

#include "platform/richtext/RVControl.h"
#include "translation/qv_TrPageKit.h"

#include <vector>

class QLabel;
class QToolButton;

namespace qv {

class RichViewEdit;
class TqvHotImage;

struct TTrDocMemberInfo {
    const char *Form;             // "TfrmMainTrDocFC"
    const char *Panel;            // "pnlTrDocFC"
    const char *Translation;      // "rvTrFrontCover"
    const char *Original;         // "rvTrFrontCoverOriginal"
    const char16_t *TranslationField, *OriginalField, *StatusField;
    const char *StatusPrefix;     // "btnTrDocFrontCoverStatus"
    const char *CopyButton;       // "btnCopyOriginalToTrDocFC"
    const char *CopyRoutine;      // "btnCopyOriginalToTrDocFCClick"
    const char *MarginPrefix;     // "pnlFrontCover": ...Top, ...Right, ...Left, ...Bottom
    const char *Warning;          // the reduction rule's log line
    bool RightToLeft;             // the right-to-left switch reaches its translation editor
    int CopyNo, TranslationNo, OriginalNo;
};

// The four lines, front cover, foreword, appendix, back cover.
const std::vector<TTrDocMemberInfo> &TrDocMembers();

class TfrmMainTrDocMember : public TTrFormPage {
public:
    TfrmMainTrDocMember(TTrPageHost &host, const TTrDocMemberInfo &info);
    ~TfrmMainTrDocMember() override;
    const TTrDocMemberInfo &Info() const { return m_info; }

    void PrepareControls() override;
    // Called by the documentation container.
    void LoadFields() override;
    void SaveChanges() override;
    void SetRTL() override;
    void LoadInternationalStrings() override;
    bool HasUnsavedEdits() override;

    void CopyOriginalClick();
    // The translation editor's control action: the pictures after a load.
    void ControlAction(RVControlAction action, RVControl *control);
    // The picture of a resized image, rebuilt at the control's size.
    void LoadAndAssignImage(const QString &file, TqvHotImage &image);
    void hsImageClick(TqvHotImage *image);
    void hsImageEndDock(TqvHotImage *image);

    RichViewEdit *Translation() const { return m_tr; }
    RichViewEdit *Original() const { return m_orig; }
    TTrStatusGroup Status;
    QToolButton *CopyButton = nullptr;
    QLabel *labTranslation = nullptr, *labOriginal = nullptr;

private:
    QString ImagesFolder() const;
    const TTrDocMemberInfo &m_info;
    RichViewEdit *m_tr = nullptr, *m_orig = nullptr;
    QList<QWidget *> m_margins;
};

extern TfrmMainTrDocMember *frmMainTrDocFC, *frmMainTrDocFW, *frmMainTrDocAppendix, *frmMainTrDocBC;

} // namespace qv
