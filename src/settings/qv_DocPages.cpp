// The paper-like document pages of the printed-document options.

#include "settings/qv_DocPages.h"

#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"

#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

namespace {

// The editor's size on the sheet; the strips around it stand for the page margins.
constexpr int kEditorWidth = 517;
constexpr int kEditorHeight = 792;
constexpr int kMaxTextWidth = 557;
// One width serves all four strips, so the page measures 517 + 2 * 48 = 613 by 792 + 2 * 48 = 888
// pixels.
constexpr int kMargin = 48;
constexpr int kShadow = 6;

// The parent owns the strip. Without the auto fill a plain frame would let whatever lies behind it
// show through.
QFrame *Strip(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setAutoFillBackground(true);
    return f;
}

} // namespace

// Each call builds a new style object, so a change to one editor's styles, such as the page text
// styles given to the cover and foreword, does not reach the other documents.
std::shared_ptr<RVStyle> MakeDocEditorStyle()
{
    auto style = std::make_shared<RVStyle>();
    RVTextStyle normal;
    normal.StyleName = QStringLiteral("Normal");
    normal.FontName = QStringLiteral("Arial");
    style->TextStyles.Add(normal);
    RVParaStyle left;
    left.StyleName = QStringLiteral("Left");
    style->ParaStyles.Add(left);
    RVListStyle bullets;
    bullets.StyleName = QStringLiteral("Bullets");
    RVListLevel level;
    level.ListType = rvlstBullet;
    // In the Symbol font the character B7 is the round bullet; in an ordinary font it would be a
    // small middle dot, so the format string and the font name belong together.
    level.FormatString = QString(QChar(0xB7));
    level.FontName = QStringLiteral("Symbol");
    level.FontSize = 12; // 16 pixels
    level.LeftIndent = 24;
    level.FirstIndent = 0;
    bullets.Levels.push_back(level);
    style->ListStyles.Add(bullets);
    return style;
}

void SetUpDocEditor(RichViewEdit &editor)
{
    editor.SetStyle(MakeDocEditorStyle());
    // Tab goes into the text instead of moving the focus to the next field of the dialog.
    editor.setTabChangesFocus(false);
    editor.setAcceptRichText(true);
}

// Builds the whole page under pnlMain, the panel the dialog takes. The form must outlive that
// panel, because the editor's handler set below calls back into the form.
TfrmDocPaper::TfrmDocPaper(const char *formName, const char *editorName, QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(formName));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    outer->addWidget(pnlMain);
    auto *v = new QVBoxLayout(pnlMain);
    v->setContentsMargins(0, 0, 0, 0);
    sbPaper = new QScrollArea(pnlMain);
    sbPaper->setObjectName(QStringLiteral("sbPaper"));
    // The desk keeps its fixed size and the box scrolls over it.
    sbPaper->setWidgetResizable(false);
    sbPaper->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    {
        QPalette p = sbPaper->palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        sbPaper->setPalette(p);
        sbPaper->setBackgroundRole(QPalette::Window);
    }
    v->addWidget(sbPaper);

    // The sheet: a white page with its shadow, margin strips on all four sides.
    auto *desk = new QWidget;
    desk->setObjectName(QStringLiteral("pnlDesk"));
    // The extra 20 leaves 10 pixels free on each side: 613 + 6 + 20 = 639 wide, with the page
    // starting at 10 and the shadow ending at 16 + 613 = 629.
    desk->setFixedSize(kEditorWidth + 2 * kMargin + kShadow + 20, kEditorHeight + 2 * kMargin + kShadow + 20);
    // Made before pnlPage on purpose: later siblings are painted on top, so the page covers the
    // shadow.
    auto *shadow = new QFrame(desk);
    shadow->setObjectName(QStringLiteral("pnlShadow"));
    shadow->setAutoFillBackground(true);
    {
        QPalette p = shadow->palette();
        p.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
        shadow->setPalette(p);
    }
    // Same size as the page but moved 6 pixels right and down, so only a 6 pixel edge shows at the
    // right and bottom.
    shadow->setGeometry(10 + kShadow, 10 + kShadow, kEditorWidth + 2 * kMargin, kEditorHeight + 2 * kMargin);
    pnlPage = new QWidget(desk);
    pnlPage->setObjectName(QStringLiteral("pnlPage"));
    pnlPage->setAutoFillBackground(true);
    {
        QPalette p = pnlPage->palette();
        p.setColor(QPalette::Window, Qt::white);
        pnlPage->setPalette(p);
    }
    pnlPage->setGeometry(10, 10, kEditorWidth + 2 * kMargin, kEditorHeight + 2 * kMargin);
    // With no margins and no spacing the three columns, 48 + 517 + 48, fill the 613 pixels of the
    // page exactly. Any spacing here would have to be added to the page, shadow and desk sizes
    // too.
    auto *g = new QGridLayout(pnlPage);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    pnlTop = Strip(pnlPage, "pnlTop");
    pnlBottom = Strip(pnlPage, "pnlBottom");
    pnlLeft = Strip(pnlPage, "pnlLeft");
    pnlRight = Strip(pnlPage, "pnlRight");
    pnlTop->setFixedHeight(kMargin);
    pnlBottom->setFixedHeight(kMargin);
    pnlLeft->setFixedWidth(kMargin);
    pnlRight->setFixedWidth(kMargin);
    Editor = new RichViewEdit(pnlPage);
    Editor->setObjectName(QLatin1String(editorName));
    Editor->setFixedSize(kEditorWidth, kEditorHeight);
    // The scroll box scrolls the sheet; the editor keeps its page height.
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Editor->setFrameShape(QFrame::NoFrame);
    Editor->Layout.MaxTextWidth = kMaxTextWidth;
    SetUpDocEditor(*Editor);
    // The item number is dropped, since ControlAction needs only the action and the control.
    Editor->OnControlAction = [this](RVControlAction action, int, RVControl *control) { ControlAction(action, control); };
    // The top and bottom strips span all three columns and so fill the corners; the left and right
    // ones stand only beside the editor.
    g->addWidget(pnlTop, 0, 0, 1, 3);
    g->addWidget(pnlLeft, 1, 0);
    g->addWidget(Editor, 1, 1);
    g->addWidget(pnlRight, 1, 2);
    g->addWidget(pnlBottom, 2, 0, 1, 3);
    // The desk was made without a parent; from here the scroll box owns it and, through it, the
    // page and the editor.
    sbPaper->setWidget(desk);
    SetDottedMargins(false);
}

// Replaces each strip's whole style sheet, so it can be called again at will, and anything else
// put in those sheets would be lost. Pages start solid, and TfrmDoc::LoadDocuments turns them
// dotted.
void TfrmDocPaper::SetDottedMargins(bool dotted)
{
    const QString line = dotted ? QStringLiteral("dotted") : QStringLiteral("solid");
    const QString sheet = QStringLiteral("QFrame { background: white; border: 1px %1 #A0A0A0; }").arg(line);
    for (QFrame *f : {pnlLeft, pnlRight, pnlTop, pnlBottom})
        f->setStyleSheet(sheet);
}

void TfrmDocPaper::ScrollEditorIntoView()
{
    sbPaper->ensureWidgetVisible(Editor, 0, 0);
}

// Passes on only hot images that have just been read from a stream; other actions and other kinds
// of control end here. The null test must stay ahead of ClassName.
void TfrmDocPaper::ControlAction(int action, RVControl *control)
{
    if (action != rvcaAfterRVFLoad || !control || control->ClassName() != QLatin1String("TqvHotImage"))
        return;
    if (OnImageLoaded)
        OnImageLoaded(control);
}

// In each of the four forms the named editor is a second pointer to the base's Editor, which the
// base constructor has already made. It owns nothing.
TfrmDocFC::TfrmDocFC(QWidget *parent) : TfrmDocPaper("frmDocFC", "rvFrontCover", parent) { rvFrontCover = Editor; }
TfrmDocFW::TfrmDocFW(QWidget *parent) : TfrmDocPaper("frmDocFW", "rvForeword", parent) { rvForeword = Editor; }
TfrmDocAP::TfrmDocAP(QWidget *parent) : TfrmDocPaper("frmDocAP", "rvAppendix", parent) { rvAppendix = Editor; }
TfrmDocBC::TfrmDocBC(QWidget *parent) : TfrmDocPaper("frmDocBC", "rvBackCover", parent) { rvBackCover = Editor; }

} // namespace qv
