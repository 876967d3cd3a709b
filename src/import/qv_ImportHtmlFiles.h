#pragma once
// "Import Html Files Wizard": HTML files of one folder become new topics of the open project
// or of a new one. Step 1 picks the files in a folder list, step 2 reviews the title proposed
// for each, step 3 chooses the project and whether each page's first heading goes to the
// non-scrolling region; Finish converts the files one by one and hands each to the window.

#include "import/qv_ImportHtmlHelpPages.h"
#include "import/qv_ImportWizard.h"
#include "platform/richtext/RVItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

namespace qv {

class TFolderBox;

class TMainHost;
class TShellFileList;
class TfrmProgress;
class VirtualTree;
struct VirtualNode;
struct TNewProjectRequest;

// One HTML file converted, ready for the window to make its page.
struct THtmlFilePage {
    QString FileName;          // with extension, without folder
    QString Title;
    QString Folder;            // the folder the files come from
    QByteArray Scroll;         // RVF of the scrolling region
    QByteArray Nonscroll;      // RVF of the non-scrolling part (empty part: an empty document)
    bool UseNonscroll = false; // the author's choice: the first heading goes to the header
    bool NonscrollEmpty = true; // no non-scrolling part came with the file
    bool HasBackground = false; // the page has a background picture
    QString Background;        // its copy in the images folder; empty when it was refused
    int BackgroundEntry = -1;  // its entry in the imported pictures, emptied so that no picture of the text takes it
    QStringList Bookmarks;     // named anchors met, for the bookmark objects
};

// What the wizard needs of the main window.
class TImportHtmlFilesHost {
public:
    TImportHtmlFilesHost() = default;
    virtual ~TImportHtmlFilesHost() = default;
    TImportHtmlFilesHost(const TImportHtmlFilesHost &) = delete;
    TImportHtmlFilesHost &operator=(const TImportHtmlFilesHost &) = delete;

    virtual TMainHost &Main() = 0;
    virtual bool CreateBasicProject(const TNewProjectRequest &request) = 0;
    // The window's list of the pictures the conversion met, which its image save pairs with
    // the page's pictures.
    virtual QStringList &ImportedImages() = 0;
    // Makes the topic for the file after the last top-level page and fills the editors: both
    // regions, the alignment markers, the master styles, the background properties, the
    // pictures as project images, the links and bookmarks, and with UseNonscroll the first
    // paragraph moved into the header.
    virtual void AddImportedPage(const THtmlFilePage &page) = 0;
    // Saves the page made last (an import that ends early leaves it in the editors only).
    virtual void SaveCurrentPage() = 0;
    // Save All, then the focused contents page loaded again.
    virtual void FinishImport() = 0;
    // While on, every page saved is one this import made, stored empty until that save: the
    // save keeps no restore point of it (one would bring back nothing). The window's page
    // controls may then wait for the walk's end to follow the page last loaded.
    virtual void NewPagesOnly(bool on) { (void)on; }
};

// The proposed page title of an HTML file: its <title> text (every "&nbsp;" removed), else
// one made from the file name: the part before the first "."; kept as it is when it holds a
// blank or is all capitals, otherwise capitals with a blank before each letter that was a
// capital, digit or sign ("myPageName" -> "MY PAGE NAME"). Empty (logged) on an error.
QString GetTitleForHtmlFile(const QString &path);

// The conversion of the files of one folder: the clean-up, the two regions of this program's
// own pages, and the pictures, which must lie inside the folder.
// Another tool's page header: the first heading element (<h1> to <h6>, or the title block of
// a generated reference page) taken out of html, else the page's <title> as a heading (html
// kept whole); empty when it has neither. A navigation bar before the heading stays.
QString TakeFirstHeading(QString &html);

class THtmlFileConverter {
public:
    THtmlFileConverter(QString folder, QString imagesFolder, QStringList &importedImages);

    // Reads and converts Folder/fileName; raises qv::Exception when the file cannot be read.
    THtmlFilePage Convert(const QString &fileName, const QString &title, bool useNonscroll);

    // The picture for an image source of the page: copied into the images folder and listed
    // by the shared HTML image handler; the red "?!" placeholder when the source leaves the
    // folder, is missing or is not a picture.
    RVPicture ImageRequired(const QString &src, int width, int height);

private:
    QByteArray ConvertPart(const QString &html, THtmlFilePage &page);

    QString m_folder;
    QStringList &m_imported;
    THtmlHelpSource m_source; // no project file or compiled file: pictures come from the folder
    THtmlHelpPageImport m_images;
    HtmlImportLists m_lists;
    QStringList m_requests; // the copy each picture request of a conversion gave, empty for a placeholder
};

class TfrmImportHtmlFiles : public TfrmImportWizard {
public:
    explicit TfrmImportHtmlFiles(TImportHtmlFilesHost &host, QWidget *owner = nullptr);
    ~TfrmImportHtmlFiles() override;

    // The folder shown first (set by the opener through the property "StartFolder", which
    // holds the folder shown last when the wizard closes).
    QString StartFolder;
    bool TitleTyped = false;

    QLabel *labHeading = nullptr;
    QWidget *tsPick = nullptr, *tsTopics = nullptr, *tsMethod = nullptr;
    TShellFileList *shFiles = nullptr;
    TFolderBox *shDrives = nullptr;
    QListView *shList = nullptr;
    QToolButton *btnUpOneLevel = nullptr, *btnViewIcons = nullptr, *btnViewList = nullptr, *btnViewDetails = nullptr;
    QLabel *labFilename = nullptr, *labFileType = nullptr, *labCurrentTitle = nullptr;
    QLineEdit *fldFilename = nullptr;
    QComboBox *cbxFileType = nullptr;
    VirtualTree *vt = nullptr;
    QLineEdit *fldNewTitle = nullptr;
    QRadioButton *rbtnCurrenProject = nullptr, *rbtnCreateProject = nullptr;
    QGroupBox *grpImportInto = nullptr, *grpOptions = nullptr;
    QCheckBox *xbxUseNonscroll = nullptr;
    QPushButton *btnHelp = nullptr;
    TfrmProgress *Progress = nullptr; // while Finish runs

    void FormShow();
    void btnHelpClick();
    void cbxFileTypeSelect();
    void btnUpOneLevelClick();
    void btnViewIconsClick();
    void btnViewListClick();
    void btnViewDetailsClick();
    void shListSelectItem(const QString &name);
    // The list from the picked files; false (with a message) keeps the picking step.
    bool BuildList();
    void vtHeaderClick(int column, Qt::MouseButton button = Qt::LeftButton);
    void vtFocusChanged();
    void fldNewTitleKeyUp();
    void rbtnCreateProjectClick();
    void rbtnCurrenProjectClick();
    // Finish: the project, then every file of the list in list order.
    void btnFinishClick();
    // The number of pages the last Finish made.
    int PagesImported() const { return m_imported; }

protected:
    bool LeaveStep(int step) override;
    void Finish() override { btnFinishClick(); }
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void AddFile(const QString &name, const QString &folder);
    void CloseProgress();

    TImportHtmlFilesHost &m_host;
    bool m_shown = false;
    int m_imported = 0;
};

} // namespace qv
