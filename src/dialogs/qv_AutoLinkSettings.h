#pragma once
// "AutoLink Settings": the rules a compile uses to make links by itself (project properties
// 156 to 160 and 182) and the four lists of the Project row: internet address prefixes,
// e-mail extensions, exceptions and custom links. Creating the form loads them;
// SaveChanges stores them back.

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace qv {

class RichViewEdit;

class TfrmAutoLinkSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAutoLinkSettings(QWidget *parent = nullptr);
    // The project properties the rule boxes stand for, in box order.
    static constexpr int RuleProperties[6] = {156, 157, 158, 159, 160, 182};
    QCheckBox *xbxRule[6] = {};
    RichViewEdit *rvNetPrefixes = nullptr, *rvEmailExtensions = nullptr, *rvExceptions = nullptr, *rvCustom = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    void LoadSettings();
    // Stores the rules and the four lists; raises on a database error.
    void SaveChanges();
    void btnOKClick();
};

} // namespace qv
