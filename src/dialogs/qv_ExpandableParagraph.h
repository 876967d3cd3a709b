#pragma once
// "Expandable Paragraph": whether the paragraph starts hidden or visible, and the two image
// file names shown beside its link. The images are file names inside the templates' images
// folder; the dialog writes nothing but the project's default pair. OK is modal result 1.

#include <QDialog>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qv {

// One quick-selection pair: caption key, hidden and visible image.
struct TExpandableImagePair {
    const char *captionKey;
    const char *caption;
    const char *hidden;
    const char *visible;
};
// The 22 built-in pairs in list order.
const std::vector<TExpandableImagePair> &ExpandableImagePairs();

// The file a stored image name stands for: a single file name inside folder, matched
// ignoring case; a name with a folder part (or one that leaves the folder) counts as missing.
std::optional<QString> ExpandableImageFile(const QString &folder, const QString &name);

class TfrmExpandableParagraph : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExpandableParagraph(QWidget *parent = nullptr);
    QRadioButton *rbtHidden = nullptr, *rbtVisible = nullptr;
    QLineEdit *fldHiddenImage = nullptr, *fldVisibleImage = nullptr;
    QToolButton *btnHiddenBrowse = nullptr, *btnVisibleBrowse = nullptr;
    QLabel *imgHidden = nullptr, *imgVisible = nullptr;
    QListWidget *listImages = nullptr;
    QGroupBox *grpState = nullptr, *grpImages = nullptr, *grpCommon = nullptr;
    QLabel *lblHidden = nullptr, *lblVisible = nullptr, *lblNote = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    QToolButton *btnHelp = nullptr;

    // Set by the caller before showing: the templates' "Images" folder and the writer of
    // the numbered project properties (21 hidden, 22 visible).
    QString ImagesFolder;
    std::function<void(int, const QString &)> SetProjectProperty;

    void FormCreate();
    void FormShow();
    void btnOKClick();
    void btnHelpClick();
    void fldHiddenImageButtonClick();
    void fldVisibleImageButtonClick();
    void listImagesSelectItem(QListWidgetItem *item);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void LoadQuickImage(const QString &hidden, const QString &visible);
    void Browse(QLineEdit *box, QLabel *preview, int property);
    bool m_shown = false;
};

// Presets the dialog for editing a paragraph from its Links row: LinkToCS the hidden image,
// HelpFile the visible one (the project's default pair, properties 21 and 22, when empty),
// Visible checked unless Bookmark is "none".
void PresetFromLinkRow(TfrmExpandableParagraph &f, const QString &linkToCS, const QString &helpFile,
                       const QString &bookmark, const std::function<QString(int)> &projectProperty);

} // namespace qv
