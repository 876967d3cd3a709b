/*
 * Runs each test against an open project with nobody at the keyboard: scripted answers reply to
 * the dialogs and a hook records help requests. SetUp installs both before the project is opened,
 * and TearDown verifies the script before removing them. Tests put raw column values in place,
 * build a dialog on the shared host and data module, then read the stored result back with queries
 * of their own.
 */
#pragma once
// A project opened through the data module, with the answerer standing in for the author,
// for the compiler options dialogs.

#include "CompileFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "common/qv_SectionText.h"
#include "platform/richtext/RichViewEdit.h"
#include "settings/qv_HHP.h"
#include "settings/qv_HhpG.h"
#include "settings/qv_HhpW.h"
#include "settings/qv_Hpj.h"
#include "settings/qv_OptionsShared.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace qv::test {

class OptionsTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        ScriptedAnswerer::Global().Reset();
        ScriptedAnswerer::Global().Install();
        // The hook captures this fixture, so it must not outlive it; TearDown resets the seams for
        // that reason.
        OptionsSeams().ShowHelp = [this](QWidget *, int context) {
            helpContexts << context;
            return true;
        };
        OpenProject(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES "
                                   "(1, 0, 1, 'Welcome', 'Welcome', 10, 'T'), (2, 0, 2, 'Setup', 'Setup_page', 20, 'T');"),
                    QStringLiteral("MyHelp"));
        host.fldHelpTitle = QStringLiteral("My Help");
        host.SetProjectProperty(8, QStringLiteral("My Help"));
        host.ini.DirTemplates = ProgramFolder() + QStringLiteral("/Templates");
        host.ini.DirThemes = host.ini.DirTemplates + QStringLiteral("/Themes");
    }
    void TearDown() override
    {
        ScriptedAnswerer::Global().VerifyAllUsed();
        ScriptedAnswerer::Global().Uninstall();
        OptionsSeams() = {};
        CompileTest::TearDown();
    }
    std::unique_ptr<TfrmHPJ> MakeHpj() { return std::make_unique<TfrmHPJ>(host, *dmod); }
    // Shown offscreen: the load runs when the dialog is shown.
    std::unique_ptr<TfrmHHP> MakeHhp()
    {
        auto d = std::make_unique<TfrmHHP>(host, *dmod);
        d->FormShow();
        return d;
    }
    void SetColumn(const char *column, const QByteArray &bytes)
    {
        // A column name cannot be bound as a parameter, so it is spliced into the SQL, while the
        // bytes are bound. The requery makes the open dataset see a row changed behind it.
        dmod->db.Execute(QStringLiteral("UPDATE Project SET %1 = :V").arg(QLatin1String(column)), {{QStringLiteral("V"), bytes}});
        dmod->ds.Requery();
    }
    QByteArray Column(const char *column)
    {
        DataSet d(&dmod->db);
        d.SetCommandText(QStringLiteral("select %1 from Project").arg(QLatin1String(column)));
        d.Open();
        return d.FieldByName(QLatin1String(column)).AsBytes();
    }
    int WindowRows(const QString &name = {})
    {
        DataSet d(&dmod->db);
        d.SetCommandText(QStringLiteral("select Name from Windows"));
        d.Open();
        // An empty name counts every row. With rows Main and Second, WindowRows() gives 2 and
        // WindowRows("Main") gives 1.
        int n = 0;
        for (d.First(); !d.Eof(); d.Next())
            n += name.isEmpty() || d.FieldByName(u"Name").AsString() == name;
        return n;
    }
    // Answers the window-name prompt with the name.
    void AnswerPrompt(const QString &name)
    {
        // The name is captured by value because the answer runs after this function has returned.
        ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("frmGetResponse"), [name](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("editText"))->setText(name);
            return int(mrOk);
        });
    }
    QList<int> helpContexts;
};

inline QString Utf8(const QByteArray &b) { return QString::fromUtf8(b); }

} // namespace qv::test
