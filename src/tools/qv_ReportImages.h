#pragma once
// "Images Report": which image files the project uses and where. A summary by file type of
// the images folder and of the images in use, every image in use with a preview and the
// pages that use it, the images of each topic and popup, and the images pages use that the
// folder lacks. It reads the project's Images table; its refresh rebuilds that table for
// every page first.

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QList>

#include <array>
#include <exception>
#include <functional>
#include <optional>

class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace qv {

class TPagePickingTrees;
class Tdm;
class VirtualTree;
struct VirtualNode;
using PVirtualNode = VirtualNode *;

// What the report asks of the main window.
class TImagesReportHost {
public:
    virtual ~TImagesReportHost() = default;
    // The project's images folder.
    virtual QString ImagesFolder() = 0;
    // The page icons (by number) of the trees and lists.
    virtual QList<QIcon> PageImages() { return {}; }
    // Stores every page open in the editors, so that stored text is what the author sees;
    // false when a page could not be stored.
    virtual bool SaveAllPages() { return true; }
    // Rebuilds the Images rows of one page ("T" or "P" followed by its ID) from its text.
    virtual void RefreshPageImages(const QString &pageKey) = 0;
    // The same for several pages in their order; a page whose text cannot be read is told to
    // failed and the others go on. A host may read the pages' texts side by side.
    virtual void RefreshPagesImages(const QStringList &pageKeys,
                                    const std::function<void(const QString &, const std::exception &)> &failed)
    {
        for (const QString &key : pageKeys) {
            try {
                RefreshPageImages(key);
            } catch (const std::exception &e) {
                failed(key, e);
            }
        }
    }
    // Once a refresh is done: the contents tab, the tree collapsed, its first page selected.
    virtual void ShowFirstContentsPage() {}
    // Shows the page in the main window (behind the dialog).
    virtual void OpenPage(bool topic, int id) = 0;
    virtual void ShowHelp(int /*context*/) {}
};

// A picture centred and scaled down in proportion to fit; the picture itself is kept.
class TImagePreview : public QLabel {
public:
    explicit TImagePreview(QWidget *parent = nullptr);
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Fit();
    QImage m_picture;
};

// "Size in KB" of a byte count: 0 stays 0, anything else below 1024 is 1.
qint64 ImageSizeInKB(qint64 bytes);
// A figure with "," between its thousands.
QString WithThousands(qint64 value);

class TfrmReportImages : public QDialog {
    Q_OBJECT
public:
    // The four file types of the tables, then the total row.
    enum { kJpg, kGif, kPng, kBmp, kTotal, kRows };

    TfrmReportImages(TImagesReportHost &host, Tdm *dm, QWidget *parent = nullptr);

    // Set by the opener: the page to select first.
    bool StartPageIsTopic = true;
    int StartPageID = 0;

    QTabWidget *pc = nullptr;
    QWidget *tsSummary = nullptr, *tsAllImages = nullptr, *tsTopics = nullptr, *tsPopups = nullptr, *tsMissing = nullptr;
    QLabel *labProjectSummary = nullptr, *labAvailable = nullptr, *labHtmlHelp = nullptr;
    QLabel *labTotalImagesInUseNumber = nullptr, *labAvailableNumber = nullptr, *labTotalMissingNumber = nullptr;
    QStackedWidget *pcS = nullptr;
    QWidget *tsAll = nullptr, *tsHtmlHelp = nullptr;
    // "All files available in your "Images" folder" and "All files in use in your Project".
    std::array<QLabel *, kRows> labProjNumber{}, labProjSize{}, labInUseNumber{}, labInUseSize{};
    VirtualTree *vtNames = nullptr, *vtTP = nullptr, *vtMissingNames = nullptr, *vtMissingTP = nullptr;
    VirtualTree *vtC = nullptr, *vtP = nullptr, *vtCI = nullptr, *vtPI = nullptr;
    TImagePreview *imgPreview = nullptr, *imgCPreview = nullptr, *imgPPreview = nullptr;
    QPushButton *btnRefreshReport = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    void FormShow();
    // The "All files available" table from the images folder.
    void CountAvailableImages();
    void LoadImageNames();
    void btnRefreshReportClick();
    void vtNamesFocusChanged(PVirtualNode node);
    void vtMissingNamesFocusChanged(PVirtualNode node);
    void vtCFocusChanged(PVirtualNode node);
    void vtPFocusChanged(PVirtualNode node);
    void vtCIFocusChanged(PVirtualNode node);
    void vtPIFocusChanged(PVirtualNode node);
    void vtTPDblClick();
    void vtMissingTPDblClick();
    void labProjectSummaryClick();
    void labHtmlHelpClick();
    void labAvailableClick();

    bool ReportReady() const { return m_reportReady; }
    int MissingCount() const { return m_missing; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PagesUsing(PVirtualNode node, VirtualTree &names, VirtualTree &pages, TImagePreview *preview);
    // The title of a topic or popup as dm.dsT or dm.dsP holds it; invalid for none.
    QVariant TitleOf(bool topic, int id);
    void ImagesOfPage(PVirtualNode node, bool topic);
    void ShowPreview(VirtualTree &tree, PVirtualNode node, TImagePreview &preview);
    void OpenPageOf(VirtualTree &pages);
    void SelectStartPage();
    VirtualTree *MakeList(QWidget *parent, const char *name);

    TImagesReportHost &m_host;
    Tdm *m_dm;
    TPagePickingTrees *m_pick = nullptr;
    std::array<std::optional<QHash<qint64, QVariant>>, 2> m_titles; // topics, popups; taken once per load
    bool m_reportReady = false, m_shown = false;
    int m_missing = 0;
};

} // namespace qv
