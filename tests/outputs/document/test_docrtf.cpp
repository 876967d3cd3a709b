// The RTF and printable outputs and the printed index: page-reference fields, style names,
// the notice, a file that cannot be written, the printable document and its preview, the
// [Valdrix] options, index entries and their letter headings, and Word's view of the RTF
// through LibreOffice.

#include "DocFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "common/mz_IniFuncs.h"
#include "outputs/qv_DocIndex.h"
#include "outputs/qv_DocRtf.h"
#include "outputs/qv_PrintPages.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Process.h"

#include <QCheckBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qv;
using namespace qv::test;

namespace {

// Decodes as Latin-1, one character for each byte, so the RTF's ASCII control words can be
// searched as plain text. A file that cannot be opened reads as an empty string, which is why a
// caller checks for emptiness before it looks for things that should be absent.
QString ReadText(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The host of a window: the preview it was asked for.
class PreviewHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    // Records the page count instead of showing a window. The length of previews therefore tells
    // how often a preview was asked for, and its entries tell how many pages each had.
    void PrintPreview(RVPrint &print, RVDocument &) override { previews << print.PagesCount(); }
    void BringToFront() override { ++fronts; }
    QList<int> previews;
    int fronts = 0;
};

} // namespace

// Fixture for compiling a small four-page book to RTF or to the printable document. Tests call
// OpenBook first, adjust the Documentation row, the ini file or the dialog, then compile and read
// the written file back. Files that the program would open are collected in opened, and previews
// in the host that UsePreviewHost installs.
class DocRtfTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        // Stands in for the shell, so a finished compile starts no other program. Returning true
        // reports the file as opened.
        SetShellOpenHook([this](const QString &f) {
            opened << f;
            return true;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is cleared while the fixture still exists; a later
        // call would otherwise reach a destroyed object.
        SetShellOpenHook({});
        DocTest::TearDown();
    }
    // Four pages, the second left out of RTF and printable; keywords on them.
    void OpenBook()
    {
        // The topics' IDs run from 1 to 4, while the RTF bookmarks the tests look for count from
        // 0: topic 1 is p0, and the left-out topic 2 would be p1.
        OpenDocProject({{1, 0, "T", "Alpha Page", "Alpha text."},
                        {2, 0, "T", "Beta Page", "Beta text."},
                        {3, 0, "T", "Gamma Page", "Gamma text."},
                        {4, 0, "T", "Delta Page", "Delta text."}});
        // Replaces the dialog and host, so it must come before a test sets anything on the dialog
        // or calls Preview.
        UsePreviewHost();
        dmod->db.Execute(QStringLiteral("UPDATE Topics SET ExcludeRTF = 1, ExcludePrintable = 1 WHERE ID = 2"));
        host.SetProjectProperty(42, QStringLiteral("Yes")); // every topic on a page of its own
        // These values return in the expected RTF: a contents size of 10 points is written as
        // \fs20, since RTF counts font sizes in half points, and the bold style as \b.
        SetDoc(QStringLiteral("IncludeTOC = 1, TOCTitle = 'Contents', TOCShowPageNumbers = 0, TOCTSize = 10, TOCTStyleBold = 1, "
                              "IncludeIndex = 1, KTitle = 'Index', KAlignment = 2, KUseAlphabeticalHeadings = 1"));
        AddKeyword(QStringLiteral("apple"), {1, 3});
        AddKeyword(QStringLiteral("Apple pie"), {3, 2, 4}); // its middle page is left out
        AddKeyword(QStringLiteral("3D view"), {4});
        AddKeyword(QStringLiteral("Nowhere"), {});
        // Its one page is excluded, so this keyword has to vanish from the index just like the one
        // linked to no page at all.
        AddKeyword(QStringLiteral("Only excluded"), {2});
    }
    void UsePreviewHost()
    {
        // The dialog is built on a reference to its host, so the old dialog has to go before
        // compileHost is replaced.
        dialog.reset();
        compileHost = std::make_unique<PreviewHost>(*dmod);
        dialog = std::make_unique<TfrmCompile>(*dmod, *compileHost);
        dialog->Generators = CompileGenerators();
        dialog->fldPDFFilename->setText(QStringLiteral("Manual"));
        dialog->fldDocFileName->setText(QStringLiteral("Manual"));
        // Runs between assembling the document and writing it. It keeps a copy in body, then calls
        // the test's own onAssembled, which is looked up at that moment and so may be set or
        // changed after OpenBook.
        DocumentsOf(*dialog).OnAssembled = [this](DocCompileState &st) {
            body = st.rvAll;
            body.DetachStyle();
            if (onAssembled)
                onAssembled(st);
        };
    }
    // The cast holds only once UsePreviewHost has installed a PreviewHost, which OpenBook does.
    PreviewHost &Preview() { return static_cast<PreviewHost &>(*compileHost); }
    // Adds one Keys row and a KeysTopics row for each page. The link goes by the keyword's text
    // and the topic's context string, so {1, 3} becomes cs1 and cs3, and an empty list leaves a
    // keyword without pages.
    void AddKeyword(const QString &keyword, const std::vector<int> &pages, int parent = 0)
    {
        // The counter rises with each call, so Sequence follows the order in which keywords are
        // added.
        dmod->db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (:P, :S, :K)"),
                         {{QStringLiteral("P"), parent}, {QStringLiteral("S"), ++keys}, {QStringLiteral("K"), keyword}});
        for (int p : pages)
            dmod->db.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString) VALUES (:K, :C)"),
                             {{QStringLiteral("K"), keyword}, {QStringLiteral("C"), QStringLiteral("cs%1").arg(p)}});
    }
    QString Rtf() const { return host.ini.DirDoc + QStringLiteral("/Manual.rtf"); }
    // The compiled RTF as LibreOffice lays it out, written as a PDF into folder.
    void RtfAsPdf(const QString &folder, QString &pdf) const
    {
        // Hands the path back through a reference because gtest's ASSERT macros need a function
        // returning void. The profile inside folder keeps the conversion apart from the user's own
        // LibreOffice settings and from an instance already running.
        QProcess lo;
        lo.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
                                             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                             QStringLiteral("--outdir"), folder, Rtf()});
        ASSERT_TRUE(lo.waitForFinished(240000)) << "LibreOffice did not finish";
        // LibreOffice keeps the input's base name when converting, so Manual.rtf becomes
        // Manual.pdf.
        pdf = folder + QStringLiteral("/Manual.pdf");
        ASSERT_TRUE(QFile::exists(pdf)) << lo.readAllStandardError().toStdString();
    }
    QString Qvd() const { return host.ini.DirDoc + QStringLiteral("/Manual.qvd"); }
    // The printable document's paragraphs as text.
    QStringList QvdParagraphs()
    {
        // Joins the text items of each paragraph, so a keyword and its page numbers compare as one
        // string even when they are stored as several items.
        QFile f(Qvd());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const RVDocument doc = RVStream::ReadRVF(f.readAll(), RVStyle::MakeScrollSheet());
        QStringList out;
        for (const RVItem &item : doc.Items()) {
            // Negative style numbers mark items that are not text, such as tables. Skipping them
            // keeps the contents table's cells out of the list.
            if (item.StyleNo < 0)
                continue;
            // An item that starts a paragraph opens a new entry and the others extend the last
            // one. The isEmpty test keeps last() from being called on an empty list.
            if (item.ParaStart || out.isEmpty())
                out << item.Text;
            else
                out.last() += item.Text;
        }
        return out;
    }
    QStringList opened;
    std::function<void(DocCompileState &)> onAssembled;
    // Keywords added so far, used as the Sequence of the next one.
    int keys = 0;
};

TEST_F(DocRtfTest, RtfContentsAndIndexReferToThePageBookmarks)
{
    OpenBook();
    ASSERT_TRUE(CompileRtf());
    const QString rtf = ReadText(Rtf());
    ASSERT_FALSE(rtf.isEmpty());
    // Contents: one reference a row, the excluded page's number skipped.
    for (int k : {0, 2, 3})
        EXPECT_TRUE(rtf.contains(QStringLiteral("{\\fs20\\b\\field{\\*\\fldinst {PAGEREF p%1 \\\\h \\\\* MERGEFORMAT }}{\\fldrslt {}}}").arg(k))) << k;
    // The space after p1 ends the number, so a bookmark such as p10 would not be mistaken for the
    // excluded page's.
    EXPECT_FALSE(rtf.contains(QLatin1String("PAGEREF p1 ")));
    // Index: the page lists as fields joined by ", ", no empty item for a left-out page.
    const QString field = QStringLiteral("{\\field{\\*\\fldinst {PAGEREF p%1 \\\\h }}{\\fldrslt {}}}");
    // apple is linked to topics 1 and 3, hence p0 and p2.
    EXPECT_TRUE(rtf.contains(QStringLiteral("  ") + field.arg(0) + QStringLiteral(", ") + field.arg(2))) << "apple";
    // Linked to 3, 2 and 4: the excluded topic drops out with its separator, leaving p2 and p3
    // joined by a single comma.
    EXPECT_TRUE(rtf.contains(QStringLiteral("  ") + field.arg(2) + QStringLiteral(", ") + field.arg(3))) << "Apple pie: 3 and 4";
    EXPECT_FALSE(rtf.contains(QLatin1String("Nowhere"))) << "a keyword without pages is not written";
    EXPECT_FALSE(rtf.contains(QLatin1String("Only excluded")));
    EXPECT_FALSE(rtf.contains(QLatin1String("{\\stylesheet"))) << "Save Style Names is off";
    // Comparing the whole list also proves that the file was opened just once.
    EXPECT_EQ(opened, QStringList{Rtf()});

    dialog->xbxSaveStyleNames->setChecked(true);
    ASSERT_TRUE(CompileRtf());
    EXPECT_TRUE(ReadText(Rtf()).contains(QLatin1String("{\\stylesheet")));
}

TEST_F(DocRtfTest, StyleNamesMatchTheProjectsStyles)
{
    RVStyle sheet = RVStyle::MakeScrollSheet();
    RVTextStyle note = sheet.TextStyles[0];
    // The surrounding spaces test that matching trims a name. On a match the style takes the
    // project's spelling and becomes Standard.
    note.StyleName = QStringLiteral("  Note  ");
    note.Standard = false;
    const int n = sheet.TextStyles.Add(note);
    // Copied before the match runs, so it starts with Standard false, and only the lower-case n
    // separates it from the project's name.
    RVTextStyle other = note;
    other.StyleName = QStringLiteral(" note ");
    const int o = sheet.TextStyles.Add(other);
    sheet.ParaStyles[1].StyleName = QStringLiteral("Note");
    sheet.ParaStyles[1].Standard = false;
    MatchProjectStyleNames(sheet, {QStringLiteral("Note"), QStringLiteral("Heading 1")});
    EXPECT_EQ(sheet.TextStyles[n].StyleName, QStringLiteral("Note"));
    EXPECT_TRUE(sheet.TextStyles[n].Standard);
    // A style without a match is left wholly alone, so even its spaces stay.
    EXPECT_EQ(sheet.TextStyles[o].StyleName, QStringLiteral(" note ")) << "the match keeps letter case";
    EXPECT_FALSE(sheet.TextStyles[o].Standard);
    EXPECT_TRUE(sheet.ParaStyles[1].Standard);
}

TEST_F(DocRtfTest, TheNoticeAndAFileThatCannotBeWritten)
{
    OpenBook();
    // With this value false the notice is shown; the tests write it again before a compile whose
    // notice matters.
    WriteIniBool(host.ini.IniFile, QStringLiteral("CheckBoxQuestions"), QStringLiteral("RtfUpdatePageNumbers"), false);
    {
        AnswererScope answers;
        QString asked;
        // Stands in for the user: it notes the text of the first label found in the dialog,
        // guarding against there being none, and answers OK.
        answers->ExpectDialog(QStringLiteral("qv::TfrmCheckBoxQuestion"), [&](QDialog &d) {
            asked = d.findChild<QLabel *>() ? d.findChild<QLabel *>()->text() : QString();
            return int(mrOk);
        });
        ASSERT_TRUE(CompileRtf());
        EXPECT_TRUE(asked.startsWith(QStringLiteral("Your Table of Contents will show blank page numbers in MS Word"))) << asked.toStdString();
    }
    {
        // Unattended: the notice still shows, nothing is opened.
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("qv::TfrmCheckBoxQuestion"), [](QDialog &) { return int(mrOk); });
        opened.clear();
        // A non-empty target makes the run count as unattended. It is cleared again below so that
        // the later compiles behave as if started from the dialog.
        dialog->CommandLineTarget = QStringLiteral("rtf");
        ASSERT_TRUE(CompileRtf());
        EXPECT_TRUE(opened.isEmpty());
        dialog->CommandLineTarget.clear();
    }
    // A folder where the file should go: the message with the path, nothing opened, no
    // notice, and the compile fails.
    WriteIniBool(host.ini.IniFile, QStringLiteral("CheckBoxQuestions"), QStringLiteral("RtfUpdatePageNumbers"), false);
    // Making a folder at the output path after assembly lets the whole compile run normally up to
    // the save, which then fails because a file cannot be opened where a folder stands.
    onAssembled = [&](DocCompileState &st) { QDir().mkpath(st.OutputPath); };
    opened.clear();
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("file could not be saved"), IDOK);
        EXPECT_FALSE(CompileRtf());
    }
    EXPECT_TRUE(opened.isEmpty());
    // The failed save must leave what stood at the path in place.
    EXPECT_TRUE(QFileInfo(Rtf()).isDir());
    // Clears the blocked RTF path before the printable document, which has its own file name, is
    // put through the same failure.
    QDir(Rtf()).removeRecursively();

    // The printable document likewise: no preview.
    onAssembled = [&](DocCompileState &st) { QDir().mkpath(st.OutputPath); };
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("file could not be saved"), IDOK);
        EXPECT_FALSE(CompileRtf(true));
    }
    // The list has been empty since OpenBook, so this covers every compile in the test.
    EXPECT_TRUE(Preview().previews.isEmpty());
}

TEST_F(DocRtfTest, PrintableDocumentPagesContentsIndexAndPreview)
{
    OpenBook();
    // Overrides the 0 set by OpenBook, as the contents' numbers are compared with the real
    // pagination below.
    SetDoc(QStringLiteral("TOCShowPageNumbers = 1"));
    ASSERT_TRUE(CompileRtf(true));
    ASSERT_TRUE(QFile::exists(Qvd()));
    // The intermediate file must not outlive the compile.
    EXPECT_FALSE(QFile::exists(host.ini.DirDoc + QStringLiteral("/tempfile.rvf")));
    ASSERT_EQ(Preview().previews.size(), 1);
    EXPECT_EQ(Preview().previews.first(), I_DOC_PAGE_COUNT);
    // One page of contents, three included topics on pages of their own and the index make at
    // least five.
    EXPECT_GE(I_DOC_PAGE_COUNT, 5);

    // The contents name the pages the preview's pagination puts the titles on.
    RVPrint print;
    // Uses the same page setup values as the document was compiled for; with other margins or
    // paper the page breaks, and so the numbers, would differ.
    ApplyDocPageSetup(print, DocPageSetupOf(&dmod->dsDoc, PDF_PAGE_SIZE, PDF_PAGE_ORIENTATION, 150));
    QFile f(Qvd());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const RVDocument doc = RVStream::ReadRVF(f.readAll(), RVStyle::MakeScrollSheet());
    print.AssignSource(doc);
    // FormatPages has to run before GetPageNoForItem can be asked for the page of an item.
    ASSERT_EQ(print.FormatPages(), I_DOC_PAGE_COUNT) << "the main window paginates the same way";
    std::map<QString, int> titlePage, listed;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const RVItem &item = doc.GetItem(i);
        // Topic titles carry a tag starting with $T, which tells them from the same words in the
        // contents or the text.
        if (item.Tag.startsWith(QLatin1String("$T")))
            titlePage[item.Text] = print.GetPageNoForItem(i);
        // Each filled row of the contents table holds the title in its first cell and the page
        // number in its second. Rows with either cell empty are passed over.
        if (item.StyleNo == rvsTable && item.Table && item.Text == QLatin1String("TOC"))
            for (int r = 0; r < item.Table->RowCount(); ++r)
                if (!item.Table->Cell(r, 0)->Doc.IsEmpty() && !item.Table->Cell(r, 1)->Doc.IsEmpty())
                    listed[item.Table->Cell(r, 0)->Doc.GetItemText(0)] = item.Table->Cell(r, 1)->Doc.GetItemText(0).toInt();
    }
    // Three of the four topics, as Beta Page is excluded from the printable document.
    ASSERT_EQ(listed.size(), 3u);
    for (const auto &[title, page] : listed)
        EXPECT_EQ(page, titlePage[title]) << title.toStdString();

    // The index: title, headings, page numbers without the left-out page.
    const QStringList paras = QvdParagraphs();
    // Looks for a paragraph that is exactly the index title; all later searches start there, so
    // topic text cannot satisfy them.
    const int at = int(paras.indexOf(QStringLiteral("Index")));
    ASSERT_GE(at, 0);
    const QStringList index = paras.mid(at);
    const int a = int(index.indexOf(QStringLiteral("- A -")));
    const int three = int(index.indexOf(QStringLiteral("- 3 -")));
    ASSERT_GE(a, 0);
    ASSERT_GE(three, 0);
    EXPECT_EQ(index.count(QStringLiteral("- A -")), 1) << "apple and Apple share a heading";
    // The project sorts its index automatically: "3D view" comes before the apples.
    EXPECT_LT(three, a) << index.join(QLatin1Char('|')).toStdString();
    // The title is entry 0 of index, so a heading stands at 1 or later and a - 1 is a valid
    // position.
    EXPECT_TRUE(index.at(a - 1).isEmpty()) << "a heading after another follows an empty paragraph";
    // The expected index entries are built from the numbers in the contents, which were checked
    // against the pagination above, so no page number is fixed in the test.
    const QString alpha = QString::number(listed[QStringLiteral("Alpha Page")]);
    const QString gamma = QString::number(listed[QStringLiteral("Gamma Page")]);
    const QString delta = QString::number(listed[QStringLiteral("Delta Page")]);
    EXPECT_TRUE(index.contains(QStringLiteral("apple  ") + alpha + QStringLiteral(", ") + gamma)) << index.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(index.contains(QStringLiteral("Apple pie  ") + gamma + QStringLiteral(", ") + delta));
    EXPECT_FALSE(index.join(QString()).contains(QLatin1String("Nowhere")));

    // Unattended: no preview.
    Preview().previews.clear();
    dialog->CommandLineTarget = QStringLiteral("rtf");
    ASSERT_TRUE(CompileRtf(true));
    EXPECT_TRUE(Preview().previews.isEmpty());
}

// ASCII letters are raised to capitals, so apple and Apple share A. Accented letters keep their
// case, so é and É are separate headings; a digit stands for itself and an empty keyword gives an
// empty letter.
TEST_F(DocRtfTest, IndexLetterHeadings)
{
    struct Case {
        const char *keyword;
        const char *letter;
    } cases[] = {{"apple", "A"}, {"Apple", "A"}, {"3D", "3"}, {"éclair", "é"}, {"Éclair", "É"}, {"Ωmega", "Ω"}, {"Яблоко", "Я"}, {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(IndexLetter(QString::fromUtf8(c.keyword), 1252), QString::fromUtf8(c.letter)) << c.keyword;
    EXPECT_EQ(IndexLetter(QStringLiteral("Яблоко"), 1251), QStringLiteral("Я")) << "held by its code page";
}

TEST_F(DocRtfTest, SubKeywordsAndTheAllIncludedTest)
{
    OpenBook();
    // Takes apple's own ID as the parent, which makes tart a sub-keyword; topic 4 is linked to it
    // by the next statement.
    dmod->db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) SELECT ID, 1, 'tart' FROM Keys WHERE Keyword = 'apple'"));
    dmod->db.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('tart', 'cs4')"));
    // A condition with Use at 0 is switched off, which by itself means that not everything is
    // included.
    dmod->db.Execute(QStringLiteral("INSERT INTO Conditions (ID, Condition, Use) VALUES (5, 'Beta', 0)"));
    LogCapture log;
    ASSERT_TRUE(CompileRtf(true));
    EXPECT_TRUE(log.Contains(QStringLiteral("boIncludeAll := False; ContextString: ")));
    const QStringList paras = QvdParagraphs();
    bool sub = false;
    // A sub-keyword is indented by four spaces, and two spaces part it from its page numbers.
    for (const QString &p : paras)
        if (p.startsWith(QLatin1String("    tart  ")))
            sub = true;
    EXPECT_TRUE(sub) << paras.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(paras.contains(QStringLiteral("- T -"))) << "a sub-keyword starts no heading";

    // No condition off, but a left-out page with keywords.
    dmod->db.Execute(QStringLiteral("DELETE FROM Conditions"));
    // Emptied so that the line logged by the first compile cannot satisfy the check below.
    log.Clear();
    ASSERT_TRUE(CompileRtf(true));
    // With no condition left, the excluded topic 2, which has keywords, decides the outcome and is
    // named in the log.
    EXPECT_TRUE(log.Contains(QStringLiteral("boIncludeAll := False; ContextString: cs2")));
}

TEST_F(DocRtfTest, PageReferenceOptionsAreReadOnlyWhenTheModeIsOn)
{
    OpenBook();
    // The state is built directly and the options read by hand, so this test compiles nothing.
    DocCompileState st(*dialog, TDocOutput::Rtf);
    WriteIniString(host.ini.IniFile, QStringLiteral("Valdrix"), QStringLiteral("LinkStart"), QStringLiteral("<<"));
    ReadRtfPageReferenceOptions(st);
    EXPECT_FALSE(st.boRtfLinksToPageReferences);
    EXPECT_TRUE(st.RtfLinkStart.isEmpty()) << "not read without the mode";
    WriteIniString(host.ini.IniFile, QStringLiteral("Valdrix"), QStringLiteral("RtfLinksToPageReferences"), QStringLiteral("1"));
    ReadRtfPageReferenceOptions(st);
    EXPECT_TRUE(st.boRtfLinksToPageReferences);
    EXPECT_EQ(st.RtfLinkStart, QStringLiteral("<<"));
    // LinkEnd was never written to the ini file, so this is its default value.
    EXPECT_EQ(st.RtfLinkEnd, QStringLiteral(">>LinkEnd"));
}

TEST_F(DocRtfTest, WordProcessorFillsThePageReferences)
{
    OpenBook();
    SetDoc(QStringLiteral("KUseAlphabeticalHeadings = 0"));
    ASSERT_TRUE(CompileRtf());
    QTemporaryDir out;
    QString pdf;
    // A failed ASSERT inside the helper ends only the helper. The wrapper stops the test too,
    // before it reads a PDF that is not there.
    ASSERT_NO_FATAL_FAILURE(RtfAsPdf(out.path(), pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so entry 0 is page 1.
    const QStringList pages = all.split(QLatin1Char('\f'));
    // Finds the page on which a topic itself stands. Pages with the words Contents or Index are
    // passed over, since they list titles or keywords too; -1 means the title was not found.
    auto pageOf = [&](const QString &title) {
        for (int p = 0; p < pages.size(); ++p)
            if (pages[p].contains(title) && !pages[p].contains(QLatin1String("Contents")) && !pages[p].contains(QLatin1String("Index")))
                return p + 1;
        return -1;
    };
    for (const char *title : {"Alpha Page", "Gamma Page", "Delta Page"}) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("%1\\s+(\\d+)").arg(QLatin1String(title))).match(pages.value(0));
        // The RTF holds empty field results, so a number here can only have been filled in by
        // LibreOffice while laying out the document.
        ASSERT_TRUE(m.hasMatch()) << "LibreOffice left the contents' page reference of " << title << " empty:\n" << pages.value(0).toStdString();
        EXPECT_EQ(m.captured(1).toInt(), pageOf(QLatin1String(title))) << title;
    }
    // The search is case-sensitive and wants digits straight after the word, so the entry Apple
    // pie cannot match.
    const QRegularExpressionMatch apple = QRegularExpression(QStringLiteral("apple\\s+(\\d+), (\\d+)")).match(all);
    ASSERT_TRUE(apple.hasMatch()) << "LibreOffice left the index's page references empty:\n" << all.toStdString();
    EXPECT_EQ(apple.captured(1).toInt(), pageOf(QStringLiteral("Alpha Page")));
    EXPECT_EQ(apple.captured(2).toInt(), pageOf(QStringLiteral("Gamma Page")));
}

// Word's view of the covers: no header, footer or page number on the front cover's page
// nor on the back cover's, both on every page between.
TEST_F(DocRtfTest, TheRtfCoversCarryNoHeaderFooterOrNumber)
{
    OpenBook();
    // Covers, header and footer are stored in the database as serialised rich text, so each plain
    // text is wrapped in a one-paragraph document first.
    auto blob = [](const char *text) {
        RVDocument doc;
        doc.AddNL(QLatin1String(text), 0, 0);
        return RVStream::SaveRVF(doc);
    };
    dmod->db.Execute(QStringLiteral("UPDATE Documentation SET FrontCover = :F, BackCover = :B, Header = :H, Footer = :O, "
                                    "IncludePageNumbers = 1, PNShowInHeader = 0, PageNumberFormat = 'Page [PAGE_NO]', "
                                    "KUseAlphabeticalHeadings = 0"),
                     {{QStringLiteral("F"), blob("Front cover text")},
                      {QStringLiteral("B"), blob("Back cover text")},
                      {QStringLiteral("H"), blob("Handbook header")},
                      {QStringLiteral("O"), blob("Handbook footer")}});
    struct Case {
        bool front, back;
    };
    // Each case has at least one cover, and the single ones show that a missing cover does not
    // take the header or footer from the page at that end.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(::testing::Message() << "front " << c.front << ", back " << c.back);
        SetDoc(QStringLiteral("IncludeFrontPage = %1, IncludeBackCover = %2").arg(int(c.front)).arg(int(c.back)));
        ASSERT_TRUE(CompileRtf());
        QTemporaryDir out;
        QString pdf;
        ASSERT_NO_FATAL_FAILURE(RtfAsPdf(out.path(), pdf));
        QStringList pages =
            QString::fromUtf8(RunAndWait(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, QString(), 30000).output)
                .split(QLatin1Char('\f'));
        // The form feed after the last page leaves an empty piece at the end. It is dropped so
        // that the last entry is a real page, where the back cover is expected.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        ASSERT_GE(pages.size(), 3);
        for (int p = 0; p < pages.size(); ++p) {
            const QString &text = pages[p];
            const bool frontCover = c.front && text.contains(QLatin1String("Front cover text"));
            const bool backCover = c.back && text.contains(QLatin1String("Back cover text"));
            // Compared in both directions: the cover text must be on the first page and on no
            // other.
            EXPECT_EQ(frontCover, c.front && p == 0) << "page " << p + 1 << ":\n" << text.toStdString();
            EXPECT_EQ(backCover, c.back && p == pages.size() - 1) << "page " << p + 1 << ":\n" << text.toStdString();
            const bool cover = frontCover || backCover;
            EXPECT_EQ(text.contains(QLatin1String("Handbook header")), !cover) << "page " << p + 1 << ":\n" << text.toStdString();
            // The number counts the front cover although it shows none: with a cover, the second
            // PDF page must read Page 2. The number follows the footer text on the same line.
            EXPECT_EQ(text.contains(QStringLiteral("Handbook footer Page %1").arg(p + 1)), !cover)
                << "page " << p + 1 << ":\n" << text.toStdString();
        }
    }
}

// The printable document as the main window prints it: the cover, one blank page, the contents.
TEST_F(DocRtfTest, PrintableDocumentHasOneBlankPageAfterTheCover)
{
    OpenBook();
    RVDocument cover;
    cover.AddNL(QStringLiteral("Front cover of the manual"), 0, 0);
    dmod->db.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = 1, AddBlankAfterFP = 1, FrontCover = :F"),
                     {{QStringLiteral("F"), RVStream::SaveRVF(cover)}});
    // The row was changed by a direct SQL statement, so the change has to be announced before
    // compiling.
    DocumentationRowChanged();
    ASSERT_TRUE(CompileRtf(true));
    QFile f(Qvd());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const RVDocument doc = RVStream::ReadRVF(f.readAll(), RVStyle::MakeScrollSheet());
    RVPrint print;
    ApplyDocPageSetup(print, DocPageSetupOf(&dmod->dsDoc, PDF_PAGE_SIZE, PDF_PAGE_ORIENTATION, 150));
    print.AssignSource(doc);
    // Paginates before printing; cover, blank page, contents and at least one page more make four.
    ASSERT_GE(print.FormatPages(), 4);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = host.ini.DirDoc + QStringLiteral("/printed.pdf");
    printer.setOutputFileName(pdf);
    print.Print(printer);
    const QStringList pages =
        QString::fromUtf8(RunAndWait(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, QString(), 30000).output)
            .split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 4);
    // Matches the printed page number, which may stand on the blank page and the contents page and
    // is removed before their text is compared.
    static const QRegularExpression number(QStringLiteral("\\bPage \\d+\\b"));
    EXPECT_EQ(pages[0].simplified(), QStringLiteral("Front cover of the manual")) << "the cover carries no number";
    EXPECT_EQ(QString(pages[1]).remove(number).simplified(), QString()) << "one blank page";
    // Contents on the third page, after an empty second one, shows that the blank page was added
    // once and not twice.
    EXPECT_TRUE(QString(pages[2]).remove(number).simplified().startsWith(QStringLiteral("Contents"))) << pages[2].toStdString();
}
