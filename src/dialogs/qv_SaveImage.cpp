// "Save Image".

#include "dialogs/qv_SaveImage.h"

#include "dialogs/qv_DialogButtons.h"
#include "platform/forms/FileDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

TfrmSaveImage::TfrmSaveImage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSaveImage"));
    setWindowTitle(QStringLiteral("Save Image"));
    auto *grid = new QGridLayout(this);
    labCurrentImageName = new QLabel(this);
    labCurrentImageName->setObjectName(QStringLiteral("labCurrentImageName"));
    grid->addWidget(labCurrentImageName, 0, 0, 1, 2);
    imgCurrent = new QLabel(this);
    imgCurrent->setObjectName(QStringLiteral("imgCurrent"));
    imgCurrent->setMinimumSize(160, 120);
    imgCurrent->setAlignment(Qt::AlignCenter);
    grid->addWidget(imgCurrent, 1, 0, 1, 2);
    fldFilename = new QLineEdit(this);
    fldFilename->setObjectName(QStringLiteral("fldFilename"));
    grid->addWidget(new QLabel(QStringLiteral("New file name:"), this), 2, 0);
    grid->addWidget(fldFilename, 2, 1);
    labNewFileName = new QLabel(this);
    labNewFileName->setObjectName(QStringLiteral("labNewFileName"));
    btnBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    grid->addWidget(labNewFileName, 3, 0);
    grid->addWidget(btnBrowse, 3, 1);
    AddOkCancelRow(grid, 4, this, btnOK, btnCancel);
    btnOK->setText(QStringLiteral("OK"));
    btnCancel->setText(QStringLiteral("Cancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
}

void TfrmSaveImage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Mode is read here, on each show, so it must be set before the dialog is shown; a later change
// leaves the wrong controls visible.
void TfrmSaveImage::FormShow()
{
    fldFilename->setVisible(Mode == 0);
    labNewFileName->setVisible(Mode == 1);
    btnBrowse->setVisible(Mode == 1);
}

void TfrmSaveImage::SetReplacementSource(const QString &file)
{
    // The full path is kept for the copy on OK, while the label shows only the file name.
    ReplacementSource = file;
    labNewFileName->setText(QFileInfo(file).fileName());
}

void TfrmSaveImage::btnBrowseClick()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Replace Image");
    o.initialDir = Folder1;
    o.filter = QStringLiteral("Images|*.png;*.jpg;*.jpeg;*.gif;*.bmp|All files|*.*");
    QString file;
    // When no file is chosen, an earlier choice stays in place.
    if (GetOpenFileName(o, file))
        SetReplacementSource(file);
}

// Each failure shows its message and returns before done, so the dialog stays open and the user
// can correct the input.
void TfrmSaveImage::btnOKClick()
{
    auto fail = [this](const QString &text) { MessageBox(text, windowTitle(), MB_OK | MB_ICONWARNING); };
    if (Mode == 0) {
        // Only the last part of the typed path counts, which keeps the result inside Folder1:
        // "sub/a.png" becomes "a.png", and "sub/" leaves nothing and gets the message.
        const QString name = QFileInfo(fldFilename->text().trimmed()).fileName();
        if (name.isEmpty())
            return fail(QStringLiteral("Please type a file name."));
        const QString target = Folder1 + u'/' + name;
        QImage picture(CurrentFile);
        if (picture.isNull())
            return fail(QStringLiteral("The image %1 cannot be read.").arg(CurrentFile));
        // A resized picture is saved as it is displayed, taken from the label's pixmap. If the
        // natural size is unknown or there is no pixmap, the picture read from the file is written
        // at its own size.
        if (Resized && NaturalWidth > 0 && NaturalHeight > 0 && imgCurrent->pixmap().isNull() == false)
            picture = imgCurrent->pixmap().toImage();
        // The extension typed chooses the format; an unknown one keeps the source's.
        QImageWriter writer(target);
        // With CurrentFile "a.png" and the typed name "b.xyz", the file is still called "b.xyz"
        // but holds PNG data.
        if (!writer.canWrite())
            writer.setFormat(QFileInfo(CurrentFile).suffix().toLatin1());
        if (!writer.write(picture))
            return fail(QStringLiteral("The file %1 cannot be written: %2").arg(target, writer.errorString()));
        // Puts the bare name back into the field, so that joined to Folder1 it gives the file just
        // written.
        fldFilename->setText(name);
    } else {
        if (ReplacementSource.isEmpty())
            return fail(QStringLiteral("Please choose the new image file."));
        const QString target = Folder1 + u'/' + QFileInfo(ReplacementSource).fileName();
        // A source that already lies in the folder is its own target. Without this test the remove
        // below would delete it before it could be copied.
        if (QFileInfo(target).absoluteFilePath() != QFileInfo(ReplacementSource).absoluteFilePath()) {
            // QFile::copy refuses to overwrite, so a file of the same name has to go first.
            QFile::remove(target);
            if (!QFile::copy(ReplacementSource, target))
                return fail(QStringLiteral("The file %1 cannot be written.").arg(target));
        }
    }
    done(mrOk);
}

} // namespace qv
