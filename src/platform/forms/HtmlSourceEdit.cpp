#include "platform/forms/HtmlSourceEdit.h"

#include <Qsci/qscilexerhtml.h>

#include <QFontMetrics>
#include <QKeyEvent>

namespace qv {

namespace {
// Courier New where it is installed, else the fixed-pitch font fontconfig puts in its place
// (Liberation Mono has the same metrics).
QFont CourierNew()
{
    QFont f(QStringLiteral("Courier New"), 10);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}
} // namespace

THtmlSourceEdit::THtmlSourceEdit(QWidget *parent) : QsciScintilla(parent)
{
    const QFont font = CourierNew();
    auto *lexer = new QsciLexerHTML(this);
    lexer->setDefaultFont(font);
    lexer->setFont(font); // every style
    setLexer(lexer);
    setFont(font);
    setUtf8(true);
    // Callers split and join the text on line feeds.
    setEolMode(EolUnix);
    setWrapMode(WrapNone);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginsFont(font);
    setMarginWidth(1, 0);
    FitLineNumbers();
    connect(this, &QsciScintilla::linesChanged, this, [this] { FitLineNumbers(); });
}

QFont THtmlSourceEdit::SourceFont() const { return lexer() ? lexer()->defaultFont() : font(); }

void THtmlSourceEdit::FitLineNumbers()
{
    // Room for the largest line number and one more digit.
    setMarginWidth(0, QString(QString::number(qMax(1, lines())).size() + 1, QLatin1Char('9')));
}

void THtmlSourceEdit::keyPressEvent(QKeyEvent *e)
{
    // Escape belongs to the window the source view sits in (a dialog closes on it as on its
    // Cancel button), unless a list or tip of the editor's own is open.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !isListActive() && !isCallTipActive()) {
        e->ignore();
        return;
    }
    QsciScintilla::keyPressEvent(e);
}

} // namespace qv
