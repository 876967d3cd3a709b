#pragma once
// The HTML Help and WinHelp page-property tabs with the controls the panel host touches
// (enabling, field colours, window names) and empty row loaders, until their full forms land.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace qv {

class DataSet;

class TfrmMainPropsHtmlHelp : public QWidget {
public:
    explicit TfrmMainPropsHtmlHelp(QWidget *parent = nullptr);
    void LoadPageRow(bool /*isTopic*/, DataSet & /*row*/) {}
    void LoadLocalPageProperties(bool /*isTopic*/) {}
    QWidget *pnlHtmlHelp = nullptr;
    QGroupBox *grpPPBackColor = nullptr, *grpPPBackImage = nullptr, *grpPPExternal = nullptr, *RzGroupBox2 = nullptr,
              *grpContents = nullptr;
    QComboBox *cobPPColor = nullptr, *fldPPWindow = nullptr;
    QLineEdit *fldPPBackImage = nullptr, *fldPPExternalFile = nullptr, *fldPPImage = nullptr, *fldPPAlt = nullptr,
              *fldPPFrame = nullptr;
    QWidget *pnlPPBackImage = nullptr, *pnlPPExternal = nullptr;
    QCheckBox *xbxHeadingIsEditable = nullptr;
};

class TfrmMainPropsWinHelp : public QWidget {
public:
    explicit TfrmMainPropsWinHelp(QWidget *parent = nullptr);
    void LoadPageRow(bool /*isTopic*/, DataSet & /*row*/) {}
    void LoadLocalPageProperties(bool /*isTopic*/) {}
    QWidget *pnlWinHelp = nullptr;
    QGroupBox *grpContents = nullptr, *grpFootnotes = nullptr;
    QComboBox *fldPP32Window = nullptr;
    QLineEdit *fldPP32HelpFile = nullptr, *fldPP32Macro = nullptr, *fldPPBrowseName = nullptr, *fldPPBrowseID = nullptr,
              *fldPPAFootnote = nullptr, *fldPPBFootnote = nullptr, *fldPPTopicMacro = nullptr,
              *fldPPCustomChar = nullptr, *fldPPCustomText = nullptr;
    // The ten fields whose colour follows grpContents.
    QList<QWidget *> ColouredFields() const;
};

} // namespace qv
