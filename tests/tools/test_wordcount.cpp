// The word count on a project made from the template: the counting rules, the sections of
// the report, the stored counts and the report file read back by LibreOffice.

#include "common/qv_UITexts.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/SystemInfo.h"
#include "tools/qv_WordCountReport.h"
#include "LogCapture.h"
#include "RequireTool.h"
#include "TempDir.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Returns the raw RVF bytes of a one-paragraph document. Tests pass them through CompressStream
// for the zipped form, or use them as they are for the plain one.
QByteArray Stream(const QString &text)
{
    RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    d.AddNL(text, 0, 0);
    return RVStream::SaveRVF(d);
}

// Texts of the report: every cell of every table and every paragraph, in order.
QStringList Texts(const RVDocument &doc)
{
    QStringList out;
    for (const RVItem &item : doc.Items()) {
        if (item.Table) {
            // Cells are walked row by row and each cell's document goes through this same
            // function, so a table inside a cell is flattened in place. Positions where Cell gives
            // null are skipped.
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c))
                        out += Texts(cell->Doc);
        } else if (item.IsText()) {
            out << item.Text;
        }
    }
    return out;
}

// Gives each test its own writable copy of the template database and an input that already points
// at it. Topic() then fills the table and the input together, and a test calls
// CountProjectWords(in) once its rows are in place.
class WordCountTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The assertions look for English headings such as "Topics" and "Summary", so the language
        // is fixed before anything is counted.
        LoadUILanguage(QStringLiteral("English"));
        file = PathOf(QStringLiteral("wc.mdb"));
        // A failed ASSERT here leaves SetUp, and gtest then skips the test body, so no test runs
        // against a missing database.
        ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), file));
        // QFile::copy carries the source's permissions over, so a read-only template would give a
        // read-only copy and the INSERTs below would fail.
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db.Open(file);
        in.Project = QStringLiteral("Manual");
        in.ProjectDb = &db;
        in.Now = QDateTime(QDate(1999, 1, 29), QTime(14, 5, 33));
    }
    // Adds a topic row and registers it in the input: the ID list and the topic count must grow
    // together with the table. The ID doubles as the Sequence value, so topics sort in the order
    // of their IDs.
    void Topic(int id, const QString &title, const QByteArray &header, const QByteArray &body)
    {
        db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, RVNonscroll, RV) "
                                  "VALUES (:I, 0, :I, 'T', :T, :H, :B)"),
                   {{QStringLiteral("I"), id}, {QStringLiteral("T"), title}, {QStringLiteral("H"), header}, {QStringLiteral("B"), body}});
        in.TopicIDs.push_back(id);
        ++in.ProjectTopics;
    }
    QString file;
    Connection db;
    TWordCountInput in;
};

TEST(WordCountRules, TitlesCountBlanksPlusOneAndNumbersGroupWithCommas)
{
    EXPECT_EQ(CountTitleWords(QString()), 0);
    EXPECT_EQ(CountTitleWords(QStringLiteral("one")), 1);
    // Two blanks plus one make 3, although there are only two words; the empty title above is the
    // exception and gives 0, not 1.
    EXPECT_EQ(CountTitleWords(QStringLiteral("a  b")), 3);
    EXPECT_EQ(FormatWordCount(0), QStringLiteral("0"));
    EXPECT_EQ(FormatWordCount(1234), QStringLiteral("1,234"));
    EXPECT_EQ(FormatWordCount(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(FormatWordCount(-12), QStringLiteral("(12)"));
    // Windows forbids colons in file names, so the time part has to be written without them.
    EXPECT_EQ(WordCountReportName(QStringLiteral("Word Count"), QDateTime(QDate(1999, 1, 29), QTime(14, 5, 33))).count(u':'), 0);
    EXPECT_NE(WordCountReportName(QStringLiteral("W"), QDateTime(QDate(1999, 1, 29), QTime(14, 5, 33))),
              WordCountReportName(QStringLiteral("W"), QDateTime(QDate(1999, 1, 29), QTime(14, 5, 34))))
        << "two refreshes a second apart name two files";
}

TEST(WordCountRules, BlobsUnzippedPlainOrDamaged)
{
    const QByteArray plain = Stream(QStringLiteral("three little words"));
    EXPECT_EQ(CountBlobWords(CompressStream(plain)), 3);
    EXPECT_EQ(CountBlobWords(plain), 3) << "not a zip archive: read as the stream itself";
    // The bytes open with the zip signature but no archive follows, so the blob counts as 0 words
    // instead of being read as a plain stream. The length 11 is four signature bytes plus the
    // seven of "garbage".
    EXPECT_EQ(CountBlobWords(QByteArray("PK\x03\x04garbage", 11)), 0);
    EXPECT_EQ(CountBlobWords(QByteArray()), 0);
}

TEST_F(WordCountTest, SectionsFollowWhatTheProjectHolds)
{
    Topic(1, QStringLiteral("First page"), CompressStream(Stream(QStringLiteral("head"))),
          CompressStream(Stream(QStringLiteral("one two three"))));
    // No title, an unreadable header and an empty body: this topic must add nothing and must not
    // stop the count.
    Topic(2, QString(), QByteArray("damaged"), QByteArray());
    // The template brings documentation words of its own, so the count is taken before the edit
    // and only the difference is checked later.
    const int docBefore = CountProjectWords(in).Totals[waDocumentation];
    db.Execute(QStringLiteral("UPDATE Documentation SET TOCTitle = 'Contents here'"));
    QStringList log;
    // The lambda refers to a local list, so in.Log may be called only while this test body runs.
    // The second count below appends to the same list.
    in.Log = [&log](const QString &line) { log << line; };
    const TWordCountResult r = CountProjectWords(in);
    // "First page" gives 2, its header "head" 1 and its body 3, so 6 in all; topic 2 adds 0.
    EXPECT_EQ(r.Totals[waTopics], 2 + 1 + 3);
    EXPECT_EQ(r.Totals[waPopups], 0);
    EXPECT_EQ(r.Totals[waIndex], 0);
    EXPECT_EQ(r.Totals[waStrings], 0);
    EXPECT_EQ(r.Totals[waDocumentation], docBefore + 1)
        << "the template's \"Contents\" became two words";
    // Popups, index and strings were just shown to be 0, so these four sections make up the whole
    // total.
    EXPECT_EQ(r.Total, r.Totals[waTopics] + r.Totals[waGeneral] + r.Totals[waDocumentation] + r.Totals[waWebsite]);
    const QStringList texts = Texts(r.Report);
    EXPECT_EQ(texts[0], QStringLiteral("Project Word Count [Manual]"));
    EXPECT_EQ(texts.count(QStringLiteral("Popups")), 1) << "no popups: only the summary names them";
    EXPECT_EQ(texts.count(QStringLiteral("Strings")), 1) << "the summary row only";
    EXPECT_FALSE(texts.contains(QStringLiteral("WinHelp Copyright"))) << "no copyright";
    // indexOf takes the first exact match, which is the section heading, because the summary
    // repeats the names further down.
    const int general = int(texts.indexOf(QStringLiteral("General")));
    EXPECT_GT(general, texts.indexOf(QStringLiteral("Topics")));
    EXPECT_GT(texts.indexOf(QStringLiteral("Documentation")), general);
    EXPECT_GT(texts.indexOf(QStringLiteral("Website")), texts.indexOf(QStringLiteral("Documentation")));
    EXPECT_TRUE(log.contains(QStringLiteral("Topic: First page")));
    EXPECT_EQ(log.indexOf(QStringLiteral("TOPICS")), 0);
    // The log names the strings pass even when there are none, while the report leaves that
    // section out.
    EXPECT_TRUE(log.contains(QStringLiteral("STRINGS")));

    // Blanks only in the copyright: no row; a popup and a keyword bring their sections.
    in.Copyright = QStringLiteral("   ");
    db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, RV) VALUES (7, 'Pop up', :B)"),
               {{QStringLiteral("B"), CompressStream(Stream(QStringLiteral("tip")))}});
    in.PopupIDs = {7};
    in.Keywords = {QStringLiteral("key word")};
    in.TrLanguage = QStringLiteral("German");
    db.Execute(QStringLiteral("INSERT INTO Strings (StringID, String) VALUES ('IDS_X', 'Hello there')"));
    const TWordCountResult r2 = CountProjectWords(in);
    // The title "Pop up" gives 2 and the body "tip" 1.
    EXPECT_EQ(r2.Totals[waPopups], 3);
    EXPECT_EQ(r2.Totals[waIndex], 2);
    // Only "Hello there" counts; the identifier IDS_X is shown in the report but adds no word.
    EXPECT_EQ(r2.Totals[waStrings], 2);
    const QStringList t2 = Texts(r2.Report);
    EXPECT_FALSE(t2.contains(QStringLiteral("WinHelp Copyright")));
    EXPECT_TRUE(t2.contains(QStringLiteral("IDS_X")));
}

TEST_F(WordCountTest, TheSavedReportReadsBackThroughLibreOffice)
{
    QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui");
    Topic(1, QStringLiteral("Only page"), QByteArray(), CompressStream(Stream(QStringLiteral("body words"))));
    TWordCountResult r = CountProjectWords(in);
    // LibreOffice's profile and output stay on a plain path: it stalls on the test
    // folder's own name.
    QTemporaryDir plain;
    const QString rtf = plain.path() + QStringLiteral("/report.rtf");
    // These lines are added after the count, so r.Total does not include them.
    r.Report.AddNL(QStringLiteral("This Report has been saved to:"), 3, 0);
    r.Report.AddNL(rtf, 3, 0);
    RVRtfWriter::SaveRTF(r.Report, rtf);
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    // A private profile keeps the run apart from any LibreOffice already open under the user's
    // profile. The option takes a file URL, not a bare path.
    office.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(plain.path() + QStringLiteral("/lo")).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                           QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), plain.path(), rtf});
    // Waits up to four minutes. On a timeout the process is killed before the ASSERT leaves the
    // test, and its merged output becomes the failure message.
    const bool done = office.waitForFinished(240000);
    if (!done)
        office.kill();
    ASSERT_TRUE(done) << office.readAll().toStdString();
    // The converter keeps the base name, so report.rtf becomes report.txt in the output folder.
    QFile txt(plain.path() + QStringLiteral("/report.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(txt.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Project Word Count [Manual]")));
    // Each search starts where the previous heading was found, so the headings must appear in this
    // order; a missing one gives -1 and fails the check.
    qsizetype at = 0;
    for (const char *heading : {"Topics", "General", "Documentation", "Website", "Summary"}) {
        const qsizetype next = text.indexOf(QLatin1String(heading), at);
        EXPECT_GE(next, at) << heading;
        at = next;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("This Report has been saved to:")));
    EXPECT_TRUE(text.contains(rtf));
    EXPECT_TRUE(text.contains(QString::number(r.Total)));
}

} // namespace
