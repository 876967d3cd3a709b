// AutoLink over written page files: phrases from titles, keywords and the custom list,
// web and e-mail addresses, what stays untouched, and the log.
#include "ExportFixture.h"

#include "platform/richtext/RVStream.h"

using namespace qv;
using namespace qv::test;

class AutoLinkTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        Exec("INSERT INTO Topics (ID, PageType, Title, ContextString, Sequence) VALUES (10, 'T', 'Printing', 'Printing', 5);"
             "INSERT INTO Topics (ID, PageType, Title, ContextString, Sequence) VALUES (11, 'H', 'Chapter', 'Chapter', 6);"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('Printing', 'Setup');"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('Toner', 'Setup');");
        host.SetProjectProperty(156, "Yes");
        host.SetProjectProperty(157, "Yes");
        host.SetProjectProperty(159, "Yes");
        host.SetProjectProperty(160, "Yes");
        SetList("AutoLinkInternetPrefixes", {"www."});
        SetList("AutoLinkEmailExtensions", {".com"});
        SetList("AutoLinkExceptions", {"Intro"});
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->xbxAutolink->setChecked(true);
    }
    void SetList(const char *field, const QStringList &lines)
    {
        RVDocument doc;
        for (const QString &l : lines)
            doc.AddNL(l, 0, 0);
        dmod->db.Execute(QStringLiteral("UPDATE Project SET %1 = :B").arg(QLatin1String(field)), {{"B", RVStream::SaveRVF(doc)}});
    }
    QString Page(const QByteArray &body, const QString &name = "Other.htm")
    {
        const QString path = HtmlHelpDir() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><p>head Printing </p><div id=\"QVScroll\">" + body + "</div></body></html>");
        return path;
    }
    QByteArray Body(const QString &path)
    {
        const QByteArray all = FileBytes(path);
        const qsizetype s = all.indexOf("id=\"QVScroll\">") + 14;
        return all.mid(s, all.lastIndexOf("</div>") - s);
    }
};

TEST_F(AutoLinkTest, PhrasesAreLinkedWhereTheyEndAWord)
{
    dialog->BuildAutoLinkSearchArrays();
    struct Case {
        QByteArray in, out;
    };
    const Case cases[] = {
        {"Printing now", "<A href=\"Printing.htm\">Printing</A> now"},
        {"Printing, yes", "<A href=\"Printing.htm\">Printing</A>, yes"},
        {"Printing.", "<A href=\"Printing.htm\">Printing</A>."},
        {"Printing: x", "<A href=\"Printing.htm\">Printing</A>: x"},
        {"<b>Printing</b>", "<b><A href=\"Printing.htm\">Printing</A></b>"},
        {"Printing!", "Printing!"},
        {"Printings here", "Printings here"},
        {"printing here", "printing here"},
        {"<img alt=\"Printing\">", "<img alt=\"Printing\">"},
        {"<a href=\"Printing.htm\">x</a>", "<a href=\"Printing.htm\">x</a>"},
        {"<a href=\"x.htm\">Printing</a>", "<a href=\"x.htm\">Printing</a>"},
        {"see www.x.org now", "see <A href=\"http://www.x.org\">www.x.org</A> now"},
        {"<a href=\"http://www.x.org\">here</a>", "<a href=\"http://www.x.org\">here</a>"},
        {"mail info@x.com now", "mail <A href=\"mailto:info@x.com\">info@x.com</A> now"},
        {"<a href=\"mailto:info@x.com\">info@x.com</a>", "<a href=\"mailto:info@x.com\">info@x.com</a>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.constData());
        const QString path = Page(c.in);
        const QByteArray before = FileBytes(path);
        dialog->AutoLink(path);
        EXPECT_EQ(Body(path), c.out);
        // Nothing before the scrolling region is ever touched.
        EXPECT_TRUE(FileBytes(path).startsWith(before.left(before.indexOf("<div"))));
        if (c.in == c.out) {
            EXPECT_EQ(FileBytes(path), before);
        }
    }
}

TEST_F(AutoLinkTest, OwnPageFirstOnlySkippedPagesAndTheLog)
{
    dialog->BuildAutoLinkSearchArrays();
    const QString own = Page("Printing here", "Printing.htm");
    const QByteArray ownBefore = FileBytes(own);
    dialog->AutoLink(own);
    EXPECT_EQ(FileBytes(own), ownBefore);

    host.SetProjectProperty(158, "Yes");
    const QString three = Page("Printing one Printing two Printing three");
    dialog->AutoLink(three);
    EXPECT_EQ(Body(three).count("<A href="), 1);

    host.Props.rvPageProperties.Set(32, "Y");
    const QString skipped = Page("Printing here");
    const QByteArray skippedBefore = FileBytes(skipped);
    dialog->AutoLink(skipped);
    EXPECT_EQ(FileBytes(skipped), skippedBefore);
    host.Props.rvPageProperties.Set(32, "N");

    LogCapture log;
    dialog->AutoLink(HtmlHelpDir() + "/missing.htm");
    EXPECT_TRUE(log.Contains("File does not exist"));

    const QString log3 = dialog->rvDOC.join('\n');
    // Titles Intro (an exception), Setup and Printing; keyword Printing is a duplicate.
    EXPECT_TRUE(log3.contains("AutoLink is referencing 3 unique phrases, as follows:")) << qPrintable(log3);
    EXPECT_TRUE(log3.contains("The following Keywords are either already used by Titles or they have multiple destinations."));
    EXPECT_TRUE(log3.contains("\n  Printing\n"));
    EXPECT_TRUE(log3.contains("Toner=Setup.htm"));
    EXPECT_FALSE(log3.contains("Chapter="));

    dialog->FinishAutoLink(host.ini.CurrentProjectDataPath);
    const QByteArray saved = FileBytes(host.ini.CurrentProjectDataPath + "Reports/AutoLinkLog.txt");
    EXPECT_TRUE(saved.contains("AutoLinking completed: "));
}

TEST_F(AutoLinkTest, OffForTheTargetMeansNoPhrasesAndNoEdits)
{
    dialog->xbxAutolink->setChecked(false);
    dialog->BuildAutoLinkSearchArrays();
    EXPECT_TRUE(dialog->AutoLinkPhrases.isEmpty());
    const QString path = Page("Printing now");
    const QByteArray before = FileBytes(path);
    dialog->AutoLink(path);
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(AutoLinkTest, EightBitPagesAreSearchedInTheirCodePage)
{
    Exec("INSERT INTO Topics (ID, PageType, Title, ContextString, Sequence) VALUES (12, 'T', 'Печать', 'Pechat', 7);");
    dialog->AutoLinkCodePage = 1251;
    dialog->BuildAutoLinkSearchArrays();
    const QString path = Page(QByteArray("\xcf\xe5\xf7\xe0\xf2\xfc now"));
    dialog->AutoLink(path);
    EXPECT_EQ(Body(path), QByteArray("<A href=\"Pechat.htm\">\xcf\xe5\xf7\xe0\xf2\xfc</A> now"));
}

TEST_F(AutoLinkTest, APageOfTenThousandAddressesEnds)
{
    dialog->BuildAutoLinkSearchArrays();
    QByteArray body;
    for (int i = 0; i < 10000; ++i)
        body += "www.site" + QByteArray::number(i) + ".org mail" + QByteArray::number(i) + "@x.com ";
    const QString path = Page(body);
    dialog->AutoLink(path);
    const QByteArray out = Body(path);
    EXPECT_EQ(out.count("<A href=\"http://www."), 10000);
    EXPECT_EQ(out.count("<A href=\"mailto:"), 10000);
}
