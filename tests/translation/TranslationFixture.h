#pragma once
// The Welcome sample with a German translation, as an author makes one: the cascade adds
// "German" (revision "1.0"), and the translated titles and page texts come from the Willkommen
// sample page by page, matched by context string. The main window is shown on it with the
// language loaded.

#include "MainWindowFixture.h"

#include "common/qv_generic.h"
#include "data/cascade/qv_Cascade.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/DataSet.h"
#include "platform/tree/VirtualTree.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace qv::test {

class TranslationTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        answers.Install();
        project = CopySample(QStringLiteral("Welcome"));
        SetIni("IDE", "LastProject", project);
    }
    void TearDown() override
    {
        frm.reset();
        answers.VerifyAllUsed();
        answers.Uninstall();
        MainWindowTest::TearDown();
    }

    // The sample of that name copied into the test's folder; its database file.
    QString CopySample(const QString &name)
    {
        const QString from = ProgramFolder() + QStringLiteral("/Sample Projects/") + name;
        const QString to = Dir() + QLatin1Char('/') + name;
        QDir().mkpath(to + QStringLiteral("/Images"));
        // With their dates, as the program copies them: a picture whose file is newer than its
        // control marks its page changed on load.
        for (const QString &f : QDir(from + QStringLiteral("/Images")).entryList(QDir::Files))
            FileCopy(from + QStringLiteral("/Images/") + f, to + QStringLiteral("/Images/") + f);
        const QString mdb = to + QLatin1Char('/') + name + QStringLiteral(".mdb");
        QFile::remove(mdb);
        EXPECT_TRUE(QFile::copy(from + QLatin1Char('/') + name + QStringLiteral(".mdb"), mdb));
        QFile(mdb).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return mdb;
    }

    // The window on the Welcome project, German added and filled from Willkommen, then loaded.
    TfrmMain &GermanWelcome()
    {
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dm && dm->db.Connected());
        AddGerman(f);
        f.fldTrLanguage = QStringLiteral("German");
        dm->LoadTranslationLanguage(QStringLiteral("German"));
        QCoreApplication::processEvents();
        return f;
    }

    void AddGerman(TfrmMain &f)
    {
        Q_UNUSED(f);
        TCascade cascade(*dm);
        ASSERT_TRUE(cascade.CascadeTrChangesSPLIT(QStringLiteral("German"), QStringLiteral("1.0"), QString(), true,
                                                  QStringLiteral("0x0407")));
        const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Willkommen/Willkommen.mdb");
        Connection de;
        de.Open(sample, OpenMode::ReadOnly);
        const auto fill = [&](const char *table, const char *trTable, bool topics) {
            DataSet src(&de);
            src.SetCommandText(QStringLiteral("select * from %1").arg(QLatin1String(table)));
            src.Open();
            for (src.First(); !src.Eof(); src.Next()) {
                QString sql = QStringLiteral("UPDATE %1 SET TranslatedTitle = :T, RVTranslation = :R").arg(QLatin1String(trTable));
                QList<QPair<QString, QVariant>> params = {{QStringLiteral("T"), src.FieldByName(u"Title").AsString()},
                                                          {QStringLiteral("R"), src.FieldByName(u"RV").AsBytes()},
                                                          {QStringLiteral("C"), src.FieldByName(u"ContextString").AsString()}};
                if (topics) {
                    sql += QStringLiteral(", RVNonscrollTranslation = :N");
                    params.append({QStringLiteral("N"), src.FieldByName(u"RVNonscroll").AsBytes()});
                }
                sql += QStringLiteral(" WHERE TrLanguage = 'German' AND ContextString = :C");
                Execute(dm->dbTr, sql, params);
            }
        };
        fill("Topics", "TranslatedTopics", true);
        fill("Popups", "TranslatedPopups", false);
    }

    static void Execute(Connection &c, const QString &sql, const QList<QPair<QString, QVariant>> &params)
    {
        ParameterList p;
        for (const auto &[k, v] : params)
            p.SetValue(k, v);
        c.Execute(sql, p);
    }

    // The sqlite3 tool's answer to one statement on a file (trimmed).
    static QString Sqlite(const QString &file, const QString &sql)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
        if (!p.waitForFinished(30000))
            return QStringLiteral("<sqlite3 did not finish>");
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The record of a list entry.
    static TPageNodeData *Rec(VirtualTree *t, PVirtualNode n) { return n ? t->GetNodeData<TPageNodeData>(n) : nullptr; }
    // The entry of a page in a list.
    static PVirtualNode Entry(VirtualTree *t, int id)
    {
        for (PVirtualNode n = t->GetFirst(); n; n = t->GetNext(n))
            if (Rec(t, n) && Rec(t, n)->TableID == id)
                return n;
        return nullptr;
    }
    // Opens an entry as a click does.
    static bool Click(VirtualTree *t, int id) { return t->MakeCurrent(Entry(t, id)); }

    ScriptedAnswerer &answers = ScriptedAnswerer::Global();
    QString project;
};

} // namespace qv::test
