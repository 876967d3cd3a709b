// The templates built from the schema scripts: the tables and columns the data module and
// the structure checks rely on, the text collation, and the rows a new project starts with.
#include "platform/system/SystemInfo.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class Db {
public:
    explicit Db(const QString &file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~Db() { sqlite3_close(m_db); }
    bool Ok() const { return m_db != nullptr; }
    QList<QStringList> Rows(const QString &sql) const
    {
        QList<QStringList> out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
            out << row;
        }
        sqlite3_finalize(st);
        return out;
    }
    QString Scalar(const QString &sql) const
    {
        const auto r = Rows(sql);
        return r.isEmpty() ? QString() : r.first().value(0);
    }
    QStringList Columns(const QString &table) const
    {
        QStringList names;
        for (const auto &r : Rows(QStringLiteral("select name from pragma_table_info('%1')").arg(table)))
            names << r.value(0);
        return names;
    }

private:
    sqlite3 *m_db = nullptr;
};

QString Template(const char *name)
{
    return qv::ProgramFolder() + QStringLiteral("/Templates/") + QLatin1String(name);
}

} // namespace

TEST(Templates, ProjectTemplateHasTheTablesAndColumnsOpeningReliesOn)
{
    Db db(Template("MasterDatabase.mdb"));
    ASSERT_TRUE(db.Ok()) << Template("MasterDatabase.mdb").toStdString();
    struct Need {
        const char *table;
        QStringList columns;
    };
    const Need needs[] = {
        {"Project", {"Project", "Language", "NextHelpID", "NextPopupHelpID", "Properties", "AutoLinkExceptions",
                     "AutoLinkCustom", "AutoLinkInternetPrefixes", "AutoLinkEmailExtensions"}},
        {"Topics", {"ID", "ParentID", "Sequence", "ContextString", "HelpID", "SearchKeys", "RV", "RVNonscroll",
                    "Properties", "StatusIndex", "ReferencedProject", "ReferencedID", "AuthorNotes", "ExcludeHtmlHelp",
                    "ExcludeWinHelp", "ExcludeWebsiteHelp", "ExcludePrintable", "ExcludeRTF", "ExcludePDF",
                    "ExcludePocketPC", "ExcludeEBook", "ExcludeWxWidgets"}},
        {"Popups", {"ID", "ContextString", "HelpID", "RV", "Plain", "PlainText", "StatusIndex", "ReferencedProject",
                    "ReferencedID", "AuthorNotes", "ExcludeWxWidgets"}},
        {"Keys", {"ParentID", "Sequence", "ID", "Keyword", "Comment"}},
        {"KeysTopics", {"Keyword", "ContextString", "Title"}},
        {"Links", {"LinkID", "LinkToCS", "LinkType", "HelpFile", "Window", "Frame", "LinkFromCS", "Bookmark", "HtmlPopupWidth"}},
        {"Variables", {"ID", "Variable", "ReplaceWith", "Description", "Modified", "PlainText"}},
        {"Tasks", {"ID", "Done", "Priority", "ToDo"}},
        {"PreCompile", {"PageID", "PDF", "PDFModified", "CHM", "CHMModified"}},
        {"Images", {"PageID", "ImageName", "Used", "ISize", "Missing"}},
        {"ProjectRegister", {"ID", "ReferencedProject", "FolderPath", "FolderPath2", "AvailableTopics", "UsedPopups"}},
        {"TranslatedProject", {"TrLanguage", "LID", "FontCharset", "ImageIndex", "Properties", "RightToLeft"}},
        {"Documentation", {"IncludeFrontPage", "PDFPassword", "HelpText", "AppendixModified"}},
        {"Website", {"BackColor", "RV", "ID", "RVModified"}},
        {"Multi", {}}, {"Styles", {"StyleID", "StyleType", "StyleName", "DefaultStyle", "General"}},
        {"Windows", {"ID", "Name", "HDefaultTab"}}, {"Conditions", {"Condition", "ID", "FontColor"}},
        {"Strings", {"ID", "StringID", "String", "Notes"}},
    };
    for (const Need &n : needs) {
        const QStringList have = db.Columns(QLatin1String(n.table));
        ASSERT_FALSE(have.isEmpty()) << n.table;
        for (const QString &c : n.columns)
            EXPECT_TRUE(have.contains(c, Qt::CaseInsensitive)) << n.table << "." << c.toStdString();
    }
    // No translation data besides the language list.
    EXPECT_EQ(db.Scalar("select count(*) from sqlite_master where name like 'Translated%' and name <> 'TranslatedProject'"),
              QStringLiteral("0"));
}

TEST(Templates, EveryTextColumnIgnoresCase)
{
    for (const char *name : {"MasterDatabase.mdb", "TrMaster.mdb"}) {
        Db db(Template(name));
        ASSERT_TRUE(db.Ok()) << name;
        for (const auto &t : db.Rows("select name, sql from sqlite_master where type='table' and name not like 'sqlite%'")) {
            const QString sql = t.value(1);
            for (const QString &line : sql.split(QLatin1Char('\n'))) {
                if (line.contains(QLatin1String("TEXT(")) || line.contains(QLatin1String("LONGTEXT"))) {
                    EXPECT_TRUE(line.contains(QLatin1String("COLLATE NOCASE"))) << name << ": " << line.toStdString();
                }
            }
        }
    }
}

TEST(Templates, NewProjectRows)
{
    Db db(Template("MasterDatabase.mdb"));
    ASSERT_TRUE(db.Ok());
    EXPECT_EQ(db.Scalar("select count(*) from Project"), QStringLiteral("1"));
    EXPECT_EQ(db.Scalar("select count(*) from Website"), QStringLiteral("1"));
    EXPECT_EQ(db.Scalar("select count(*) from Documentation"), QStringLiteral("1"));
    EXPECT_EQ(db.Scalar("select NextHelpID from Project"), QStringLiteral("0"));
    EXPECT_EQ(db.Scalar("select coalesce(PDFPassword, '') from Documentation"), QString());
    for (const char *t : {"Topics", "Popups", "Keys", "KeysTopics", "Links", "TranslatedProject", "Windows"})
        EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), QStringLiteral("0")) << t;
}

TEST(Templates, StyleRowsAreWhatTheGalleryAndTheMasterStylesRead)
{
    Db db(Template("MasterDatabase.mdb"));
    ASSERT_TRUE(db.Ok());
    // One default text style and one default paragraph style, the gallery's two roots; only
    // they are marked default, so every other style can be deleted.
    EXPECT_EQ(db.Rows("select StyleType, StyleName from Styles where DefaultStyle <> 0 order by StyleType"),
              (QList<QStringList>{{"2", "Normal text"}, {"3", "Normal"}}));
    EXPECT_EQ(db.Scalar("select count(*) from Styles where StyleType in (2, 3) and DefaultStyle = 0"), QStringLiteral("0"));
    EXPECT_GE(db.Scalar("select count(*) from Styles where StyleType = 0").toInt(), 1);
    EXPECT_GE(db.Scalar("select count(*) from Styles where StyleType = 1").toInt(), 1);
    // Plain text, not raw RTF or HTML code; no colour is 536870911.
    EXPECT_EQ(db.Scalar("select count(*) from Styles where OptionRtf <> 0 or OptionHtml <> 0"), QStringLiteral("0"));
    EXPECT_EQ(db.Scalar("select count(*) from Styles where BackColor <> 536870911 or BackgroundColor <> 536870911"),
              QStringLiteral("0"));
    EXPECT_EQ(db.Scalar("select Alignment from Styles where StyleName = 'Centered'"), QStringLiteral("1"));
    // A variable's text is one document stream, kept byte for byte.
    EXPECT_EQ(db.Scalar("select type from pragma_table_info('Variables') where name = 'ReplaceWith'"), QStringLiteral("BLOB"));
}

TEST(Templates, TranslationTemplateHasEveryTable)
{
    Db db(Template("TrMaster.mdb"));
    ASSERT_TRUE(db.Ok());
    for (const char *t : {"CheckProject", "TranslatedTopics", "TranslatedPopups", "TranslatedKeys", "TranslatedKeysTopics",
                          "TranslatedStrings", "TranslatedVariables", "TranslatedWindows", "TranslatedDocumentation",
                          "TranslatedWebsite", "TranslatedPreCompile", "TranslatedRevisions", "TranslatedStatus"})
        EXPECT_FALSE(db.Columns(QLatin1String(t)).isEmpty()) << t;
    const QStringList trt = db.Columns("TranslatedTopics");
    for (const char *c : {"CascadeLock", "ReferencedProject", "ReferencedID", "ExcludeWxWidgets", "ExcludeEBook"})
        EXPECT_TRUE(trt.contains(QLatin1String(c))) << c;
    EXPECT_TRUE(db.Columns("TranslatedStrings").contains("CascadeLock"));
    EXPECT_EQ(db.Scalar("select count(*) from CheckProject"), QStringLiteral("0"));
    // New rows default to status 0, which the cascade relies on.
    EXPECT_EQ(db.Scalar("select dflt_value from pragma_table_info('TranslatedTopics') where name='StatusIndex'"), QStringLiteral("0"));
    EXPECT_EQ(db.Scalar("select dflt_value from pragma_table_info('TranslatedStrings') where name='TranslatedString'"), QString());
}
