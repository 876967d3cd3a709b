#include "platform/forms/FileDialogs.h"

#include "platform/forms/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace qv {

QString QtFileFilter(const QString &filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            if (p == u"*.*")
                p = QStringLiteral("*");
        }
        QString label = parts.at(i).trimmed();
        // A label that already shows its patterns keeps them: Qt reads the last "(...)".
        if (!label.endsWith(u')'))
            label += QStringLiteral(" (") + patterns.join(u' ') + u')';
        else
            label = label.left(label.lastIndexOf(u'(')).trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')';
        out << label;
    }
    return out.join(QStringLiteral(";;"));
}

QString WithDefaultExtension(const QString &fileName, const QString &defaultExt)
{
    QString ext = defaultExt.trimmed();
    while (ext.startsWith(u'.'))
        ext.remove(0, 1);
    if (fileName.isEmpty() || ext.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + u'.' + ext;
}

namespace {

void Prepare(QFileDialog &dlg, const FileDialogOptions &o, const char *name)
{
    dlg.setObjectName(QLatin1String(name));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!o.title.isEmpty())
        dlg.setWindowTitle(o.title);
    if (!o.initialDir.isEmpty())
        dlg.setDirectory(o.initialDir);
    const QString filter = QtFileFilter(o.filter);
    if (!filter.isEmpty()) {
        const QStringList filters = filter.split(QStringLiteral(";;"));
        dlg.setNameFilters(filters);
        if (o.filterIndex >= 1 && o.filterIndex <= filters.size())
            dlg.selectNameFilter(filters.at(o.filterIndex - 1));
    }
    if (!o.fileName.isEmpty())
        dlg.selectFile(o.fileName);
}

QWidget *ParentOf(QWidget *parent)
{
    return parent ? parent : MainWindow();
}

// The files the dialog holds, absolute, whether the author pressed its button or a test
// filled it in.
QStringList Chosen(QFileDialog &dlg)
{
    QStringList out;
    const QDir dir = dlg.directory();
    for (const QString &f : dlg.selectedFiles())
        out << QDir::cleanPath(dir.absoluteFilePath(f));
    return out;
}

void KeepFilterIndex(QFileDialog &dlg, FileDialogOptions &o)
{
    const int i = int(dlg.nameFilters().indexOf(dlg.selectedNameFilter()));
    if (i >= 0)
        o.filterIndex = i + 1;
}

bool RunOpen(FileDialogOptions &o, QStringList &files, bool many)
{
    QFileDialog dlg(ParentOf(o.parent));
    Prepare(dlg, o, "GetOpenFileName");
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(!o.fileMustExist ? QFileDialog::AnyFile
                                     : (many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    for (;;) {
        if (ShowModal(dlg) != mrOk)
            return false;
        QStringList chosen;
        for (const QString &f : Chosen(dlg))
            chosen << WithDefaultExtension(f, o.defaultExt);
        if (chosen.isEmpty())
            return false;
        QStringList missing;
        if (o.fileMustExist)
            for (const QString &f : std::as_const(chosen))
                if (!QFileInfo(f).isFile())
                    missing << f;
        if (missing.isEmpty()) {
            KeepFilterIndex(dlg, o);
            files = chosen;
            return true;
        }
        MessageBox(QStringLiteral("%1\nFile not found.\nCheck the file name and try again.").arg(QDir::toNativeSeparators(missing.first())),
                   dlg.windowTitle(), MB_OK | MB_ICONWARNING);
    }
}

} // namespace

bool GetOpenFileName(FileDialogOptions &options, QString &fileName)
{
    QStringList files;
    if (!RunOpen(options, files, false))
        return false;
    fileName = files.first();
    return true;
}

bool GetOpenFileNames(FileDialogOptions &options, QStringList &fileNames)
{
    return RunOpen(options, fileNames, true);
}

bool GetSaveFileName(FileDialogOptions &options, QString &fileName)
{
    QFileDialog dlg(ParentOf(options.parent));
    Prepare(dlg, options, "GetSaveFileName");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    for (;;) {
        if (ShowModal(dlg) != mrOk)
            return false;
        const QStringList chosen = Chosen(dlg);
        if (chosen.isEmpty())
            return false;
        const QString name = WithDefaultExtension(chosen.first(), options.defaultExt);
        if (options.overwritePrompt && QFileInfo::exists(name)
            && MessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(name)),
                          dlg.windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
                != IDYES)
            continue; // back to the dialog, as the original asks again
        KeepFilterIndex(dlg, options);
        fileName = name;
        return true;
    }
}

bool BrowseForFolder(const QString &title, QString &folder, QWidget *parent)
{
    QFileDialog dlg(ParentOf(parent));
    dlg.setObjectName(QStringLiteral("BrowseForFolder"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setFileMode(QFileDialog::Directory);
    if (!title.isEmpty())
        dlg.setWindowTitle(title);
    if (!folder.isEmpty())
        dlg.setDirectory(folder);
    if (ShowModal(dlg) != mrOk)
        return false;
    const QStringList chosen = Chosen(dlg);
    const QString picked = chosen.isEmpty() ? dlg.directory().absolutePath() : chosen.first();
    if (picked.isEmpty() || !QFileInfo(picked).isDir())
        return false;
    folder = picked;
    return true;
}

bool PrinterSetup(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dlg(&printer, ParentOf(parent));
    dlg.setObjectName(QStringLiteral("PrinterSetup"));
    return ShowModal(dlg) == mrOk;
}

} // namespace qv
