#pragma once
// Status Images: the status image lists of a (possibly shared) folder, each an INI text file
// naming up to 20 bitmaps with captions; the project's list, the switch that shows status
// images, a preview in the main window and the reset of every page to one status.

#include <QDialog>
#include <QImage>
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace qv {

class TDataHost;
class Tdm;
class VirtualTree;
struct VirtualNode;
using PVirtualNode = VirtualNode *;

// The eight lines of a new list, each ended by CR LF.
QByteArray NewStatusImageListBytes();

class TfrmStatusImages : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 20;
    // host: the project's properties, the status-image switch, the trees; dm: its page rows.
    TfrmStatusImages(TDataHost &host, Tdm *dm, QWidget *owner = nullptr);

    // A quick backup of the project before the reset; raises when it fails.
    std::function<void(const QString &reason)> BackupProjectNow;
    // The program's help at a context number.
    std::function<void(int context)> OnHelp;

    QLabel *labFolder = nullptr, *labLists = nullptr, *labInfo = nullptr, *labImage = nullptr, *labCaption = nullptr,
           *labDisabled = nullptr;
    QLineEdit *fldStatusImages = nullptr;
    QToolButton *fldStatusImagesButton = nullptr;
    VirtualTree *vt = nullptr;
    QCheckBox *xbxEnableStatusImages = nullptr;
    std::array<QLineEdit *, kRows> fldImage{};
    std::array<QToolButton *, kRows> fldImageButton{};
    std::array<QLabel *, kRows> img{};
    std::array<QLineEdit *, kRows> fldCaption{};
    QMenu *popList = nullptr;
    QPushButton *btnSave = nullptr, *btnNewImageList = nullptr, *btnRenameImageList = nullptr,
                *btnDeleteImageList = nullptr, *btnEnableStatusImages = nullptr, *btnPreview = nullptr,
                *btnResetAll = nullptr, *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    void FormShow();
    void FillStatusImagesList();
    void fldStatusImagesButtonClick();
    void vtFocusChanging(PVirtualNode oldNode, PVirtualNode newNode, bool &allowed);
    void vtFocusChanged(PVirtualNode node);
    // Row n from 1.
    void fldImageButtonClick(int n);
    void PickImage(int n, const QString &file);
    void fldImage01Change(QWidget *field);
    bool SaveStatusImagesList();
    int GetStartingRow() const;
    void InsertRow1Click();
    void popDeleteRowClick();
    void btnNewImageListClick();
    void btnDeleteImageListClick();
    void btnRenameImageListClick();
    void btnEnableStatusImagesClick();
    void btnPreviewClick();
    void btnOKClick();
    void btnResetAllClick();

    bool ListModified() const { return m_listModified; }
    const QString &CurrentListName() const { return m_currentListName; }
    const QImage &Picture(int n) const { return m_pictures.at(size_t(n - 1)); }
    QString ListFile(const QString &name) const;
    // The entry of a list name; null when none.
    PVirtualNode EntryOf(const QString &name) const;
    QString EntryName(PVirtualNode node) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadList(PVirtualNode node);
    void SetPicture(int n, const QImage &image);
    void ClearRow(int n);
    void ReloadPictures();
    void ShowEnableState();
    QString AskName(const QString &caption, const QString &label, const QString &text);

    TDataHost &m_host;
    Tdm *m_dm;
    std::array<QImage, kRows> m_pictures;
    bool m_listsLoaded = false, m_listModified = false, m_loadingList = false, m_shown = false;
    QString m_currentListName;
};

} // namespace qv
