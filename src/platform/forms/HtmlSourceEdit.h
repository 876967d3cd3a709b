#pragma once
// The HTML source editor of the dialogs that edit tag text: HTML syntax colouring, line
// numbers in the left margin and a fixed-pitch font. It answers to the plain text box's
// names for the text, so that callers read and fill it alike.

#include <Qsci/qsciscintilla.h>

namespace qv {

class THtmlSourceEdit : public QsciScintilla {
public:
    explicit THtmlSourceEdit(QWidget *parent = nullptr);

    void setPlainText(const QString &text) { setText(text); }
    QString toPlainText() const { return text(); }
    // The font every style of the text uses.
    QFont SourceFont() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void FitLineNumbers();
};

} // namespace qv
