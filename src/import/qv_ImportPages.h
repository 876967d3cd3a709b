#pragma once
// "Import Pages": topics and popups checked in another project or a translation database
// copied into the open project, with their place in the contents, and what their text refers
// to (links, text variables, conditions, expandable paragraphs, images) made the project's own.

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class DataSet;
class RVDocument;
class TMainHost;
class TPagePickingTrees;
class Tdm2;
class VirtualTree;

// What the import needs of the main window beyond the common host.
class TImportPagesHost {
public:
    TImportPagesHost() = default;
    virtual ~TImportPagesHost() = default;
    TImportPagesHost(const TImportPagesHost &) = delete;
    TImportPagesHost &operator=(const TImportPagesHost &) = delete;

    virtual TMainHost &Main() = 0;
    // The window's page icons by number.
    virtual QList<QIcon> PageImages() = 0;
    // The window's trees reloaded and the project's start page (or the first one) open.
    virtual void RefreshAfterImport() = 0;
};

class TTakenPageIds;

// The state of one import run.
struct TImportPagesRun {
    QStringList SourceIDs, NewIDs;         // parallel: source row ID, new row ID
    QMap<QString, QString> ExpandableLinks; // source LinkID -> new LinkID of "X" links
    QHash<QString, QString> Renamed;        // lower-case old context string -> new one
    QList<int> NewLinkIDs;                  // the Links rows written by this run
    QHash<QString, int> FirstAt;            // source row ID -> its first place in SourceIDs
    // The open project's links, LinkID -> LinkFromCS folded as the column compares it (rows
    // without one left out), read on first use and told of the links the run adds.
    QHash<int, QString> LinkFrom;
    bool LinksRead = false;
    // The HelpIDs and context strings the open project's topics and popups hold (made on
    // first use), so that each page's clash test asks no query.
    std::shared_ptr<TTakenPageIds> TopicIds, PopupIds;
};

class TfrmImportPages : public QDialog {
public:
    explicit TfrmImportPages(TImportPagesHost &host, QWidget *owner = nullptr);
    ~TfrmImportPages() override;

    QLabel *labProject = nullptr;
    QLineEdit *fldSelectProject = nullptr;
    QToolButton *fldSelectProjectButton = nullptr, *btnHelp = nullptr;
    TPagePickingTrees *Trees = nullptr;
    VirtualTree *vtC = nullptr, *vtP = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    QString SourceImagesFolder, TargetImagesFolder;

    void FormShow();
    void fldSelectProjectButtonClick();
    void btnOKClick();
    void btnHelpClick();

    // The source opened and both trees loaded; false (with its message) when not.
    bool LoadSource(const QString &file);
    bool ImportSourceIsTranslation() const;
    Tdm2 &Source() { return *m_source; }

    // One region of a new page through the whole pipeline; public for the tests.
    void FreeIds(const QString &table, qint64 &helpId, QString &cs, TImportPagesRun &run);
    QByteArray ProcessRegion(const QByteArray &blob, const QString &newContextString, TImportPagesRun &run);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ImportTopic(int tableId, int &sequence, TImportPagesRun &run);
    void ImportPopup(int tableId, TImportPagesRun &run);
    void ImagesStep(RVDocument &doc);
    void LinksStep(RVDocument &doc, const QString &newContextString, TImportPagesRun &run);
    void VariablesStep(RVDocument &doc);
    void MarkersStep(RVDocument &doc, TImportPagesRun &run);
    // New links to pages renamed in this run follow the new context strings.
    void RetargetLinks(const TImportPagesRun &run);
    void WriteRegions(DataSet &target, int newId, std::initializer_list<std::pair<const char16_t *, QByteArray>> regions);

    TImportPagesHost &m_host;
    std::unique_ptr<Tdm2> m_source;
    bool m_shown = false;
};

} // namespace qv
