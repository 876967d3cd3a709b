// Save Image to a New File Name and Replace Image: every conversion of the table read back
// by Qt and by ImageMagick, the name rules, refused names, overwriting only once the new
// file is whole, the resized picture, and the replace mode's choice of file.

#include "tools/qv_SaveImage.h"

#include "QStringPrinter.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Pictures.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/ProfileIni.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

namespace qv::test {
namespace {

class SaveImage : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        answers.Install();
        CreateUIStringLists();
        LoadUILanguage(QStringLiteral("English"));
        folder = Dir() + QStringLiteral("/Images");
        QDir().mkpath(folder);
        ini = Dir() + QStringLiteral("/settings.ini");
    }
    void TearDown() override
    {
        form.reset();
        answers.VerifyAllUsed();
        answers.Uninstall();
        FlushProfileCache();
        TempDirTest::TearDown();
    }
    // A 24 x 16 picture in the format its extension names (GIF through the GIF writer).
    QString Picture(const QString &name, QSize size = QSize(24, 16))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(30, 120, 200));
        const QString file = folder + QLatin1Char('/') + name;
        if (GetFileExtUpper(name) == u"GIF")
            WriteGifFile(img, file);
        else
            EXPECT_TRUE(img.save(file, GetFileExtUpper(name) == u"JPG" ? "JPEG" : GetFileExtUpper(name).toLatin1().constData()));
        return file;
    }
    TfrmSaveImage &Open(const QString &current, bool replace = false)
    {
        form = std::make_unique<TfrmSaveImage>();
        form->ReplaceMode = replace;
        form->CurrentFolder = form->TargetFolder = folder;
        form->CurrentImageName = current;
        form->IniFile = ini;
        form->TempFolder = Dir();
        form->CurrentPicture = QImage(folder + QLatin1Char('/') + current);
        form->FormShow();
        return *form;
    }
    // Types the name with a type button checked, then OK.
    void Save(const QString &typed, int type)
    {
        form->xbxType[size_t(type)]->setChecked(true);
        form->fldFilename->setText(typed);
        form->btnOKClick();
    }
    static QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // ImageMagick's view of a file: format, width and height.
    static QString Identify(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), file});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    ScriptedAnswerer &answers = ScriptedAnswerer::Global();
    QString folder, ini;
    std::unique_ptr<TfrmSaveImage> form;
};

TEST_F(SaveImage, EveryConversionOfTheTableWritesTheTypeAskedAtItsSize)
{
    struct Type {
        const char *ext;
        QByteArray qtFormat;
        const char *magick;
    };
    const Type types[] = {{"bmp", "bmp", "BMP3"}, {"gif", "gif", "GIF"}, {"jpg", "jpeg", "JPEG"}, {"png", "png", "PNG"}};
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to) {
            const QString source = QStringLiteral("src%1.%2").arg(from).arg(QLatin1String(types[from].ext));
            Picture(source);
            Open(source);
            const QString name = QStringLiteral("out%1%2.%3").arg(from).arg(to).arg(QLatin1String(types[to].ext));
            Save(name, to);
            const QString file = folder + QLatin1Char('/') + name;
            SCOPED_TRACE(name.toStdString());
            ASSERT_EQ(form->result(), mrOk);
            EXPECT_EQ(form->NewImageName, name);
            QImageReader reader(file);
            reader.setDecideFormatFromContent(true);
            EXPECT_EQ(reader.format(), types[to].qtFormat);
            EXPECT_EQ(reader.size(), QSize(24, 16));
            EXPECT_EQ(Identify(file), QStringLiteral("%1 24 16").arg(QLatin1String(types[to].magick)));
            if (to == 0) {
                const QByteArray bmp = Bytes(file);
                ASSERT_GT(bmp.size(), 30);
                EXPECT_EQ(quint8(bmp[28]) | quint8(bmp[29]) << 8, 24) << "24 bits a pixel";
            }
            EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + source)) << "the original stays";
        }
    EXPECT_EQ(ReadIniInteger(ini, QStringLiteral("Preferences"), QStringLiteral("SaveImageLastType"), -1), 3);
}

TEST_F(SaveImage, TheNameIsCompletedByTheTypeAndTheSameNameIsRefused)
{
    Picture(QStringLiteral("photo.gif"));
    // The remembered type (JPG by default) changes the extension as the dialog opens.
    TfrmSaveImage &f = Open(QStringLiteral("photo.gif"));
    EXPECT_EQ(f.CurrentImageType, QStringLiteral("GIF"));
    EXPECT_TRUE(f.xbxType[TfrmSaveImage::itJpg]->isChecked());
    EXPECT_EQ(f.fldFilename->text(), QStringLiteral("photo.jpg"));
    for (const char *typed : {"photo.gif", "PHOTO.GIF", "photo"}) {
        answers.ExpectBox(QStringLiteral("The New File Name is the same as the Old File Name."), IDOK);
        Save(QLatin1String(typed), TfrmSaveImage::itGif);
        EXPECT_NE(f.result(), mrOk) << typed;
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("photo.gif")});

    // The buttons put their extension in place of the last three characters.
    const std::pair<const char *, const char *> clicks[] = {{"picture.jpg", "picture.png"}, {"picture.jpeg", "picture.jpng"},
                                                            {"picture", "picture.png"}};
    for (auto [before, after] : clicks) {
        f.fldFilename->setText(QLatin1String(before));
        f.xbxType[TfrmSaveImage::itPng]->setChecked(true);
        f.xbxTypeClick(TfrmSaveImage::itPng);
        EXPECT_EQ(f.fldFilename->text(), QLatin1String(after));
    }
    // picture.jpng is no type: the name before its first dot takes the checked type.
    f.btnOKClick();
    ASSERT_EQ(f.result(), mrOk);
    EXPECT_EQ(f.NewImageName, QStringLiteral("picture.png"));
    EXPECT_EQ(QImageReader(folder + QStringLiteral("/picture.png")).format(), QByteArray("png"));

    Open(QStringLiteral("photo.gif"));
    Save(QStringLiteral("logo.tiff"), TfrmSaveImage::itJpg);
    EXPECT_EQ(form->NewImageName, QStringLiteral("logo.jpg"));
    EXPECT_EQ(Identify(folder + QStringLiteral("/logo.jpg")), QStringLiteral("JPEG 24 16"));
}

TEST_F(SaveImage, NamesWithAFolderPartAreRefusedAndAFailedConversionKeepsTheTarget)
{
    Picture(QStringLiteral("photo.gif"));
    QDir().mkpath(Dir() + QStringLiteral("/outside"));
    for (const char *typed : {"../x.png", "sub/x.png", "..\\x.png"}) {
        Open(QStringLiteral("photo.gif"));
        answers.ExpectBox(QStringLiteral("has a folder part or leads outside the Images folder"), IDOK);
        Save(QLatin1String(typed), TfrmSaveImage::itPng);
        EXPECT_NE(form->result(), mrOk) << typed;
    }
    EXPECT_FALSE(QFileInfo::exists(Dir() + QStringLiteral("/x.png")));
    // A stored name leading out of the folder is no source and nothing to delete.
    const QString outside = Dir() + QStringLiteral("/outside/secret.png");
    QFile::copy(Picture(QStringLiteral("keep.png")), outside);
    Open(QStringLiteral("../outside/secret.png"));
    form->xbxDeleteOriginal->setChecked(true);
    answers.ExpectBox(QStringLiteral("has a folder part"), IDOK);
    Save(QStringLiteral("fine.png"), TfrmSaveImage::itPng);
    EXPECT_TRUE(QFileInfo::exists(outside));

    // An existing target: No keeps it; Yes with a source that cannot be read keeps it too.
    const QString target = Picture(QStringLiteral("photo.png"), QSize(5, 5));
    const QByteArray before = Bytes(target);
    Open(QStringLiteral("photo.gif"));
    answers.ExpectBox(QStringLiteral("This file already exists. Do you want to overwrite it?"), IDNO);
    Save(QStringLiteral("photo.png"), TfrmSaveImage::itPng);
    EXPECT_EQ(Bytes(target), before);
    {
        QFile broken(folder + QStringLiteral("/photo.gif"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("GIF89a but nothing after");
    }
    Open(QStringLiteral("photo.gif"));
    form->xbxDeleteOriginal->setChecked(true);
    answers.ExpectBox(QStringLiteral("This file already exists."), IDYES);
    answers.ExpectBox(QStringLiteral("The image could not be saved as"), IDOK);
    Save(QStringLiteral("photo.png"), TfrmSaveImage::itPng);
    EXPECT_NE(form->result(), mrOk);
    EXPECT_EQ(Bytes(target), before);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/photo.gif"))) << "the current file is kept";
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden), QStringList());

    // A good source replaces it, and Delete Original Image removes the source.
    Picture(QStringLiteral("photo.gif"));
    Open(QStringLiteral("photo.gif"));
    form->xbxDeleteOriginal->setChecked(true);
    answers.ExpectBox(QStringLiteral("This file already exists."), IDYES);
    Save(QStringLiteral("photo.png"), TfrmSaveImage::itPng);
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(QImageReader(target).size(), QSize(24, 16));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/photo.gif")));
}

TEST_F(SaveImage, AResizedImageIsSavedAtItsShownSize)
{
    Picture(QStringLiteral("big.png"), QSize(60, 40));
    TfrmSaveImage &f = Open(QStringLiteral("big.png"));
    f.CurrentPictureResampled = true;
    f.CurrentPicture = QImage(folder + QStringLiteral("/big.png")).scaled(30, 20);
    for (auto [name, type] : {std::pair{"small.gif", int(TfrmSaveImage::itGif)}, std::pair{"small.bmp", int(TfrmSaveImage::itBmp)}}) {
        f.setResult(0);
        Save(QLatin1String(name), type);
        ASSERT_EQ(f.result(), mrOk);
        EXPECT_EQ(QImageReader(folder + QLatin1Char('/') + QLatin1String(name)).size(), QSize(30, 20)) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(Dir() + QStringLiteral("/~tempImage.bmp")));
}

TEST_F(SaveImage, ReplaceCopiesANewFileOnlyWhenTheFolderLacksItsName)
{
    Picture(QStringLiteral("current.png"));
    Picture(QStringLiteral("there.png"), QSize(8, 8));
    const QString elsewhere = Dir() + QStringLiteral("/new.png");
    QImage(12, 6, QImage::Format_RGB32).save(elsewhere);

    TfrmSaveImage &f = Open(QStringLiteral("current.png"), true);
    EXPECT_FALSE(f.panSave->isVisibleTo(&f));
    EXPECT_TRUE(f.panReplace->isVisibleTo(&f));
    // Nothing chosen yet.
    answers.ExpectBox(QStringLiteral("The following file does not exist."), IDOK);
    f.btnReplaceClick();
    EXPECT_NE(f.result(), mrOk);

    // Outside the folder: copied, with the notice.
    answers.ExpectDialog(QStringLiteral("TfrmInsertImage"), [&](QDialog &d) {
        static_cast<TfrmInsertImage &>(d).SelectFile(elsewhere);
        return int(mrOk);
    });
    answers.ExpectDialog(QStringLiteral("qv::TfrmCheckBoxQuestion"), [](QDialog &) { return int(mrOk); });
    f.btnSelectNewImageClick();
    EXPECT_EQ(f.labNewFileName->text(), QStringLiteral("new.png"));
    EXPECT_EQ(QImageReader(folder + QStringLiteral("/new.png")).size(), QSize(12, 6));
    EXPECT_EQ(ReadIniString(ini, QStringLiteral("IDE"), QStringLiteral("LastImageFileView"), QString()), QStringLiteral("1"));

    // Already in the folder under its name: used as it is, no copy, no notice.
    const QByteArray there = Bytes(folder + QStringLiteral("/there.png"));
    f.UseNewImage(folder + QStringLiteral("/There.PNG"));
    EXPECT_EQ(f.labNewFileName->text(), QStringLiteral("there.png"));
    EXPECT_EQ(Bytes(folder + QStringLiteral("/there.png")), there);

    // The current image as its own replacement stays, Delete Original Image or not.
    f.UseNewImage(folder + QStringLiteral("/current.png"));
    f.xbxDeleteOriginal->setChecked(true);
    f.btnReplaceClick();
    EXPECT_EQ(f.result(), mrOk);
    EXPECT_EQ(f.NewImageName, QStringLiteral("current.png"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/current.png")));

    // Another file with Delete Original Image: the current file goes.
    TfrmSaveImage &g = Open(QStringLiteral("current.png"), true);
    g.UseNewImage(folder + QStringLiteral("/there.png"));
    g.xbxDeleteOriginal->setChecked(true);
    g.btnReplaceClick();
    EXPECT_EQ(g.NewImageName, QStringLiteral("there.png"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/current.png")));
}

} // namespace
} // namespace qv::test

