#pragma once
// The main window shown on a project, with helpers that read project files through the
// sqlite3 tool and answer the project commands' dialogs.

#include "MainWindowFixture.h"
#include "mainwindow/qv_NewProject.h"

#include <QLineEdit>
#include <QProcess>

namespace qv::test {

class ProjectTest : public MainWindowTest {
protected:
    // The sqlite3 tool's answer to one statement (trimmed).
    static QString Sqlite(const QString &file, const QString &sql)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
        if (!p.waitForFinished(30000))
            return QStringLiteral("<sqlite3 did not finish>");
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // A New Project / Save As dialog answered with these fields and OK (pressed as the
    // author would: the dialog's own checks run).
    static std::function<int(QDialog &)> FillNewProject(const QString &name, const QString &folder,
                                                        const QString &title = QString())
    {
        return [=](QDialog &d) {
            auto &n = static_cast<TfrmNewProject &>(d);
            n.FormShow();
            n.fldProjectName->setText(name);
            n.fldProjectDir->setProperty("tag", 1);
            n.fldProjectDir->setText(folder);
            if (!title.isNull())
                n.fldTitle->setText(title);
            n.btnOKClick();
            return n.result();
        };
    }
};

} // namespace qv::test
