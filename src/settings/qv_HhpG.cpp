#include "settings/qv_HhpG.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "platform/forms/FileDialogs.h"
#include "settings/qv_HHP.h"
#include "settings/qv_OptionsShared.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {
template <class T> T *Named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

TfrmHhpG::TfrmHhpG(TfrmHHP *dialog, QWidget *owner) : QWidget(owner), m_dialog(dialog)
{
    setObjectName(QStringLiteral("frmHhpG"));
    pnlHhpG = Named(new QWidget(this), "pnlHhpG");
    auto *grid = new QGridLayout(pnlHhpG);

    grpFile = Named(new QGroupBox(QStringLiteral("File Name and Window"), pnlHhpG), "grpFile");
    auto *f = new QFormLayout(grpFile);
    fldChmFileName = Named(new QLineEdit(grpFile), "fldChmFileName");
    f->addRow(QStringLiteral("CHM File Name:"), fldChmFileName);
    fldDefaultTopic = Named(new QLineEdit(grpFile), "fldDefaultTopic");
    QAction *pick = fldDefaultTopic->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, &TfrmHhpG::fldDefaultTopicButtonClick);
    f->addRow(QStringLiteral("Default Topic:"), fldDefaultTopic);
    fldDefaultWindow = Named(new QComboBox(grpFile), "fldDefaultWindow");
    f->addRow(QStringLiteral("Default Window:"), fldDefaultWindow);
    grid->addWidget(grpFile, 0, 0);

    grpSearch = Named(new QGroupBox(QStringLiteral("Special Search Options"), pnlHhpG), "grpSearch");
    auto *s = new QVBoxLayout(grpSearch);
    xbxIncludeKeywordsFromHtmlFiles = Named(new QCheckBox(QStringLiteral("Include Keywords from Html files"), grpSearch), "xbxIncludeKeywordsFromHtmlFiles");
    xbxBinaryIndex = Named(new QCheckBox(QStringLiteral("Create a Binary Index"), grpSearch), "xbxBinaryIndex");
    xbxFTS = Named(new QCheckBox(QStringLiteral("Full Text Search Information"), grpSearch), "xbxFTS");
    fldExcludeList = Named(new QLineEdit(grpSearch), "fldExcludeList");
    for (QWidget *w : {static_cast<QWidget *>(xbxIncludeKeywordsFromHtmlFiles), static_cast<QWidget *>(xbxBinaryIndex),
                       static_cast<QWidget *>(xbxFTS)})
        s->addWidget(w);
    s->addWidget(new QLabel(QStringLiteral("Exclude words in this list:"), grpSearch));
    s->addWidget(fldExcludeList);
    grid->addWidget(grpSearch, 0, 1);

    grpNonscroll = Named(new QGroupBox(QStringLiteral("Nonscroll Section"), pnlHhpG), "grpNonscroll");
    auto *n = new QGridLayout(grpNonscroll);
    xbxIncludeNonscroll = Named(new QCheckBox(QStringLiteral("Include Nonscroll/Header section"), grpNonscroll), "xbxIncludeNonscroll");
    xbxAddBrowseButtons = Named(new QCheckBox(QStringLiteral("Add Browse Buttons"), grpNonscroll), "xbxAddBrowseButtons");
    imgBrowseLeft = Named(new QLabel(grpNonscroll), "imgBrowseLeft");
    imgBrowseRight = Named(new QLabel(grpNonscroll), "imgBrowseRight");
    for (QLabel *l : {imgBrowseLeft, imgBrowseRight})
        l->setFixedSize(32, 32);
    btnBrowseLeft = Named(new QToolButton(grpNonscroll), "btnBrowseLeft");
    btnBrowseLeft->setText(QStringLiteral("<<"));
    btnBrowseRight = Named(new QToolButton(grpNonscroll), "btnBrowseRight");
    btnBrowseRight->setText(QStringLiteral(">>"));
    n->addWidget(xbxIncludeNonscroll, 0, 0, 1, 4);
    n->addWidget(xbxAddBrowseButtons, 1, 0, 1, 4);
    n->addWidget(btnBrowseLeft, 2, 0);
    n->addWidget(imgBrowseLeft, 2, 1);
    n->addWidget(btnBrowseRight, 2, 2);
    n->addWidget(imgBrowseRight, 2, 3);
    grid->addWidget(grpNonscroll, 1, 0);
    connect(btnBrowseLeft, &QToolButton::clicked, this, &TfrmHhpG::btnBrowseLeftClick);
    connect(btnBrowseRight, &QToolButton::clicked, this, &TfrmHhpG::btnBrowseRightClick);

    grpSpecial = Named(new QGroupBox(QStringLiteral("Special File Options"), pnlHhpG), "grpSpecial");
    auto *sp = new QVBoxLayout(grpSpecial);
    xbxBinaryTOC = Named(new QCheckBox(QStringLiteral("Create a Binary TOC"), grpSpecial), "xbxBinaryTOC");
    xbxMSDN = Named(new QCheckBox(QStringLiteral("Create MSDN .CHI File"), grpSpecial), "xbxMSDN");
    xbxEnhancedDecompilation = Named(new QCheckBox(QStringLiteral("Support Enhanced Decompilation"), grpSpecial), "xbxEnhancedDecompilation");
    xbxDontIncludeFolders = Named(new QCheckBox(QStringLiteral("Don't include folders in compiled file"), grpSpecial), "xbxDontIncludeFolders");
    for (QCheckBox *b : {xbxBinaryTOC, xbxMSDN, xbxEnhancedDecompilation, xbxDontIncludeFolders})
        sp->addWidget(b);
    grid->addWidget(grpSpecial, 1, 1);

    grpInt = Named(new QGroupBox(LoadStrW(QStringLiteral("IDS_INTERNATIONAL_SETTINGS")), pnlHhpG), "grpInt");
    auto *i = new QFormLayout(grpInt);
    cmbLanguage = Named(new QComboBox(grpInt), "cmbLanguage");
    cmbCharset = Named(new QComboBox(grpInt), "cmbCharset");
    cmbFont = Named(new QFontComboBox(grpInt), "cmbFont");
    cmbFont->setEditable(true);
    cmbSize = Named(new QComboBox(grpInt), "cmbSize");
    FillSizeList(cmbSize);
    i->addRow(LoadStrW(QStringLiteral("IDS_LANGUAGE")) + QLatin1Char(':'), cmbLanguage);
    i->addRow(LoadStrW(QStringLiteral("IDS_CHARACTER_SET")), cmbCharset);
    i->addRow(LoadStrW(QStringLiteral("IDS_FONT")) + QLatin1Char(':'), cmbFont);
    i->addRow(LoadStrW(QStringLiteral("IDS_SIZE")) + QLatin1Char(':'), cmbSize);
    grid->addWidget(grpInt, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);

    // Only the author's choices are passed on (activated), never a value set from code.
    connect(cmbFont, &QComboBox::textActivated, this, &TfrmHhpG::cmbFontChange);
    connect(cmbSize, &QComboBox::textActivated, this, &TfrmHhpG::cmbSizeChange);
    connect(cmbCharset, &QComboBox::textActivated, this, &TfrmHhpG::cmbCharsetChange);
    connect(cmbLanguage, &QComboBox::textActivated, this, &TfrmHhpG::cmbCharsetChange);
}

void TfrmHhpG::cmbFontChange()
{
    if (m_dialog)
        m_dialog->SetContentsFont(cmbFont->currentText());
}

void TfrmHhpG::cmbSizeChange()
{
    if (m_dialog)
        m_dialog->SetContentsSize(cmbSize->currentText());
}

void TfrmHhpG::cmbCharsetChange()
{
    if (m_dialog && !cmbCharset->currentText().isEmpty())
        m_dialog->SetContentsCharset(cmbCharset->currentText());
}

void TfrmHhpG::SetGeneralFont(const QString &fontName)
{
    try {
        const QSignalBlocker block(cmbFont);
        cmbFont->setCurrentText(fontName);
    } catch (...) {
    }
}

void TfrmHhpG::SetGeneralSize(const QString &size)
{
    try {
        const int i = cmbSize->findText(size, Qt::MatchExactly);
        if (i >= 0) {
            const QSignalBlocker block(cmbSize);
            cmbSize->setCurrentIndex(i);
        }
    } catch (...) {
    }
}

void TfrmHhpG::SetGeneralCharset(const QString &charset)
{
    try {
        LogMessage(QStringLiteral("SGC 001 - ") + charset);
        const int i = cmbCharset->findText(charset, Qt::MatchExactly);
        if (i >= 0) {
            const QSignalBlocker block(cmbCharset);
            cmbCharset->setCurrentIndex(i);
        }
        LogMessage(QStringLiteral("SGC 002"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("SetGeneralCharset"), QString::fromUtf8(e.what()));
    }
}

void TfrmHhpG::PickBrowseImage(int property, QLabel *preview)
{
    if (!m_dialog)
        return;
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Select an Image");
        o.filter = QStringLiteral("Images (*.png;*.gif;*.jpg;*.jpeg;*.bmp)|*.png;*.gif;*.jpg;*.jpeg;*.bmp");
        o.parent = this;
        const QString current = m_dialog->Host().GetProjectProperty(property);
        if (!current.isEmpty())
            o.initialDir = QFileInfo(current).absolutePath();
        QString chosen;
        if (!GetOpenFileName(o, chosen))
            return;
        m_dialog->Host().SetProjectProperty(property, chosen);
        QPixmap pm;
        if (pm.load(chosen))
            preview->setPixmap(pm.scaled(preview->size(), Qt::KeepAspectRatio));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnBrowseClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmHhpG::btnBrowseLeftClick() { PickBrowseImage(54, imgBrowseLeft); }
void TfrmHhpG::btnBrowseRightClick() { PickBrowseImage(55, imgBrowseRight); }

void TfrmHhpG::fldDefaultTopicButtonClick()
{
    QString cs;
    if (PickTopic(this, cs))
        fldDefaultTopic->setText(cs);
}

} // namespace qv
