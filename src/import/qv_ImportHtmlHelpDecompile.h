#pragma once
// "HH File Viewer": the tree of a compiled HTML Help file, the hex dump of the stream read
// last, and the unpacking of every stream into the import's unpack folder. The HTML Help
// import uses it hidden: set fldChmFile, btnLoadChmClick, btnTraverseTreeClick, read Memo1.

#include "import/qv_ChmExtract.h"

#include <QAbstractTableModel>
#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTextBrowser;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace qv {

class TfrmProgress;

// The hex dump's rows, made when the view asks for them.
class THexDumpModel : public QAbstractTableModel {
public:
    void SetData(const QByteArray &data);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QByteArray m_data;
};

class TfrmImportHtmlHelpDecompile : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportHtmlHelpDecompile(QWidget *parent = nullptr);
    ~TfrmImportHtmlHelpDecompile() override;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr, *FormattedToolButton = nullptr, *HexDumpToolButton = nullptr;
    QPushButton *btnTraverseTree = nullptr, *btnLoadChm = nullptr;
    QLineEdit *fldChmFile = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QAction *mmOpen = nullptr, *mmExit = nullptr, *mmFormatted = nullptr, *mmHexDump = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QTextBrowser *WebBrowser1 = nullptr;
    QToolButton *BackBtn = nullptr, *ForwardBtn = nullptr, *HomeBtn = nullptr, *StopBtn = nullptr, *RefreshBtn = nullptr;
    QLabel *lblAddress = nullptr;
    QTableView *ListView1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel0 = nullptr, *StatusPanel1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

    // Where btnTraverseTreeClick unpacks; empty: ProjectsFolder + "~decompiled001".
    QString UnpackFolder;

    void FormCreate();
    void mmOpenClick();
    void mmExitClick();
    // Loads fldChmFile's tree; errors are swallowed (the tree holds what was read).
    void btnLoadChmClick();
    // Unpacks every stream; raises on a stream that cannot be read or written.
    void btnTraverseTreeClick();
    void FormattedToolButtonClick();
    void HexDumpToolButtonClick();
    void TreeView1Change() {}
    void HomeBtnClick();

    TChmExtractor &Extractor() { return m_extractor; }
    const QByteArray &HexData() const { return m_extractor.LastData(); }
    THexDumpModel &HexModel() { return m_hex; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void LoadFile(const QString &path);
    void ShowPage(int page, bool visible);
    void SyncToggles();

    TChmExtractor m_extractor;
    THexDumpModel m_hex;
    QString m_caption;
    TfrmProgress *m_progress = nullptr;
};

} // namespace qv
