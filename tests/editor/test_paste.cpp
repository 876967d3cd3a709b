// Pasting what other programs put on the clipboard into a page of a new project: RTF of a
// word processor and HTML of a browser arrive formatted, their pictures land in the
// project's Images folder, a paste is one undo step, and bad content never costs the page.
#include "ProjectFixture.h"
#include "RequireTool.h"

#include "common/KxIni.h"
#include "dialogs/qv_AddTopic.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// HTML as a browser copies it: a fragment with its markers.
const char kHtml[] =
    "<html><body><!--StartFragment--><h1>Heading One</h1>"
    "<p>Plain <b>bold</b> and <i>italic</i> with <a href=\"http://example.com/x\">a link</a>.</p>"
    "<ul><li>first</li><li>second</li></ul>"
    "<table border=\"1\"><tr><td>c1</td><td>c2</td></tr></table><!--EndFragment--></body></html>";

// RTF in the form LibreOffice copies it: style sheet, list table, HYPERLINK field, table row.
const char kRtf[] =
    "{\\rtf1\\ansi\\deff0\\adeflang1025\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Liberation Serif;}{\\f1\\fswiss\\fprq2\\fcharset0 Liberation Sans;}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\n"
    "{\\stylesheet{\\s0\\snext0\\f0\\fs24 Normal;}{\\s1\\sbasedon0\\snext0\\f1\\b\\fs36 Heading 1;}}\n"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1\\levelfollow0"
    "{\\leveltext \\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid1}}\n"
    "{\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n"
    "\\pard\\plain\\s1\\f1\\b\\fs36 Heading One\\par\n"
    "\\pard\\plain\\s0\\f0\\fs24 Plain {\\b bold} and {\\i italic} with "
    "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/x\"}{\\fldrslt {\\ul\\cf2 a link}}}.\\par\n"
    "\\pard\\plain\\ls1\\ilvl0\\fi-360\\li720{\\listtext\\u8226 ?\\tab}first\\par\n"
    "{\\listtext\\u8226 ?\\tab}second\\par\n"
    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl c1\\cell c2\\cell\\row\n"
    "\\pard\\par}";

QByteArray PngBytes(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

struct TextRun {
    QString Text;
    RVTextStyle Style;
    QString Tag;
};

// Every text run, list marker, table and control of a page, table cells included.
struct PageContent {
    std::vector<TextRun> Runs;
    int Markers = 0, Tables = 0;
    std::vector<RVControl *> Controls;
    const TextRun *Find(const QString &text) const
    {
        for (const TextRun &r : Runs)
            if (r.Text.contains(text))
                return &r;
        return nullptr;
    }
};

void Collect(RVEditorBase &scope, const RVStyle &sheet, PageContent &out)
{
    for (int i = 0; i < scope.ItemCount(); ++i) {
        const int style = scope.GetItemStyle(i);
        if (style >= 0)
            out.Runs.push_back({scope.GetItemText(i), sheet.TextStyles[style], scope.GetItemTag(i)});
        else if (style == rvsListMarker)
            ++out.Markers;
        else if (RVControl *c = scope.GetItemControl(i))
            out.Controls.push_back(c);
        if (style == rvsTable) {
            ++out.Tables;
            const RVTable *t = scope.GetItem(i).Table.get();
            for (int r = 0; t && r < t->RowCount(); ++r)
                for (int c = 0; c < t->ColCount(); ++c)
                    if (t->Cell(r, c))
                        if (RVEditorBase *cell = scope.CellEditor(i, r, c))
                            Collect(*cell, sheet, out);
        }
    }
}

PageContent Content(RichViewEdit &ed)
{
    PageContent out;
    Collect(ed, ed.Style(), out);
    return out;
}

class PasteTest : public qv::test::ProjectTest {
protected:
    // A project made by File > New Project, with a page added by the contents tree's Add
    // button, open in the scrolling region with one line of the author's text and the caret at
    // its end.
    TfrmMain &NewProjectPage()
    {
        TfrmMain &f = CreateShown();
        qv::test::AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("frmNewProject"),
                              FillNewProject(QStringLiteral("Pasted"), Dir() + QStringLiteral("/Eingefügt Ü")));
        f.mnuFileNewProjectClick();
        EXPECT_TRUE(dm->CurrentProjectFile().endsWith(QStringLiteral("/Pasted.mdb")));
        f.pcMain->setCurrentWidget(f.tsContentsTopics);
        f.pcLeft->setCurrentWidget(f.tsC);
        answers->ExpectDialog(QStringLiteral("TfrmAddTopic"), [](QDialog &d) {
            auto &add = static_cast<TfrmAddTopic &>(d);
            add.btnTopic->setChecked(true);
            add.btnHeading->setChecked(false);
            add.fldTitle->setText(QStringLiteral("Pasted Page"));
            return int(mrOk);
        });
        f.btnContentsAddClick(nullptr);
        EXPECT_EQ(Sqlite(dm->CurrentProjectFile(), QStringLiteral("select count(*) from Topics where Title='Pasted Page'")),
                  QStringLiteral("1"));
        f.BO_SAVE_WITHOUT_ASKING = true;
        f.rvScroll->setReadOnly(false);
        f.rvScroll->Clear();
        f.rvScroll->InsertText(QStringLiteral("Kept: "));
        f.rvScroll->ClearUndo();
        f.rvScroll->setFocus();
        f.ActiveEditor = f.rvScroll;
        return f;
    }
    // The page as stored: saved, then loaded again from the project.
    static void SaveAndReload(TfrmMain &f)
    {
        f.BO_RV_MODIFIED = true;
        ASSERT_TRUE(f.SaveAll(nullptr));
        f.rvScroll->Clear();
        f.I_V5_CURRENTLY_LOADED_TOPIC_ID = -1; // as after another page: the tree's page loads anew
        f.LoadTopic(f.vtC->FocusedNode(), true);
        ASSERT_FALSE(f.rvScroll->IsEmptyDocument());
    }
    static void Put(QMimeData *mime) { QApplication::clipboard()->setMimeData(mime); }
    static void CtrlV(TfrmMain &f) { QTest::keyClick(f.rvScroll, Qt::Key_V, Qt::ControlModifier); }
    static void CtrlZ(TfrmMain &f) { QTest::keyClick(f.rvScroll, Qt::Key_Z, Qt::ControlModifier); }
    static QString LinkRow(int linkId)
    {
        return Sqlite(dm->CurrentProjectFile(),
                      QStringLiteral("select LinkType||'|'||LinkToCS from Links where LinkID=%1").arg(linkId));
    }
    static QString Images() { return kxIni->DirSharedImages; }
};

} // namespace

TEST_F(PasteTest, FormattedTextFromAWordProcessorOrABrowserKeepsItsFormattingAndIsOneUndoStep)
{
    TfrmMain &f = NewProjectPage();
    struct Case {
        const char *name;
        std::function<QMimeData *()> mime;
    };
    const Case cases[] = {
        {"HTML alone, as a browser copies",
         [] {
             auto *m = new QMimeData;
             m->setHtml(QString::fromUtf8(kHtml));
             return m;
         }},
        {"RTF alone, as a word processor copies",
         [] {
             auto *m = new QMimeData;
             m->setData(QStringLiteral("text/rtf"), kRtf);
             return m;
         }},
        {"HTML beside plain text: the HTML wins",
         [] {
             auto *m = new QMimeData;
             m->setHtml(QString::fromUtf8(kHtml));
             m->setText(QStringLiteral("Heading One\nPlain bold and italic with a link."));
             return m;
         }},
        {"RTF, HTML and text: the RTF wins",
         [] {
             auto *m = new QMimeData;
             m->setData(QStringLiteral("application/rtf"), kRtf);
             m->setHtml(QStringLiteral("<p>html loses</p>"));
             m->setText(QStringLiteral("text loses"));
             return m;
         }},
    };
    bool ctrlV = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = f.rvScroll->GetPlainText();
        Put(c.mime());
        // Ctrl+V, and every other time Edit > Paste.
        if ((ctrlV = !ctrlV))
            CtrlV(f);
        else
            f.Action(QStringLiteral("mnuEditPaste"))->trigger();
        const PageContent page = Content(*f.rvScroll);
        ASSERT_TRUE(page.Find(QStringLiteral("Kept:")));
        EXPECT_FALSE(page.Find(QStringLiteral("loses")));
        const TextRun *heading = page.Find(QStringLiteral("Heading One"));
        const TextRun *plain = page.Find(QStringLiteral("Plain"));
        const TextRun *bold = page.Find(QStringLiteral("bold"));
        const TextRun *italic = page.Find(QStringLiteral("italic"));
        const TextRun *link = page.Find(QStringLiteral("a link"));
        ASSERT_TRUE(heading && plain && bold && italic && link);
        EXPECT_TRUE(heading->Style.IsBold());
        EXPECT_GT(heading->Style.Size, plain->Style.Size) << "the heading stands out";
        EXPECT_TRUE(bold->Style.IsBold());
        EXPECT_FALSE(plain->Style.IsBold());
        EXPECT_TRUE(italic->Style.Style & fsItalic);
        EXPECT_EQ(page.Markers, 2) << "two list items";
        EXPECT_EQ(page.Tables, 1);
        EXPECT_TRUE(page.Find(QStringLiteral("c2")));
        // The link is an outside link of the project's Links table, as after an HTML import.
        EXPECT_TRUE(link->Style.Jump);
        bool numeric = false;
        const int linkId = link->Tag.toInt(&numeric);
        ASSERT_TRUE(numeric) << link->Tag.toStdString();
        EXPECT_EQ(LinkRow(linkId), QStringLiteral("I|http://example.com/x"));
        EXPECT_TRUE(f.rvScroll->Modified());

        CtrlZ(f);
        EXPECT_EQ(f.rvScroll->GetPlainText(), before) << "one Ctrl+Z takes the whole paste away";
    }
}

TEST_F(PasteTest, PicturesOfPastedHtmlAndRtfLandInTheImagesFolderAsImageControls)
{
    TfrmMain &f = NewProjectPage();
    const QString sourceFolder = Dir() + QStringLiteral("/web page Ä");
    QDir().mkpath(sourceFolder);
    const QString onDisk = sourceFolder + QStringLiteral("/logo.png");
    {
        QFile file(onDisk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PngBytes(12, 7, Qt::green));
    }
    const QString dataUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(PngBytes(9, 5, Qt::red).toBase64());
    const QString fileUrl = QUrl::fromLocalFile(onDisk).toString();
    struct Case {
        const char *name;
        QString html;
        QByteArray rtf;
        QSize size;
    };
    const Case cases[] = {
        {"a data: URL", QStringLiteral("<p>before <img src=\"%1\"> after</p>").arg(dataUrl), {}, {9, 5}},
        {"a file URL", QStringLiteral("<p>before <img src=\"%1\"> after</p>").arg(fileUrl), {}, {12, 7}},
        {"a picture of RTF", {},
         "{\\rtf1\\ansi before {\\pict\\pngblip\\picw4\\pich3 " + PngBytes(4, 3, Qt::blue).toHex() + "} after\\par}", {4, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = f.rvScroll->GetPlainText();
        const QStringList filesBefore = QDir(Images()).entryList(QDir::Files);
        auto *mime = new QMimeData;
        if (!c.html.isEmpty())
            mime->setHtml(c.html);
        else
            mime->setData(QStringLiteral("text/rtf"), c.rtf);
        Put(mime);
        CtrlV(f);
        const PageContent page = Content(*f.rvScroll);
        ASSERT_EQ(page.Controls.size(), 1u);
        RVControl *image = page.Controls[0];
        EXPECT_EQ(image->ClassName(), QStringLiteral("TqvHotImage"));
        const QString name = image->Property(QStringLiteral("ImageName")).toString();
        const QString stored = QDir(Images()).filePath(name);
        ASSERT_TRUE(QFileInfo(stored).isFile()) << stored.toStdString();
        EXPECT_FALSE(filesBefore.contains(name)) << "a file of its own";
        EXPECT_EQ(QImage(stored).size(), c.size);
        EXPECT_TRUE(page.Find(QStringLiteral("after")));
        // The clipboard now holds the converted page: pasting again writes no second file.
        const int files = int(QDir(Images()).entryList(QDir::Files).size());
        CtrlV(f);
        EXPECT_EQ(int(QDir(Images()).entryList(QDir::Files).size()), files);
        CtrlZ(f);
        CtrlZ(f);
        EXPECT_EQ(f.rvScroll->GetPlainText(), before);
    }
}

TEST_F(PasteTest, PasteAsPlainTextGivesTheTextOfAnHtmlOrRtfClipboard)
{
    TfrmMain &f = NewProjectPage();
    for (const bool rtf : {false, true}) {
        SCOPED_TRACE(rtf ? "RTF" : "HTML");
        f.rvScroll->Clear();
        auto *mime = new QMimeData;
        if (rtf)
            mime->setData(QStringLiteral("text/rtf"), kRtf);
        else
            mime->setHtml(QString::fromUtf8(kHtml));
        Put(mime);
        // Edit > Paste as Plain Text (Ctrl+Alt+V).
        QAction *plain = f.Action(QStringLiteral("mnuMainPasteAsPlainText"));
        ASSERT_EQ(plain->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
        plain->trigger();
        const QString text = f.rvScroll->GetPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Heading One"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Plain bold and italic with a link.")));
        EXPECT_TRUE(text.contains(QStringLiteral("c2")));
        const PageContent page = Content(*f.rvScroll);
        EXPECT_EQ(page.Tables + page.Markers, 0) << "text only";
        for (const TextRun &r : page.Runs)
            EXPECT_FALSE(r.Style.IsBold() || r.Style.Jump) << r.Text.toStdString();
    }
}

TEST_F(PasteTest, BadClipboardContentPastesWhatCanBeReadAndKeepsThePage)
{
    TfrmMain &f = NewProjectPage();
    QByteArray huge = "<p>";
    for (int i = 0; i < 20000; ++i)
        huge += "<b>w" + QByteArray::number(i) + "</b> <div><span><i>";
    struct Case {
        const char *name;
        QString format;
        QByteArray data;
        QString expected; // text the page shows after "Kept: "; empty: nothing pasted
    };
    const Case cases[] = {
        {"RTF cut off in a group", QStringLiteral("text/rtf"), "{\\rtf1\\ansi {\\b cut off", QStringLiteral("cut off")},
        {"RTF without its closing brace in a table", QStringLiteral("text/rtf"),
         "{\\rtf1\\trowd\\cellx100\\intbl half", QStringLiteral("half")},
        {"a text/rtf that is no RTF", QStringLiteral("text/rtf"), "just some bytes \x01\x02", QString()},
        {"malformed HTML", QStringLiteral("text/html"), "<p><b>open <table><td>cell</tr></i></p></p></body>",
         QStringLiteral("open")},
        {"HTML of the Windows clipboard", QStringLiteral("text/html"),
         "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000150\r\n<html><body><p>framed</p></body></html>",
         QStringLiteral("framed")},
        {"huge deeply nested HTML", QStringLiteral("text/html"), huge, QStringLiteral("w19999")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.rvScroll->Clear();
        f.rvScroll->InsertText(QStringLiteral("Kept: "));
        auto *mime = new QMimeData;
        mime->setData(c.format, c.data);
        Put(mime);
        CtrlV(f);
        const QString text = f.rvScroll->GetPlainText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Kept: "))) << text.left(200).toStdString();
        if (c.expected.isEmpty())
            EXPECT_EQ(text, QStringLiteral("Kept: "));
        else
            EXPECT_TRUE(text.contains(c.expected)) << text.left(200).toStdString();
    }
    // An unreadable RTF gives way to the HTML or text beside it.
    f.rvScroll->Clear();
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), "not rtf");
    mime->setText(QStringLiteral("the text instead"));
    Put(mime);
    CtrlV(f);
    EXPECT_EQ(f.rvScroll->GetPlainText(), QStringLiteral("the text instead"));
}

TEST_F(PasteTest, LibreOfficesRtfPastesWithItsFormattingListTableLinkAndPicture)
{
    QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui");
    TfrmMain &f = NewProjectPage();
    // A document LibreOffice writes as RTF, as it puts it on the clipboard.
    const QString work = Dir() + QStringLiteral("/office");
    QDir().mkpath(work);
    QImage picture(60, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    ASSERT_TRUE(picture.save(work + QStringLiteral("/pic.png")));
    {
        QFile html(work + QStringLiteral("/doc.html"));
        ASSERT_TRUE(html.open(QIODevice::WriteOnly));
        html.write("<html><body><h1>Installing the Widget</h1>"
                   "<p>Read <b>all</b> of this <i>before</i> you start. See <a href=\"http://example.com/widget\">"
                   "the maker's page</a>.</p><ul><li>Unpack the box</li><li>Check the parts</li></ul>"
                   "<table border=\"1\"><tr><td>Part</td><td>Count</td></tr><tr><td>Bolt</td><td>4</td></tr></table>"
                   "<p>The widget: <img src=\"pic.png\" width=\"60\" height=\"30\"></p></body></html>");
    }
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--infilter=HTML (StarWriter)"),
                      QStringLiteral("--convert-to"), QStringLiteral("rtf:Rich Text Format"), QStringLiteral("--outdir"), work,
                      work + QStringLiteral("/doc.html")});
    ASSERT_TRUE(p.waitForFinished(120000)) << p.readAll().toStdString();
    QFile rtf(work + QStringLiteral("/doc.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly)) << p.readAll().toStdString();
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), rtf.readAll());
    mime->setText(QStringLiteral("Installing the Widget"));
    Put(mime);
    CtrlV(f);
    SaveAndReload(f);

    const PageContent page = Content(*f.rvScroll);
    const TextRun *heading = page.Find(QStringLiteral("Installing the Widget"));
    const TextRun *plain = page.Find(QStringLiteral("Read "));
    const TextRun *bold = page.Find(QStringLiteral("all"));
    const TextRun *italic = page.Find(QStringLiteral("before"));
    const TextRun *link = page.Find(QStringLiteral("maker"));
    ASSERT_TRUE(heading && plain && bold && italic && link);
    EXPECT_TRUE(heading->Style.IsBold());
    EXPECT_GT(heading->Style.Size, plain->Style.Size);
    EXPECT_TRUE(bold->Style.IsBold());
    EXPECT_TRUE(italic->Style.Style & fsItalic);
    EXPECT_EQ(page.Markers, 2);
    EXPECT_EQ(page.Tables, 1);
    EXPECT_TRUE(page.Find(QStringLiteral("Bolt")));
    EXPECT_EQ(LinkRow(link->Tag.toInt()), QStringLiteral("I|http://example.com/widget"));
    ASSERT_EQ(page.Controls.size(), 1u);
    const QString stored = QDir(Images()).filePath(page.Controls[0]->Property(QStringLiteral("ImageName")).toString());
    EXPECT_EQ(QImage(stored).size(), QSize(60, 30));
}

TEST_F(PasteTest, PastedTextFormattedAsAMasterStyleTakesThatStyle)
{
    TfrmMain &f = NewProjectPage();
    // The template's master style "Heading": Arial 12 bold navy.
    const QString id = Sqlite(dm->CurrentProjectFile(), QStringLiteral("select StyleID from Styles where StyleName='Heading'"));
    ASSERT_FALSE(id.isEmpty());
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<p><span style=\"font-family:Arial;font-size:12pt;font-weight:bold;color:#000080\">"
                                 "Like a heading</span> and <span style=\"font-family:Arial;font-size:12pt\">not</span></p>"));
    Put(mime);
    CtrlV(f);
    const PageContent page = Content(*f.rvScroll);
    const TextRun *heading = page.Find(QStringLiteral("Like a heading"));
    const TextRun *other = page.Find(QStringLiteral("not"));
    ASSERT_TRUE(heading && other);
    EXPECT_EQ(heading->Style.StyleName, id) << "tied to the master style, as after an import";
    EXPECT_TRUE(other->Style.StyleName.isEmpty());
    // The style box names it at the caret.
    f.rvScroll->SetCaret(1, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.cmbS->currentData(Qt::UserRole + 1).toString(), QStringLiteral("Heading"));
}
