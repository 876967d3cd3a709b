/*
 * Inserts tables into a rich-text editor and draws a ruler with the indents of the caret's
 * paragraph. Execute looks for its editor by focus first, then by the panel's default, runs the
 * modal form for the two sizes and hands them to InsertTableAtCaret. The ruler follows one editor
 * through its cursorPositionChanged signal, copies the indents into its own fields and paints from
 * those. Panel and ruler hold their editors through QPointer, so a destroyed editor reads as null.
 */
#include "platform/richtext/RVActions.h"

#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPainter>
#include <QSpinBox>

namespace qv {

RichViewEdit *RVAControlPanel::DefaultControl() const { return qobject_cast<RichViewEdit *>(m_default.data()); }
void RVAControlPanel::SetDefaultControl(RichViewEdit *editor)
{
    // Naming the same editor again does not call OnChange. A destroyed editor already reads as
    // null, so setting null after it calls nothing either.
    if (m_default.data() == static_cast<QObject *>(editor))
        return;
    m_default = editor;
    if (OnChange)
        OnChange();
}

TRVInsertTableForm::TRVInsertTableForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRVInsertTableForm"));
    setWindowTitle(QStringLiteral("Insert Table"));
    auto *lay = new QFormLayout(this);
    seRows = new QSpinBox(this);
    seRows->setObjectName(QStringLiteral("seRows"));
    seRows->setRange(1, 500);
    seColumns = new QSpinBox(this);
    seColumns->setObjectName(QStringLiteral("seColumns"));
    seColumns->setRange(1, 60);
    lay->addRow(QStringLiteral("Rows:"), seRows);
    lay->addRow(QStringLiteral("Columns:"), seColumns);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    lay->addRow(buttons);
}

RichViewEdit *RVActionInsertTable::Target() const
{
    // Walks up from the focused widget, so that focus in a child of an editor still finds that
    // editor.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto *ed = qobject_cast<RichViewEdit *>(w))
            return ed;
    return m_panel ? m_panel->DefaultControl() : nullptr;
}

bool RVActionInsertTable::Execute()
{
    RichViewEdit *ed = Target();
    if (!ed || ed->isReadOnly())
        return false;
    TRVInsertTableForm form(ed->window());
    // The spin box clamps the value to its range: a DefaultRows of 0 opens as 1.
    form.seRows->setValue(DefaultRows);
    form.seColumns->setValue(DefaultColumns);
    if (ShowModal(form) != mrOk)
        return false;
    return InsertTableAtCaret(*ed, form.seRows->value(), form.seColumns->value());
}

RVRuler::RVRuler(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RVRuler1"));
    setMinimumHeight(18);
}

RichViewEdit *RVRuler::Editor() const { return qobject_cast<RichViewEdit *>(m_editor.data()); }

void RVRuler::SetEditor(RichViewEdit *editor)
{
    if (Editor() == editor)
        return;
    // Without this, caret moves in the previous editor would go on refreshing the ruler.
    disconnect(m_caret);
    m_editor = editor;
    if (editor)
        m_caret = connect(editor, &QTextEdit::cursorPositionChanged, this, [this] { UpdateIndents(); });
    UpdateIndents();
}

void RVRuler::UpdateIndents()
{
    // Zeros stay when there is no editor or its paragraph style number is not valid.
    m_first = m_left = m_right = 0;
    if (RichViewEdit *ed = Editor()) {
        const int para = ed->CurParaStyleNo();
        const RVStyle &st = ed->Style();
        if (st.ParaStyles.IsValid(para)) {
            const RVParaStyle &p = st.ParaStyles[para];
            m_first = p.FirstIndent;
            m_left = p.LeftIndent;
            m_right = p.RightIndent;
        }
    }
    update();
}

void RVRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().color(QPalette::Mid));
    for (int x = 0; x < width(); x += 10)
        p.drawLine(x, height() - (x % 50 == 0 ? 8 : 4), x, height());
    p.setBrush(palette().color(QPalette::Text));
    auto marker = [&](int x, bool top) {
        const QPoint pts[3] = {QPoint(x - 4, top ? 0 : height() - 1), QPoint(x + 4, top ? 0 : height() - 1),
                               QPoint(x, height() / 2)};
        p.drawPolygon(pts, 3);
    };
    // The first-line indent counts from the left indent: left 40 and first -20 put this marker at
    // 20.
    marker(m_left + m_first, true);
    marker(m_left, false);
    marker(width() - m_right, false);
}

} // namespace qv
