#include "tools/qv_SaveImage.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_Pictures.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"
#include "platform/system/Exception.h"
#include "platform/system/CheckedImageFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace qv {

namespace {

void SaveImageLogFailure(const QString &routine, const std::exception &e) { SiMain().LogError(routine + QStringLiteral(" exception: ") + What(e)); }

// A text by key; the English default while no interface texts are loaded.
QString SaveImageText(const char *key, const char *def)
{
    const QString s = LoadStrWDef(QLatin1String(key), QLatin1String(def));
    return s.isEmpty() ? QLatin1String(def) : s;
}

// The English table is empty while the interface is English.
bool English() { return EnglishUIStrings == nullptr || EnglishUIStrings->isEmpty(); }

const QString kPreferences = QStringLiteral("Preferences");
const QString kIDE = QStringLiteral("IDE");
constexpr int kDefaultHeight = 575, kDefaultWidth = 771;

// The type of an upper-case extension as the conversions know it; -1 for any other.
int TypeOfExtension(const QString &ext)
{
    if (ext == u"BMP")
        return TfrmSaveImage::itBmp;
    if (ext == u"GIF")
        return TfrmSaveImage::itGif;
    if (ext == u"JPG" || ext == u"JPEG")
        return TfrmSaveImage::itJpg;
    if (ext == u"PNG")
        return TfrmSaveImage::itPng;
    return -1;
}

// A plain file name that stays in its folder: no folder part, no "." or "..".
bool PlainImageName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != u"." &&
           name != u"..";
}

void RefuseName(const QString &name)
{
    MessageBox(QStringLiteral("The image name \"%1\" has a folder part or leads outside the Images folder. Please use a "
                              "plain file name: images are kept in the Images folder.")
                   .arg(name),
               SaveImageText("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
}

// The file of a plain name in a folder, letter case aside.
std::optional<QString> FileIn(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !PlainImageName(name))
        return std::nullopt;
    std::optional<QString> file = FindFileNoCase(folder, name);
    if (file && !QFileInfo(*file).isFile())
        return std::nullopt;
    return file;
}

using TConversion = bool (*)(const QString &, const QString &);
template <void (*F)(const QString &, const QString &)> bool Raising(const QString &s, const QString &d)
{
    F(s, d);
    return true;
}
template <bool (*F)(const QString &, const QString &)> bool Checked(const QString &s, const QString &d) { return F(s, d); }
bool Copy(const QString &s, const QString &d) { return FileCopy(s, d); }

// Rows: the source type; columns: the new type.
const TConversion kConversions[4][4] = {
    {Copy, Raising<ConvertBmpToGif>, Checked<ConvertBmpToJpg>, Raising<ConvertBmpToPng>},
    {Raising<ConvertGifToBmp>, Copy, Checked<ConvertGifToJpg>, Checked<ConvertGifToPng>},
    {Checked<ConvertJpgToBmp>, Checked<ConvertJpgToGif>, Copy, Checked<ConvertJpgToPng>},
    {Checked<ConvertPngToBmp>, Checked<ConvertPngToGif>, Checked<ConvertPngToJpg>, Copy},
};

} // namespace

QString ImageTypeExtension(int type)
{
    static const char *const ext[] = {"bmp", "gif", "jpg", "png"};
    return type >= 0 && type < 4 ? QLatin1String(ext[type]) : QString();
}

TfrmSaveImage::TfrmSaveImage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSaveImage"));
    setMinimumSize(kDefaultWidth, kDefaultHeight);

    // The two panes side by side: the current image and the new one.
    auto pane = [](QWidget *owner, QLabel *&caption, QLabel *&name, QLabel *&picture, const char *pictureName) {
        auto *w = new QWidget(owner);
        auto *l = new QVBoxLayout(w);
        caption = new QLabel(w);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        name = new QLabel(w);
        picture = new QLabel(w);
        picture->setObjectName(QLatin1String(pictureName));
        picture->setAlignment(Qt::AlignCenter);
        picture->setMinimumSize(160, 120);
        picture->setFrameShape(QFrame::StyledPanel);
        l->addWidget(caption);
        l->addWidget(name);
        l->addWidget(picture, 1);
        return w;
    };
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(pane(splitter, labCurrent, labCurrentImageName, imgCurrent, "imgCurrent"));
    splitter->addWidget(pane(splitter, labNew, labNewFileName, imgNew, "imgNew"));
    labCurrentImageName->setObjectName(QStringLiteral("labCurrentImageName"));
    labNewFileName->setObjectName(QStringLiteral("labNewFileName"));

    panSave = new QWidget(this);
    panSave->setObjectName(QStringLiteral("panSave"));
    {
        auto *l = new QVBoxLayout(panSave);
        auto *nameRow = new QHBoxLayout;
        labFilename = new QLabel(panSave);
        fldFilename = new QLineEdit(panSave);
        fldFilename->setObjectName(QStringLiteral("fldFilename"));
        labSavedToImages = new QLabel(panSave);
        nameRow->addWidget(labFilename);
        nameRow->addWidget(fldFilename, 1);
        nameRow->addWidget(labSavedToImages);
        l->addLayout(nameRow);
        grpFileType = new QGroupBox(panSave);
        auto *types = new QHBoxLayout(grpFileType);
        auto *buttons = new QVBoxLayout;
        const char *names[] = {"xbxBmp", "xbxGif", "xbxJpg", "xbxPng"};
        const char *captions[] = {"Bitmap", "GIF", "JPG", "PNG"};
        for (int t = 0; t < 4; ++t) {
            xbxType[size_t(t)] = new QRadioButton(QLatin1String(captions[t]), grpFileType);
            xbxType[size_t(t)]->setObjectName(QLatin1String(names[t]));
            buttons->addWidget(xbxType[size_t(t)]);
            connect(xbxType[size_t(t)], &QRadioButton::clicked, this, [this, t] { xbxTypeClick(t); });
        }
        buttons->addStretch(1);
        types->addLayout(buttons);
        pcOptions = new QStackedWidget(grpFileType);
        pcOptions->setObjectName(QStringLiteral("pcOptions"));
        auto *bmp = new QGroupBox(QStringLiteral("Bitmap Options"));
        auto *depths = new QVBoxLayout(bmp);
        const char *depthCaptions[] = {"Black and White", "16 x Colors", "256 Colors", "True Color 16bit", "True Color 24bit",
                                       "True Color 32bit"};
        for (int d = 0; d < 6; ++d) {
            xbxBmpDepth[size_t(d)] = new QRadioButton(QLatin1String(depthCaptions[d]), bmp);
            depths->addWidget(xbxBmpDepth[size_t(d)]);
        }
        xbxBmpDepth[0]->setObjectName(QStringLiteral("xbxGifBW"));
        xbxBmpDepth[2]->setChecked(true);
        pcOptions->addWidget(bmp);
        for (int t = 1; t < 4; ++t)
            pcOptions->addWidget(new QWidget);
        types->addWidget(pcOptions, 1);
        l->addWidget(grpFileType);
    }
    // The GIF button is the one checked when the dialog is made.
    xbxType[itGif]->setChecked(true);
    pcOptions->setCurrentIndex(itGif);

    xbxDeleteOriginal = new QCheckBox(this);
    xbxDeleteOriginal->setObjectName(QStringLiteral("xbxDeleteOriginal"));

    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);
    panOK = new QWidget(this);
    btnOK = new QPushButton(panOK);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    (new QHBoxLayout(panOK))->addWidget(btnOK);
    panOK->layout()->setContentsMargins(0, 0, 0, 0);
    panReplace = new QWidget(this);
    btnSelectNewImage = new QPushButton(QStringLiteral("Select a New Image"), panReplace);
    btnSelectNewImage->setObjectName(QStringLiteral("btnSelectNewImage"));
    btnReplace = new QPushButton(QStringLiteral("Replace with New Image"), panReplace);
    btnReplace->setObjectName(QStringLiteral("btnReplace"));
    {
        auto *l = new QHBoxLayout(panReplace);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(btnSelectNewImage);
        l->addWidget(btnReplace);
    }
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addWidget(xbxDeleteOriginal);
    bottom->addStretch(1);
    bottom->addWidget(panReplace);
    bottom->addWidget(panOK);
    bottom->addWidget(btnCancel);
    auto *all = new QVBoxLayout(this);
    all->addWidget(splitter, 1);
    all->addWidget(panSave);
    all->addLayout(bottom);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelectNewImage, &QPushButton::clicked, this, [this] { btnSelectNewImageClick(); });
    connect(btnReplace, &QPushButton::clicked, this, [this] { btnReplaceClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(ReplaceMode ? 10332 : 10331);
    });
}

void TfrmSaveImage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
    // Replace mode opens the chooser at once, once the dialog is on screen.
    if (ReplaceMode)
        QTimer::singleShot(0, this, [this] { btnSelectNewImageClick(); });
}

void TfrmSaveImage::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Save mode shows the current image alone, across the whole width.
    if (!ReplaceMode && splitter)
        splitter->setSizes({splitter->width(), 0});
}

int TfrmSaveImage::CheckedType() const
{
    for (int t = 0; t < 4; ++t)
        if (xbxType[size_t(t)]->isChecked())
            return t;
    return -1;
}

void TfrmSaveImage::FormShow()
{
    try {
        btnHelp->setToolTip(SaveImageText("IDS_HELP", "Help"));
        BusyCursor busy;
        labNewFileName->clear();
        labCurrent->setText(SaveImageText("IDS_CURRENT_IMAGE", "Current Image"));
        labNew->setText(ReplaceMode ? SaveImageText("IDS_REPLACE_WITH_THIS_IMAGE", "Replace with this Image")
                                    : SaveImageText("IDS_PREVIEW_NEW_IMAGE", "Preview of New Image"));
        QString newName = SaveImageText("IDS_NEW_FILE_NAME", "New File name");
        if (!newName.endsWith(QLatin1Char(':')))
            newName += QLatin1Char(':');
        labFilename->setText(newName);
        labSavedToImages->setText(SaveImageText("IDS_IMAGE_SAVED_TO_IMAGES_FOLDER", "(This will be saved into your Images folder)"));
        grpFileType->setTitle(SaveImageText("IDS_SAVE_AS_FILE_TYPE", "Save as File Type"));
        xbxDeleteOriginal->setText(SaveImageText("IDS_DELETE_ORIGINAL_IMAGE", "Delete Original Image"));
        btnOK->setText(SaveImageText("IDS_OK", "&OK"));
        btnCancel->setText(SaveImageText("IDS_CANCEL", "&Cancel"));
        labCurrentImageName->setText(CurrentImageName);
        if (!CurrentPicture.isNull())
            imgCurrent->setPixmap(QPixmap::fromImage(CurrentPicture));

        if (ReplaceMode) {
            setWindowTitle(SaveImageText("IDS_REPLACE_IMAGE", "Replace Image"));
            panSave->hide();
            panOK->hide();
            panReplace->show();
            btnReplace->setDefault(true);
            if (!English()) {
                btnSelectNewImage->setText(SaveImageText("IDS_SELECT_NEW_IMAGE", "Select a New Image"));
                btnReplace->setText(SaveImageText("IDS_REPLACE_WITH_NEW_IMAGE", "Replace with New Image"));
            }
        } else {
            setWindowTitle(SaveImageText("IDS_SAVE_IMAGE_NEW_NAME", "Save Image to a New File Name"));
            btnOK->setDefault(true);
            panReplace->hide();
            CurrentImageType = CurrentImageName.size() <= 4 ? QStringLiteral("BMP") : GetFileExtUpper(CurrentImageName);
            splitter->widget(1)->hide();
            splitter->setSizes({splitter->width(), 0});
            fldFilename->setText(CurrentImageName);
            fldFilename->setFocus();
        }

        const int height = std::max(ReadIniInteger(IniFile, kPreferences, QStringLiteral("ReplaceImageHeight"), kDefaultHeight), kDefaultHeight);
        const int width = std::max(ReadIniInteger(IniFile, kPreferences, QStringLiteral("ReplaceImageWidth"), kDefaultWidth), kDefaultWidth);
        resize(width, height);
        if (height != kDefaultHeight || width != kDefaultWidth)
            move(ReadIniInteger(IniFile, kPreferences, QStringLiteral("ReplaceImageLeft"), 0),
                 ReadIniInteger(IniFile, kPreferences, QStringLiteral("ReplaceImageTop"), 0));

        const int last = ReadIniInteger(IniFile, kPreferences, QStringLiteral("SaveImageLastType"), itJpg);
        if (last >= 0 && last < 4 && !xbxType[size_t(last)]->isChecked()) {
            xbxType[size_t(last)]->setChecked(true);
            xbxTypeClick(last);
        }
    } catch (const std::exception &e) {
        SaveImageLogFailure(QStringLiteral("FormShow"), e);
    }
}

void TfrmSaveImage::xbxTypeClick(int type)
{
    try {
        if (type < 0 || type > 3)
            return;
        if (xbxType[size_t(type)]->isChecked())
            pcOptions->setCurrentIndex(type);
        const QString ext = ImageTypeExtension(type);
        QString name = fldFilename->text();
        // The last three characters give way to the type's extension, as in "picture.jpeg"
        // becoming "picture.jpng"; the save then settles the name.
        if (!name.contains(QLatin1Char('.')))
            name += QLatin1Char('.') + ext;
        else
            name = name.left(std::max<qsizetype>(0, name.size() - 3)) + ext;
        fldFilename->setText(name);
    } catch (const std::exception &e) {
        SaveImageLogFailure(QStringLiteral("xbxTypeClick"), e);
    }
}

bool TfrmSaveImage::WriteNewFile(const QString &source, const QString &sourceType, const QString &target, int targetType)
{
    const int from = TypeOfExtension(sourceType);
    if (from < 0 || targetType < 0) {
        MessageBox(QStringLiteral("Images of the type %1 cannot be saved to another type. Only BMP, GIF, JPG and PNG images "
                                  "can be converted.")
                       .arg(sourceType),
                   SaveImageText("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
        return false;
    }
    // The new file is written whole beside the target and only then takes its place, so a
    // conversion that fails leaves an existing file as it was.
    const QString part = QFileInfo(target).dir().filePath(QStringLiteral("~") + QFileInfo(target).fileName() + QStringLiteral(".part"));
    QFile::remove(part);
    bool written = false;
    QString reason;
    try {
        written = kConversions[from][targetType](source, part) && QFileInfo(part).isFile() && QFileInfo(part).size() > 0;
    } catch (const std::exception &e) {
        reason = What(e);
        SaveImageLogFailure(QStringLiteral("btnOKClick"), e);
    }
    if (written) {
        std::error_code ec;
        std::filesystem::rename(part.toStdString(), target.toStdString(), ec);
        if (ec) {
            QFile::remove(part);
            WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_CANNOT_DELETE_FILE"),
                              QStringLiteral("The file could not be deleted. Please check that it is not in use and that you "
                                             "have permissions to delete it."),
                              QString(), MB_OK | MB_ICONWARNING);
            return false;
        }
        return true;
    }
    QFile::remove(part);
    MessageBox(QStringLiteral("The image could not be saved as %1.").arg(target) +
                   (reason.isEmpty() ? QString() : QStringLiteral(" ") + reason),
               SaveImageText("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
    return false;
}

void TfrmSaveImage::SaveLayout(bool saveMode)
{
    WriteIniInteger(IniFile, kPreferences, QStringLiteral("ReplaceImageHeight"), height());
    WriteIniInteger(IniFile, kPreferences, QStringLiteral("ReplaceImageWidth"), width());
    WriteIniInteger(IniFile, kPreferences, QStringLiteral("ReplaceImageTop"), y());
    WriteIniInteger(IniFile, kPreferences, QStringLiteral("ReplaceImageLeft"), x());
    if (saveMode && CheckedType() >= 0)
        WriteIniInteger(IniFile, kPreferences, QStringLiteral("SaveImageLastType"), CheckedType());
}

void TfrmSaveImage::btnOKClick()
{
    try {
        const auto sameName = [] {
            WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_THE_NEW_FILE_NAME_IS_SAME_AS_OLD"),
                              QStringLiteral("The New File Name is the same as the Old File Name. Please enter a new name. "
                                             "Thank you."),
                              QString(), MB_OK | MB_ICONWARNING);
        };
        QString name = fldFilename->text().trimmed();
        if (name.compare(CurrentImageName, Qt::CaseInsensitive) == 0)
            return sameName();
        if (name.isEmpty() || name == u".") {
            MessageBox(QStringLiteral("Please type a name for the new file."), SaveImageText("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
            return;
        }
        if (!PlainImageName(name))
            return RefuseName(name);
        if (!PlainImageName(CurrentImageName))
            return RefuseName(CurrentImageName);
        const int selected = CheckedType();
        if (!name.contains(QLatin1Char('.')))
            name += QLatin1Char('.') + ImageTypeExtension(selected);
        int newType = TypeOfExtension(GetFileExtUpper(name));
        if (newType < 0 || GetFileExtUpper(name) == u"JPEG") {
            newType = selected;
            name = name.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.') + ImageTypeExtension(selected);
        }
        if (name.compare(CurrentImageName, Qt::CaseInsensitive) == 0)
            return sameName();
        if (name.startsWith(QLatin1Char('.'))) {
            MessageBox(QStringLiteral("Please type a name for the new file."), SaveImageText("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
            return;
        }

        const std::optional<QString> current = FileIn(CurrentFolder, CurrentImageName);
        const std::optional<QString> joined = SafeJoin(TargetFolder, name);
        if (TargetFolder.isEmpty() || !joined)
            return RefuseName(name);
        QString target = *joined;
        const QString temp = QDir(TempFolder.isEmpty() ? QDir::tempPath() : TempFolder).filePath(QStringLiteral("~tempImage.bmp"));

        if (const std::optional<QString> existing = FileIn(TargetFolder, name)) {
            if (WideMessageBoxDef(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_FILE_EXISTS_OVERWRITE"),
                                  QStringLiteral("This file already exists. Do you want to overwrite it?"), QString(),
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            target = *existing;
        }

        QString source = current.value_or(QDir(CurrentFolder).filePath(CurrentImageName));
        QString sourceType = GetFileExtUpper(CurrentImageName);
        if (CurrentPictureResampled) {
            // The picture at the size the page shows it.
            QFile::remove(temp);
            if (CurrentPicture.isNull() || !SaveImageFile(CurrentPicture, temp, "BMP", -1, nullptr, FileSync::Intermediate)) {
                MessageBox(QStringLiteral("The image could not be saved as %1.").arg(target), SaveImageText("IDS_WARNING", "Warning"),
                           MB_OK | MB_ICONWARNING);
                return;
            }
            source = temp;
            sourceType = QStringLiteral("BMP");
        }
        QDir().mkpath(TargetFolder);
        const bool written = WriteNewFile(source, sourceType, target, newType);
        if (QFileInfo::exists(temp))
            QFile::remove(temp);
        if (!written)
            return;
        if (xbxDeleteOriginal->isChecked() && QFileInfo::exists(target) && current &&
            QFileInfo(*current).absoluteFilePath() != QFileInfo(target).absoluteFilePath())
            QFile::remove(*current);
        NewImageName = QFileInfo(target).fileName();
        SaveLayout(true);
        done(mrOk);
    } catch (const std::exception &e) {
        SaveImageLogFailure(QStringLiteral("btnOKClick"), e);
    }
}

void TfrmSaveImage::btnSelectNewImageClick()
{
    try {
        TfrmInsertImage chooser(this);
        {
            BusyCursor busy;
            chooser.SelectNewImage = true;
            QString start = CurrentFolder;
            if (!TranslationsShown) {
                start = ReadIniString(IniFile, kIDE, QStringLiteral("LastVisitedImageFolder"), QString());
                if (start.isEmpty())
                    start = TargetFolder;
            }
            if (QFileInfo(start).isDir())
                chooser.StartFolder = start;
            chooser.cbxFileType->setCurrentText(ReadIniString(IniFile, kIDE, QStringLiteral("LastImageFileType"),
                                                              QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.bmp;*.png;*.shg)")));
            const int view = ReadIniInteger(IniFile, kIDE, QStringLiteral("LastImageFileView"), 1);
            chooser.ViewStyle = view == -1 ? 0 : view;
        }
        if (ShowModal(chooser) != mrOk)
            return;
        if (!TranslationsShown)
            WriteIniString(IniFile, kIDE, QStringLiteral("LastVisitedImageFolder"), chooser.CurrentFolder());
        WriteIniString(IniFile, kIDE, QStringLiteral("LastImageFileType"), chooser.cbxFileType->currentText());
        if (const int checked = chooser.CheckedView(); checked >= 0)
            WriteIniInteger(IniFile, kIDE, QStringLiteral("LastImageFileView"), checked);
        UseNewImage(chooser.ChosenFile());
    } catch (const std::exception &e) {
        SaveImageLogFailure(QStringLiteral("btnSelectNewImageClick"), e);
    }
}

void TfrmSaveImage::UseNewImage(const QString &chosen)
{
    LogMessage(QStringLiteral("Inserting image: ") + chosen);
    if (chosen.isEmpty() || TargetFolder.isEmpty())
        return;
    QString name = QFileInfo(chosen).fileName();
    if (const std::optional<QString> existing = FileIn(TargetFolder, name)) {
        // A file of that name is in the folder already: it is used as it is, never overwritten.
        name = QFileInfo(*existing).fileName();
    } else {
        QDir().mkpath(TargetFolder);
        const QString target = QDir(TargetFolder).filePath(name);
        if (!FileCopy(chosen, target)) {
            QFile::remove(target);
            WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_IMAGE_COPY_FAILED"),
                              QStringLiteral("The image could not be copied into the Images folder: %s"), target,
                              MB_OK | MB_ICONWARNING);
            return;
        }
        if (!TranslationsShown)
            CheckBoxQuestions(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_IMAGE_COPIED_TO_SHARED"),
                              QStringLiteral("InsertImageCopied"));
    }
    labNewFileName->setText(name);
    NewImageName = name;
    const QImage picture(QDir(TargetFolder).filePath(name));
    imgNew->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void TfrmSaveImage::btnReplaceClick()
{
    try {
        const QString name = labNewFileName->text();
        const std::optional<QString> file = FileIn(CurrentFolder, name);
        if (!file) {
            WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_DOES_NOT_EXIST"),
                              QStringLiteral("The following file does not exist. Please select an existing file: %s"),
                              QDir(CurrentFolder).filePath(name), MB_OK | MB_ICONWARNING);
            return;
        }
        if (xbxDeleteOriginal->isChecked() && CurrentImageName.compare(name, Qt::CaseInsensitive) != 0) {
            if (!PlainImageName(CurrentImageName))
                return RefuseName(CurrentImageName);
            if (const std::optional<QString> current = FileIn(CurrentFolder, CurrentImageName))
                QFile::remove(*current);
        }
        NewImageName = QFileInfo(*file).fileName();
        SaveLayout(false);
        done(mrOk);
    } catch (const std::exception &e) {
        SaveImageLogFailure(QStringLiteral("btnReplaceClick"), e);
    }
}

} // namespace qv
