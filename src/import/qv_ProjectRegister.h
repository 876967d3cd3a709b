#pragma once
// "Multi-Project Register": the other projects whose pages this project may reference (ten
// at most, one slot each when the referenced projects open), with the details of one, Add,
// Remove (with every page referenced from it), Edit Path, Refresh, and the preferences of
// the referencing.

#include "platform/tree/VirtualNode.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace qv {

class TMainHost;
class VirtualTree;

// A register row keeps a path of up to 510 characters in two columns of 255.
inline constexpr int kRegisterPathPart = 255;
inline constexpr int kRegisterPathMax = 2 * kRegisterPathPart;
inline constexpr int kRegisterMaxProjects = 10;

struct TRegisterPath {
    QString FolderPath, FolderPath2;
};
// Splits a path of at most kRegisterPathMax characters over the two columns (the second is
// empty below 256 characters).
TRegisterPath SplitRegisterPath(const QString &path);
// The path of a row: FolderPath followed by FolderPath2, a null column counting as empty.
QString JoinRegisterPath(const QString &folderPath, const QString &folderPath2);

// What the register needs of the main window beyond the common host.
class TProjectRegisterHost {
public:
    TProjectRegisterHost() = default;
    virtual ~TProjectRegisterHost() = default;
    TProjectRegisterHost(const TProjectRegisterHost &) = delete;
    TProjectRegisterHost &operator=(const TProjectRegisterHost &) = delete;

    virtual TMainHost &Main() = 0;
    // The page editors forget which topic and popup they hold, so that the next focus change
    // loads the page afresh.
    virtual void ForgetLoadedPages() = 0;
    // The Contents tab and its page-text sheet come to the front.
    virtual void ShowContentsPageText() = 0;
};

class TfrmProjectRegister : public QDialog {
public:
    explicit TfrmProjectRegister(TProjectRegisterHost &host, QWidget *owner = nullptr);

    VirtualTree *vtV = nullptr;
    QLabel *labRegistered = nullptr;
    QLabel *labSelectedProject = nullptr, *labDateAdded = nullptr, *labFolderPath = nullptr,
           *labAvailableTopics = nullptr, *labUsedTopics = nullptr, *labAvailablePopups = nullptr,
           *labUsedPopups = nullptr;
    QLabel *labSelectedProjectField = nullptr, *labDateAddedField = nullptr, *labFolderPathField = nullptr,
           *labAvailableTopicsField = nullptr, *labUsedTopicsField = nullptr, *labAvailablePopupsField = nullptr,
           *labUsedPopupsField = nullptr;
    QPushButton *btnAdd = nullptr, *btnRemove = nullptr, *btnEditPath = nullptr, *btnRefresh = nullptr,
                *btnPreferences = nullptr, *btnClose = nullptr;
    QToolButton *btnHelp = nullptr;
    QGroupBox *grpPreferences = nullptr;
    QCheckBox *xbxRefreshWhenOpening = nullptr, *xbxRefreshTranslatedOnLoad = nullptr, *xbxUseLocal = nullptr;

    void FormShow();
    void LoadVTree();
    void vtVFocusChanged(VirtualNode *node);
    void btnAddVariableClick();
    void btnDeleteVariableClick();
    void btnEditPathClick();
    void btnRefreshClick();
    void btnPreferencesClick();
    void btnCloseClick();
    void btnHelpClick();
    // Every closing: the two project properties, and the slots reopened after a change.
    void FormClose();

    bool RegisterChanged() const { return m_changed; }
    int ShownID() const { return m_shownId; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The file chosen in the shared open dialog (empty when cancelled); false when cancelled.
    bool ChooseProject(QString &file);
    // The current project and an empty name are refused with their messages.
    bool Refused(const QString &file);
    // A path too long for the two columns is refused with a message.
    bool TooLong(const QString &file);
    void ClearDetails();
    int FocusedID();

    TProjectRegisterHost &m_host;
    bool m_changed = false, m_ready = false, m_shown = false, m_closed = false;
    int m_shownId = -1;
};

} // namespace qv
