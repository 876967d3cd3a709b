#include "tools/qv_RestorePoint.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "dialogs/qv_DialogMarkers.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "editor/qv_MarkerDressing.h"
#include "common/qv_UITexts.h"
#include "pages/qv_PageBlob.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qv {

namespace {

RichViewEdit *Editor(QWidget *parent, const char *name)
{
    auto *e = new RichViewEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

// A restore point holds a page blob in either form: packed, or the document itself.
void LoadStored(RichViewEdit *editor, const QString &path)
{
    editor->Clear();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    const QByteArray blob = f.readAll();
    QByteArray plain;
    PageBlobState state = PageBlobState::Unpacked;
    UnCompressStreamVar(blob, plain, &state);
    if (state == PageBlobState::Damaged)
        return;
    if (plain.isEmpty())
        plain = blob;
    if (!plain.isEmpty())
        editor->LoadRVF(plain);
}

} // namespace

TfrmRestorePoint::TfrmRestorePoint(QWidget *owner) : QDialog(owner ? owner : MainWindow())
{
    setObjectName(QStringLiteral("frmRestorePoint"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    resize(900, 560);
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    labRP = new QLabel(LoadStrWDef(QStringLiteral("IDS_RESTORE_POINTS"), QStringLiteral("Restore Points")), this);
    labRP->setObjectName(QStringLiteral("labRP"));
    left->addWidget(labRP);
    listRP = new QListWidget(this);
    listRP->setObjectName(QStringLiteral("listRP"));
    listRP->setMaximumWidth(220);
    left->addWidget(listRP, 1);
    top->addLayout(left);
    auto *right = new QVBoxLayout;
    top->addLayout(right, 1);
    auto *labels = new QHBoxLayout;
    labCurrent = new QLabel(QStringLiteral("Your Topic as it currently is."), this);
    labCurrent->setObjectName(QStringLiteral("labCurrent"));
    labPreview = new QLabel(LoadStrWDef(QStringLiteral("IDS_PREVIEW_OF_RESTORE_POINT"), QStringLiteral("Preview of Restore Point")), this);
    labPreview->setObjectName(QStringLiteral("labPreview"));
    labels->addWidget(labCurrent, 1);
    labels->addWidget(labPreview, 1);
    right->addLayout(labels);
    auto *panes = new QHBoxLayout;
    right->addLayout(panes, 1);
    splitCurrent = new QSplitter(Qt::Vertical, this);
    splitCurrent->setObjectName(QStringLiteral("splitCurrent"));
    rvNonscroll = Editor(splitCurrent, "rvNonscroll");
    rvScroll = Editor(splitCurrent, "rvScroll");
    splitCurrent->addWidget(rvNonscroll);
    splitCurrent->addWidget(rvScroll);
    panes->addWidget(splitCurrent, 1);
    auto *preview = splitPreview = new QSplitter(Qt::Vertical, this);
    splitPreview->setObjectName(QStringLiteral("splitPreview"));
    rvPreviewNonScroll = Editor(preview, "rvPreviewNonScroll");
    rvPreviewScroll = Editor(preview, "rvPreviewScroll");
    FindCondition = [](int id) -> std::optional<TConditionRow> {
        return dm ? ConditionRowWithID(dm->dsConditions, id) : std::nullopt;
    };
    for (RichViewEdit *e : {rvNonscroll, rvScroll, rvPreviewNonScroll, rvPreviewScroll})
        e->OnControlAction = [this, e](RVControlAction action, int, RVControl *control) {
            if (action == rvcaAfterRVFLoad && control)
                DressAfterLoad(*e, *control);
        };
    preview->addWidget(rvPreviewNonScroll);
    preview->addWidget(rvPreviewScroll);
    panes->addWidget(preview, 1);
    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&") + LoadStrWDef(QStringLiteral("IDS_RESTORE"), QStringLiteral("Restore")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("&Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    right->addLayout(buttons);
    connect(listRP, &QListWidget::currentRowChanged, this, [this] { listRPClick(); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmRestorePoint::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(10312);
    });
}

void TfrmRestorePoint::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TfrmRestorePoint::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    FormShow();
}

void TfrmRestorePoint::FormShow()
{
    if (!IsPopup())
        return;
    for (QSplitter *s : {splitCurrent, splitPreview}) {
        s->setHandleWidth(0);
        s->setSizes({0, 1});
    }
    rvPreviewNonScroll->hide();
}

void TfrmRestorePoint::DressAfterLoad(RichViewEdit &editor, RVControl &control)
{
    try {
        if (auto *image = dynamic_cast<TqvHotImage *>(&control)) {
            image->Picture = DressHotImageAfterLoad(control, HotImageDressing{ImagesFolder, false}).Picture;
            return;
        }
        TMarkerDressing markers;
        markers.EditorColor = editor.Layout.Color >= 0 && editor.Layout.Color <= 0xFFFFFF
                                  ? qlonglong(editor.Layout.Color)
                                  : kClWhite;
        markers.Include = ConditionIncludePicture();
        markers.Exclude = ConditionExcludePicture();
        markers.FindCondition = FindCondition;
        DressMarkerAfterLoad(control, markers);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Restore point control dressing: ") + QString::fromUtf8(e.what()));
    }
}

bool TfrmRestorePoint::IsPopup() const { return rvNonscroll->isHidden(); }

void TfrmRestorePoint::listRPClick()
{
    try {
        const int n = listRP->currentRow();
        if (n < 0 || n >= Files.size())
            return;
        const QFileInfo &file = Files.at(n);
        const QString stamp = file.fileName().mid(2);
        if (IsPopup()) {
            rvPreviewNonScroll->Clear();
            LoadStored(rvPreviewScroll, Folder + QStringLiteral("/PS") + stamp);
        } else {
            LoadStored(rvPreviewNonScroll, Folder + QStringLiteral("/TN") + stamp);
            LoadStored(rvPreviewScroll, Folder + QStringLiteral("/TS") + stamp);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmRestorePoint.listRPClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmRestorePoint::btnOKClick()
{
    const QString kind = IsPopup() ? LoadStrWDef(QStringLiteral("IDS_POPUP"), QStringLiteral("Popup"))
                                   : LoadStrWDef(QStringLiteral("IDS_TOPIC"), QStringLiteral("Topic"));
    const QString text = LoadStrWExV(QStringLiteral("IDS_RESTORE_OVERWRITES"), kind,
                                     QStringLiteral("Restoring will delete your current %s text and overwrite it with "
                                                    "the selected Restore Point. Are you sure you want to do this?"));
    if (MessageBox(text, LoadStrWDef(QStringLiteral("IDS_CONFIRM"), QStringLiteral("Please Confirm")),
                   MB_YESNO | MB_ICONQUESTION) == IDYES)
        done(mrOk);
}

} // namespace qv
