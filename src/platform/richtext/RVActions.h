#pragma once
// The rich-text actions the main window offers: the action panel that names the editor the
// actions work on, the insert-table action with its dialog, and the ruler that shows the
// paragraph indents of the editor it follows.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class QSpinBox;

namespace qv {

class RichViewEdit;

// The editor the actions work on when no editor has the focus.
class RVAControlPanel {
public:
    RichViewEdit *DefaultControl() const;
    void SetDefaultControl(RichViewEdit *editor);
    // Called when another editor is named, so that the actions' states follow it (a dialog
    // lending its editor, and giving the actions back when it closes).
    std::function<void()> OnChange;

private:
    QPointer<QObject> m_default;
};

// Rows and columns of a new table.
class TRVInsertTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TRVInsertTableForm(QWidget *parent = nullptr);
    QSpinBox *seRows = nullptr, *seColumns = nullptr;
};

// Asks for rows and columns and inserts the table (as wide as the page, the caret in its
// first cell) into the focused editor, else into the panel's default control. True when a
// table went in.
class RVActionInsertTable {
public:
    explicit RVActionInsertTable(RVAControlPanel *panel = nullptr) : m_panel(panel) {}
    int DefaultRows = 2, DefaultColumns = 2;
    bool Execute();
    // The editor Execute works on.
    RichViewEdit *Target() const;

private:
    RVAControlPanel *m_panel;
};

// Paragraph indents of the paragraph at the caret of its editor, in pixels.
class RVRuler : public QWidget {
    Q_OBJECT
public:
    explicit RVRuler(QWidget *parent = nullptr);
    void SetEditor(RichViewEdit *editor);
    RichViewEdit *Editor() const;
    // What the ruler shows now.
    int FirstIndent() const { return m_first; }
    int LeftIndent() const { return m_left; }
    int RightIndent() const { return m_right; }
    void UpdateIndents();
    QSize sizeHint() const override { return QSize(200, 18); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QObject> m_editor;
    QMetaObject::Connection m_caret;
    int m_first = 0, m_left = 0, m_right = 0;
};

} // namespace qv
