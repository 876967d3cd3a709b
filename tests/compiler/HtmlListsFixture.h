#pragma once
// The tiny project of the HTML Help tests with the compile dialog on the HTML Help tab, and
// helpers that write the contents and index files and read them back.

#include "CompileFixture.h"

#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "data/qv_PropertyStore.h"
#include "platform/system/CodePages.h"

#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>

namespace qv::test {

// The tiny project: heading "Café basics" with "Installing" and "First steps"; keywords
// "Installing", "Using" and its sub-keyword "First steps".
inline const char *kListsProject = R"(
    INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) VALUES
        (1, 0, 1, 'Café basics', 'Cafe_basics', 5, 'H', 0),
        (2, 1, 1, 'Installing', 'Installing', 10, 'T', 0),
        (3, 1, 2, 'First steps', 'First_steps', 20, 'T', 0);
    INSERT INTO Keys (ID, ParentID, Sequence, Keyword, Window) VALUES
        (1, 0, 1, 'Installing', ''), (2, 0, 2, 'Using', ''), (3, 2, 1, 'First steps', 'Main');
    INSERT INTO KeysTopics (Keyword, ContextString) VALUES
        ('Installing', 'Installing'), ('Using', 'First_steps'), ('First steps', 'First_steps'), ('First steps', 'Installing');
    INSERT INTO Windows (Name, Title, Left, Top, Width, Height, HContentsWidth, HDefaultTab,
                         HShowButtonBarAndContents, HBBack, HBPrint, HBHome)
        VALUES ('Main', 'My Help', 10, 20, 600, 400, 200, 0, 1, 1, 1, 1);
)";

class ListsTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        QLocale::setDefault(QLocale::c());
        OpenProject(QString::fromUtf8(kListsProject), "MyHelp");
        host.SetProjectProperty(7, "MyHelp");
        host.SetProjectProperty(8, "My Help");
        host.SetProjectProperty(53, "Html");
        host.SetProjectProperty(65, "English (United States)");
        host.fldProject = host.fldFilename = "MyHelp";
        host.fldHelpTitle = "My Help";
        // The contents tree's style switches start off.
        for (int n : {80, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98})
            host.SetProjectProperty(n, "N");
        host.ini.DirTemplates = ProgramFolder() + "/Templates";
        host.ini.IniFile = PathOf("HelpSettings.ini");
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText("MyHelp.chm");
        dialog->xbxCompileTr->setChecked(false);
        THtmlCompileSeams seams;
        seams.Now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4)); };
        seams.Wait = [](int) {};
        SetHtmlCompileSeams(seams);
    }
    void TearDown() override
    {
        SetHtmlCompileSeams({});
        QLocale::setDefault(QLocale::system());
        CompileTest::TearDown();
    }
    QString Out(const QString &name) const { return host.ini.DirHtmlHelp + "/" + name; }
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray Golden(const char *name)
    {
        return Read(qEnvironmentVariable("QV_SOURCE_DIR") + "/tests/compiler/htmlhelp/" + name);
    }
    static QStringList Lines(const QByteArray &bytes)
    {
        QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : CodePageToWide(bytes, 1252);
        QStringList l = text.split("\r\n");
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    QStringList Contents()
    {
        EXPECT_TRUE(dialog->SaveHtmlHelpContents(Out("MyHelp.hhc")));
        return Lines(Read(Out("MyHelp.hhc")));
    }
    QStringList Index()
    {
        EXPECT_TRUE(dialog->SaveHtmlHelpIndex(Out("MyHelp.hhk")));
        return Lines(Read(Out("MyHelp.hhk")));
    }
    // The lines after the head (which ends with the first "<UL>").
    static QStringList Body(const QStringList &lines)
    {
        const int at = int(lines.indexOf("<UL>"));
        return at < 0 ? QStringList() : lines.mid(at + 1);
    }
    void Exec(const QString &sql) { CompileTest::Exec(sql); }
    void SetPageProperties(int id, const QHash<int, QString> &items)
    {
        TPropertyStore store;
        store.Set(0, "N");
        for (auto it = items.begin(); it != items.end(); ++it)
            store.Set(it.key(), it.value());
        dmod->db.Execute("UPDATE Topics SET Properties = :P WHERE ID = :I", {{"P", store.ToUtf16(true)}, {"I", id}});
    }
    // Replaces the pages and keywords with the given rows.
    void Pages(const QString &sql)
    {
        Exec("DELETE FROM Topics; DELETE FROM Keys; DELETE FROM KeysTopics; " + sql);
    }
};

} // namespace qv::test
