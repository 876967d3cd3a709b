// The style gallery's window over its model: the tree, the Layout and Font pages and the
// samples; every change of a control is saved at once.

#include "dialogs/qv_StyleGallery.h"

#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/forms/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

QString Key(const char *k, const char *def)
{
    const QString s = LoadStrWDef(QString::fromLatin1(k), QString::fromLatin1(def));
    return s.isEmpty() ? QString::fromLatin1(def) : s;
}

QToolButton *Toggle(QWidget *parent, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(true);
    return b;
}

QSpinBox *Spin(QWidget *parent, int lo, int hi)
{
    auto *s = new QSpinBox(parent);
    s->setRange(lo, hi);
    return s;
}

} // namespace

TfrmStyleGallery::TfrmStyleGallery(DataSet &styles, QStringList &changedStyleIDs, QWidget *parent)
    : QDialog(parent), m_model(std::make_unique<TStyleGalleryModel>(styles, changedStyleIDs))
{
    try {
        setObjectName(QStringLiteral("frmStyleGallery"));
        setWindowTitle(Key("IDS_STYLE_GALLERY", "Style Gallery"));
        auto *top = new QHBoxLayout(this);
        auto *left = new QVBoxLayout;
        vtStyles = new QTreeWidget(this);
        vtStyles->setHeaderHidden(true);
        left->addWidget(vtStyles);
        auto *addRow = new QHBoxLayout;
        btnAddParaStyle = new QPushButton(QStringLiteral("+ ¶"), this);
        btnAddParaStyle->setToolTip(Key("IDS_ADD_PARAGRAPH_STYLE", "Add a Paragraph Style"));
        btnAddTextStyle = new QPushButton(QStringLiteral("+ A"), this);
        btnAddTextStyle->setToolTip(Key("IDS_ADD_TEXT_STYLE", "Add a Text Style"));
        btnDeleteStyle = new QPushButton(QStringLiteral("−"), this);
        btnDeleteStyle->setToolTip(Key("IDS_DELETE_THIS_STYLE", "Delete this Style"));
        addRow->addWidget(btnAddParaStyle);
        addRow->addWidget(btnAddTextStyle);
        addRow->addWidget(btnDeleteStyle);
        left->addLayout(addRow);
        top->addLayout(left, 1);

        auto *right = new QVBoxLayout;
        auto *nameRow = new QHBoxLayout;
        labStyleName = new QLabel(Key("IDS_STYLE", "Style") + QLatin1Char(':'), this);
        fldStyleName = new QLineEdit(this);
        fldStyleName->setMaxLength(50);
        xbxDefaultStyle = new QCheckBox(Key("IDS_DEFAULT_STYLE", "Default Style"), this);
        xbxDefaultStyle->setEnabled(false);
        nameRow->addWidget(labStyleName);
        nameRow->addWidget(fldStyleName, 1);
        nameRow->addWidget(xbxDefaultStyle);
        right->addLayout(nameRow);

        pcStyles = new QTabWidget(this);
        tsLayout = new QWidget(pcStyles);
        auto *lf = new QFormLayout(tsLayout);
        auto *alignRow = new QHBoxLayout;
        auto *align = new QButtonGroup(this);
        btnAlignLeft = Toggle(tsLayout, QStringLiteral("Left"));
        btnAlignCenter = Toggle(tsLayout, QStringLiteral("Center"));
        btnAlignRight = Toggle(tsLayout, QStringLiteral("Right"));
        btnAlignJustify = Toggle(tsLayout, QStringLiteral("Justify"));
        for (QToolButton *b : {btnAlignLeft, btnAlignCenter, btnAlignRight, btnAlignJustify}) {
            align->addButton(b);
            alignRow->addWidget(b);
        }
        btnAlignLeft->setChecked(true);
        lf->addRow(Key("IDS_ALIGNMENT", "Alignment"), alignRow);
        fldSpacingBefore = Spin(tsLayout, -1000, 1000);
        fldSpaceAfter = Spin(tsLayout, -1000, 1000);
        cmbLineSpacing = new QComboBox(tsLayout);
        cmbLineSpacing->addItems({Key("IDS_SINGLE", "Single"), Key("IDS_ONEANDHALF_LINES", "1.5 Lines"), Key("IDS_DOUBLE", "Double")});
        fldIndentLeft = Spin(tsLayout, -1000, 1000);
        fldIndentRight = Spin(tsLayout, -1000, 1000);
        fldFirstIndent = Spin(tsLayout, -1000, 1000);
        lf->addRow(Key("IDS_BEFORE", "Before:"), fldSpacingBefore);
        lf->addRow(Key("IDS_AFTER", "After:"), fldSpaceAfter);
        lf->addRow(Key("IDS_LINE_SPACING", "Line Spacing:"), cmbLineSpacing);
        lf->addRow(Key("IDS_LEFT", "Left") + QLatin1Char(':'), fldIndentLeft);
        lf->addRow(Key("IDS_RIGHT", "Right") + QLatin1Char(':'), fldIndentRight);
        lf->addRow(Key("IDS_FIRST_LINE", "First Line:"), fldFirstIndent);
        pcStyles->addTab(tsLayout, Key("IDS_LAYOUT", "Layout"));

        tsFont = new QWidget(pcStyles);
        auto *ff = new QFormLayout(tsFont);
        cmbFontname = new QFontComboBox(tsFont);
        cmbSize = new QComboBox(tsFont);
        for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            cmbSize->addItem(QString::number(s));
        ff->addRow(Key("IDS_FONT", "Font") + QLatin1Char(':'), cmbFontname);
        ff->addRow(Key("IDS_SIZE", "Size") + QLatin1Char(':'), cmbSize);
        auto *fx = new QHBoxLayout;
        btnBold = Toggle(tsFont, QStringLiteral("B"));
        btnItalic = Toggle(tsFont, QStringLiteral("I"));
        btnUnderline = Toggle(tsFont, QStringLiteral("U"));
        btnStrikeOut = Toggle(tsFont, QStringLiteral("S"));
        btnOverline = Toggle(tsFont, QStringLiteral("O"));
        btnAllCaps = Toggle(tsFont, QStringLiteral("AA"));
        btnSuperScript = Toggle(tsFont, QStringLiteral("x²"));
        btnSubScript = Toggle(tsFont, QStringLiteral("x₂"));
        for (QToolButton *b : {btnBold, btnItalic, btnUnderline, btnStrikeOut, btnOverline, btnAllCaps, btnSuperScript, btnSubScript})
            fx->addWidget(b);
        ff->addRow(Key("IDS_STYLE_EFFECTS", "Style Effects"), fx);
        xbxBackColorNone = new QCheckBox(Key("IDS_NONE", "None"), tsFont);
        ff->addRow(Key("IDS_3_BACK_COLOR", "Background Color") + QLatin1Char(':'), xbxBackColorNone);
        auto *code = new QHBoxLayout;
        rbtnCodeNone = new QRadioButton(Key("IDS_NONE", "None"), tsFont);
        rbtnCodeHtml = new QRadioButton(QStringLiteral("Html"), tsFont);
        rbtnCodeRtf = new QRadioButton(QStringLiteral("Rtf"), tsFont);
        rbtnCodeNone->setChecked(true);
        code->addWidget(rbtnCodeNone);
        code->addWidget(rbtnCodeHtml);
        code->addWidget(rbtnCodeRtf);
        ff->addRow(Key("IDS_CODE", "Code"), code);
        xbxUnicode = new QCheckBox(Key("IDS_UNICODE", "Unicode"), tsFont);
        ff->addRow(QString(), xbxUnicode);
        labFontSample = new QLabel(tsFont);
        labFontSample->setMinimumHeight(60);
        labFontSample->setAlignment(Qt::AlignCenter);
        ff->addRow(Key("IDS_SAMPLE", "Sample"), labFontSample);
        pcStyles->addTab(tsFont, Key("IDS_FONT", "Font"));
        right->addWidget(pcStyles, 1);

        auto *buttons = new QHBoxLayout;
        btnHelp = new QPushButton(Key("IDS_HELP", "Help"), this);
        btnOK = new QPushButton(Key("IDS_OK", "OK"), this);
        btnClose = new QPushButton(Key("IDS_CLOSE", "Close"), this);
        buttons->addWidget(btnHelp);
        buttons->addStretch();
        buttons->addWidget(btnOK);
        buttons->addWidget(btnClose);
        right->addLayout(buttons);
        top->addLayout(right, 2);

        connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
        connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
        connect(btnHelp, &QPushButton::clicked, this, [this] { ShowProgramHelp(10080, this); });
        connect(btnAddParaStyle, &QPushButton::clicked, this, [this] { btnAddParaStyleClick(); });
        connect(btnAddTextStyle, &QPushButton::clicked, this, [this] { btnAddTextStyleClick(); });
        connect(btnDeleteStyle, &QPushButton::clicked, this, [this] { btnDeleteStyleClick(); });
        connect(fldStyleName, &QLineEdit::textChanged, this, [this] { fldStyleNameChange(); });
        connect(vtStyles, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
            if (item && !m_loading)
                LoadStyle(item->data(0, Qt::UserRole).toInt());
        });
        for (QToolButton *b : {btnAlignLeft, btnAlignCenter, btnAlignRight, btnAlignJustify})
            connect(b, &QToolButton::toggled, this, [this](bool on) { if (on) UpdatePreview(); });
        for (QSpinBox *s : {fldSpacingBefore, fldSpaceAfter, fldIndentLeft, fldIndentRight, fldFirstIndent})
            connect(s, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
        connect(cmbLineSpacing, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
        connect(cmbFontname, &QFontComboBox::currentFontChanged, this, [this] {
            if (!m_loading)
                m_fontChosen = true;
            UpdateFontPreview();
        });
        connect(cmbSize, &QComboBox::currentIndexChanged, this, [this] { UpdateFontPreview(); });
        for (QToolButton *b : {btnBold, btnItalic, btnUnderline, btnStrikeOut, btnOverline, btnAllCaps})
            connect(b, &QToolButton::toggled, this, [this] { UpdateFontPreview(); });
        connect(btnSuperScript, &QToolButton::toggled, this, [this](bool on) {
            if (on)
                btnSubScript->setChecked(false);
            UpdateFontPreview();
        });
        connect(btnSubScript, &QToolButton::toggled, this, [this](bool on) {
            if (on)
                btnSuperScript->setChecked(false);
            UpdateFontPreview();
        });
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{xbxBackColorNone, xbxUnicode, rbtnCodeNone, rbtnCodeHtml, rbtnCodeRtf})
            connect(b, &QAbstractButton::toggled, this, [this] { UpdateFontPreview(); });
        resize(760, 520);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Style Gallery FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

TfrmStyleGallery::~TfrmStyleGallery() = default;

void TfrmStyleGallery::LoadVStylesTree()
{
    m_loading = true;
    vtStyles->clear();
    m_model->LoadVStylesTree();
    QList<QTreeWidgetItem *> items;
    for (const TGalleryNode &n : m_model->Nodes) {
        auto *item = n.Parent < 0 ? new QTreeWidgetItem(vtStyles) : new QTreeWidgetItem(items.at(n.Parent));
        item->setText(0, n.Name);
        item->setData(0, Qt::UserRole, n.StyleID);
        items << item;
    }
    vtStyles->expandAll();
    m_loading = false;
    m_style = TGalleryStyle();
    if (!items.isEmpty())
        FocusStyle(m_model->Nodes[0].StyleID);
}

void TfrmStyleGallery::FocusStyle(int styleID)
{
    QTreeWidgetItemIterator it(vtStyles);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == styleID) {
            m_loading = true;
            vtStyles->setCurrentItem(*it);
            m_loading = false;
            LoadStyle(styleID);
            return;
        }
}

void TfrmStyleGallery::LoadStyle(int styleID)
{
    try {
        if (styleID == m_style.StyleID)
            return;
        TGalleryStyle s;
        if (!m_model->Load(styleID, s))
            return;
        m_loading = true;
        m_style = s;
        m_fontChosen = false;
        fldStyleName->setText(s.StyleName);
        xbxDefaultStyle->setChecked(s.DefaultStyle);
        const bool text = s.IsText();
        labStyleName->setText(text ? Key("IDS_TEXT_STYLE", "Text Style:") : Key("IDS_PARAGRAPH_STYLE", "Paragraph Style:"));
        pcStyles->setTabVisible(0, !text);
        pcStyles->setTabVisible(1, text);
        pcStyles->setCurrentIndex(text ? 1 : 0);
        if (text) {
            cmbFontname->setCurrentFont(QFont(s.FontName));
            const int size = cmbSize->findText(QString::number(s.Size));
            if (size >= 0)
                cmbSize->setCurrentIndex(size);
            btnBold->setChecked(s.Bold);
            btnItalic->setChecked(s.Italic);
            btnUnderline->setChecked(s.Underline);
            btnStrikeOut->setChecked(s.StrikeOut);
            btnOverline->setChecked(s.Overline);
            btnAllCaps->setChecked(s.AllCaps);
            btnSuperScript->setChecked(s.VShift == 50);
            btnSubScript->setChecked(s.VShift == -50);
            xbxBackColorNone->setChecked(s.BackColor == kColorNone);
            (s.Code == TGalleryStyle::CodeRtf ? rbtnCodeRtf : s.Code == TGalleryStyle::CodeHtml ? rbtnCodeHtml : rbtnCodeNone)->setChecked(true);
            xbxUnicode->setChecked(s.Unicode);
        } else {
            (s.Alignment == rvaCenter ? btnAlignCenter : s.Alignment == rvaRight ? btnAlignRight
             : s.Alignment == rvaJustify ? btnAlignJustify : btnAlignLeft)->setChecked(true);
            fldSpacingBefore->setValue(s.SpaceBefore);
            fldSpaceAfter->setValue(s.SpaceAfter);
            cmbLineSpacing->setCurrentIndex(TStyleGalleryModel::LineSpacingEntry(s.LineSpacing));
            fldIndentLeft->setValue(s.LeftIndent);
            fldIndentRight->setValue(s.RightIndent);
            fldFirstIndent->setValue(s.FirstIndent);
        }
        m_loading = false;
        labFontSample->setText(QStringLiteral(">>>   ") + (SampleText.isEmpty() ? QStringLiteral("Text") : SampleText) + QStringLiteral("   <<<"));
    } catch (const std::exception &e) {
        m_loading = false;
        LogMessage(QStringLiteral("vtStylesFocusChanged exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmStyleGallery::SaveFailed()
{
    MessageBox(QStringLiteral("This style is no longer in the project (another author may have deleted it). "
                              "The list of styles has been loaded again."),
               Key("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
    LoadVStylesTree();
}

void TfrmStyleGallery::UpdateFontPreview()
{
    if (m_loading || m_style.StyleID < 0 || !m_style.IsText())
        return;
    try {
        bool ok = false;
        const int size = cmbSize->currentText().toInt(&ok);
        if (!ok)
            throw std::runtime_error("the size is not a number");
        m_style.StyleName = fldStyleName->text();
        // A font this machine lacks is shown by a stand-in; the stored name stays until the
        // author picks another font.
        if (m_fontChosen)
            m_style.FontName = cmbFontname->currentFont().family();
        m_style.Size = size;
        m_style.Bold = btnBold->isChecked();
        m_style.Italic = btnItalic->isChecked();
        m_style.Underline = btnUnderline->isChecked();
        m_style.StrikeOut = btnStrikeOut->isChecked();
        m_style.Overline = btnOverline->isChecked();
        m_style.AllCaps = btnAllCaps->isChecked();
        m_style.VShift = btnSubScript->isChecked() ? -50 : btnSuperScript->isChecked() ? 50 : 0;
        if (xbxBackColorNone->isChecked())
            m_style.BackColor = kColorNone;
        m_style.Unicode = xbxUnicode->isChecked();
        m_style.Code = rbtnCodeRtf->isChecked() ? TGalleryStyle::CodeRtf : rbtnCodeHtml->isChecked() ? TGalleryStyle::CodeHtml : TGalleryStyle::CodeNone;
        QFont f(m_style.FontName, m_style.Size);
        f.setBold(m_style.Bold);
        f.setItalic(m_style.Italic);
        f.setUnderline(m_style.Underline);
        f.setStrikeOut(m_style.StrikeOut);
        f.setOverline(m_style.Overline);
        f.setCapitalization(m_style.AllCaps ? QFont::AllUppercase : QFont::MixedCase);
        labFontSample->setFont(f);
        if (!m_model->SaveTextStyle(m_style))
            SaveFailed();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbFontnameChange exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmStyleGallery::UpdatePreview()
{
    if (m_loading || m_style.StyleID < 0 || m_style.IsText())
        return;
    try {
        m_style.StyleName = fldStyleName->text();
        m_style.Alignment = btnAlignCenter->isChecked() ? rvaCenter : btnAlignRight->isChecked() ? rvaRight
            : btnAlignJustify->isChecked() ? rvaJustify : rvaLeft;
        m_style.SpaceBefore = fldSpacingBefore->value();
        m_style.SpaceAfter = fldSpaceAfter->value();
        m_style.LineSpacing = TStyleGalleryModel::LineSpacingOfEntry(cmbLineSpacing->currentIndex());
        m_style.LeftIndent = fldIndentLeft->value();
        m_style.RightIndent = fldIndentRight->value();
        m_style.FirstIndent = fldFirstIndent->value();
        if (!m_model->SaveParaStyle(m_style))
            SaveFailed();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAlignLeftClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmStyleGallery::fldStyleNameChange()
{
    if (m_loading || m_style.StyleID < 0)
        return;
    m_style.IsText() ? UpdateFontPreview() : UpdatePreview();
}

bool TfrmStyleGallery::AskName(bool paragraph, QString &name)
{
    TfrmGetResponse dlg(this);
    dlg.setWindowTitle(paragraph ? Key("IDS_NEW_PARAGRAPH_STYLE", "New Paragraph Style") : Key("IDS_NEW_TEXT_STYLE", "New Text Style"));
    dlg.lblTitle->setText(Key("IDS_STYLE_NAME", "Style Name:"));
    dlg.btnHelp->setVisible(false);
    if (ShowModal(dlg) != QDialog::Accepted)
        return false;
    name = dlg.editText->text();
    return !name.isEmpty();
}

void TfrmStyleGallery::btnAddParaStyleClick()
{
    try {
        QString name, message;
        if (!AskName(true, name))
            return;
        const int id = m_model->AddStyle(true, name, message);
        if (id < 0) {
            if (!message.isEmpty())
                MessageBox(message, Key("IDS_INFORMATION", "Information"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        LoadVStylesTree();
        FocusStyle(id);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAddParaStyleClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmStyleGallery::btnAddTextStyleClick()
{
    try {
        QString name, message;
        if (!AskName(false, name))
            return;
        const int id = m_model->AddStyle(false, name, message);
        if (id < 0) {
            if (!message.isEmpty())
                MessageBox(message, Key("IDS_INFORMATION", "Information"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        LoadVStylesTree();
        FocusStyle(id);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAddTextStyleClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmStyleGallery::btnDeleteStyleClick()
{
    try {
        if (m_style.StyleID < 0)
            return;
        if (m_style.DefaultStyle) {
            QString message;
            m_model->DeleteStyle(m_style.StyleID, message);
            MessageBox(message, Key("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
            return;
        }
        if (MessageBox(Key("IDS_DELETE_STYLE", "Are you sure you want to permanently delete this Style?"),
                       Key("IDS_CONFIRM", "Please Confirm"), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        QString message;
        const int focus = m_model->DeleteStyle(m_style.StyleID, message);
        LoadVStylesTree();
        if (focus >= 0)
            FocusStyle(focus);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDeleteStyleClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
