// Page XML files and the XML view, on the Welcome project (German added for the translated
// page): saving and loading the original and the translated page, the proposed names, the
// refused loads, the remembered folders, the XML tab with its memo and the Properties tab.

#include "TranslationFixture.h"

#include "common/qv_generic.h"
#include "dialogs/qv_HotImage.h"
#include "mainwindow/settings/qv_MainProps.h"
#include "mainwindow/settings/qv_MainPropsWinHelp.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVXml.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Log.h"
#include "translation/qv_TrXmlFiles.h"

#include <Qsci/qsciscintilla.h>

#include <QBuffer>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

class Log {
public:
    Log() : m_handle(AddLogSink([this](const QString &l) { lines << l; })) {}
    ~Log() { RemoveLogSink(m_handle); }
    bool Has(const QString &part) const
    {
        for (const QString &l : lines)
            if (l.contains(part))
                return true;
        return false;
    }
    QStringList lines;

private:
    int m_handle;
};

QString Lint(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (failed)");
}

// Python's view of a page file: root, attributes in order, children in order.
QJsonObject Python(const QString &file)
{
    static const char *script = R"PY(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(json.dumps({"root": root.tag, "attributes": [[k, v] for k, v in root.attrib.items()],
                  "children": [c.tag for c in root],
                  "scrolltext": "".join("".join(t.itertext()) for t in root.iter("text") if t in list(root.find("helptextscroll").iter()))}))
)PY";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QByteArray Png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "png");
    return b;
}

// A stream as XML, so that a difference reads as text.
std::string XmlOf(const QByteArray &rvf) { return RVXml::WriteXml(RVStream::ReadRVF(rvf, RVStyle())).toStdString(); }

class PageXml : public TranslationTest {
protected:
    TfrmMain &Original()
    {
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        f.pcMain->setCurrentWidget(f.tsContentsTopics);
        f.pcLeft->setCurrentWidget(f.tsC);
        EXPECT_TRUE(Click(f.vtC, 2)); // "welcome"
        FillPage(f, *f.rvNonscroll, *f.rvScroll);
        return f;
    }

    // A topic with a table, a bullet list in a symbol font, a hot image, a link and a variable.
    static void FillPage(TfrmMain &f, RichViewEdit &nonscroll, RichViewEdit &scroll)
    {
        RVDocument head(nonscroll.StylePtr());
        head.AddNL(QStringLiteral("Welcome heading"), 0, 0);
        nonscroll.LoadDocument(head);

        auto style = scroll.StylePtr();
        RVListStyle symbols;
        RVListLevel level;
        level.FormatString = QString(QChar(0xB7));
        level.FontName = QStringLiteral("Symbol");
        symbols.Levels.push_back(level);
        const int list = style->ListStyles.Add(symbols);
        RVTextStyle link = style->TextStyles[0];
        link.Jump = true;
        link.Color = kColorBlue;
        const int linkStyle = style->FindOrAddTextStyle(link);
        RVTextStyle variable = style->TextStyles[0];
        variable.Color = kColorBlue;
        variable.BackColor = 0x00FFFF;
        variable.Protection = 277;
        const int varStyle = style->FindOrAddTextStyle(variable);

        RVDocument doc(style);
        doc.AddNL(QStringLiteral("Start of the page, "), 0, 0);
        doc.AddNL(QStringLiteral("a link"), linkStyle, -1);
        doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("links");
        doc.AddNL(QStringLiteral(" and "), 0, -1);
        doc.AddNL(QStringLiteral("[%Product%]"), varStyle, -1);
        doc.AddListMarker(list, 0, 1, 0);
        doc.AddNL(QStringLiteral("first bullet"), 0, -1);
        auto table = std::make_unique<RVTable>(2, 2, style);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                table->Cell(r, c)->Doc.AddNL(QStringLiteral("cell %1%2").arg(r).arg(c), 0, 0);
        doc.AddTable(std::move(table), 0);
        auto hot = std::make_unique<TqvHotImage>();
        hot->SetProperty(QStringLiteral("ImageName"), QStringLiteral("map.png"));
        hot->SetProperty(QStringLiteral("Width"), qlonglong(60));
        hot->SetProperty(QStringLiteral("Height"), qlonglong(40));
        hot->SetProperty(QStringLiteral("ActualWidth"), qlonglong(60));
        hot->SetProperty(QStringLiteral("ActualHeight"), qlonglong(40));
        hot->Picture = QImage::fromData(Png(60, 40));
        doc.AddControl(QStringLiteral("map"), std::move(hot), 0);
        doc.AddNL(QStringLiteral("End."), 0, 0);
        // Loaded as a stored page is, so that the editor dresses its controls.
        scroll.Clear();
        scroll.LoadRVF(RVStream::SaveRVF(doc));
        scroll.setReadOnly(false);
        nonscroll.setReadOnly(false);
        f.BO_RV_MODIFIED = false;
    }

    // Answers the next save dialog with a name and tells the name it proposed.
    void AnswerSave(const QString &file, QString *proposed = nullptr)
    {
        answers.ExpectDialog(QStringLiteral("GetSaveFileName"), [file, proposed](QDialog &d) {
            if (proposed)
                if (auto *edit = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    *proposed = edit->text();
            static_cast<QFileDialog &>(d).selectFile(file);
            return int(mrOk);
        });
    }
    void AnswerOpen(const QString &file)
    {
        answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [file](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(file);
            return int(mrOk);
        });
    }
    static QByteArray Read(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static void Write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(PageXml, APageSavedOnAFullDiskIsToldAndTheEarlierFileStays)
{
    TfrmMain &f = Original();
    const QString file = PathOf(QStringLiteral("kept.xml"));
    Write(file, "<topic>earlier</topic>");
    AnswerSave(file);
    answers.ExpectBox(QStringLiteral("already exists"), IDYES, QStringLiteral("Save As"));
    answers.ExpectBox(QStringLiteral("The page was not saved as XML: The file ") + file, IDOK, QStringLiteral("Warning"));
    CheckedFile::SetWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    f.mnuPopSaveXMLClick();
    CheckedFile::SetWriteFunctionForTesting(nullptr);
    EXPECT_EQ(Read(file), QByteArray("<topic>earlier</topic>"));
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("*kept*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kept.xml")})
        << "no work file is left";
}

TEST_F(PageXml, TopicSavedAndLoadedBackKeepsItsTextAndIsStored)
{
    TfrmMain &f = Original();
    const QString file = PathOf(QStringLiteral("saved page"));
    RVDocument converted = f.rvScroll->GetDocument();
    converted.DetachStyle();
    ConvertDocumentToUnicode(converted);
    QString proposed;
    AnswerSave(file, &proposed);
    f.mnuPopSaveXMLClick();
    // Saving changed nothing of the page but its conversion to Unicode.
    EXPECT_EQ(XmlOf(f.rvScroll->SaveRVF()), XmlOf(RVStream::SaveRVF(converted)));
    EXPECT_EQ(proposed, QStringLiteral("[Topic] welcome.xml"));
    EXPECT_EQ(f.labStatus->text(), QStringLiteral("Topic converted to Unicode"));
    for (const RVTextStyle &s : f.rvScroll->Style().TextStyles)
        EXPECT_TRUE(s.Unicode);
    const QString written = file + QStringLiteral(".xml"); // no "." in the path: ".xml" added
    ASSERT_TRUE(QFileInfo::exists(written));
    EXPECT_EQ(Lint(written), QString());
    const QJsonObject py = Python(written);
    EXPECT_EQ(py[QStringLiteral("root")].toString(), QStringLiteral("topic"));
    // One pair: built by appending, as a one-element brace list of an array reads as its copy.
    QJsonArray attributes;
    attributes.append(QJsonArray({"project", "Welcome"}));
    EXPECT_EQ(py[QStringLiteral("attributes")].toArray(), attributes);
    EXPECT_EQ(py[QStringLiteral("children")].toArray(), QJsonArray({"helptextnonscroll", "helptextscroll"}));
    EXPECT_TRUE(py[QStringLiteral("scrolltext")].toString().contains(QStringLiteral("first bullet")));
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("XML Preferences"), QStringLiteral("SaveXMLFolder"), QString()),
              QFileInfo(file).absolutePath());
    // The page after its conversion to Unicode, as the file must bring it back: stored once, so
    // that the sheet holds the styles a stored page keeps.
    f.SaveTopicHelpText(true);
    const QByteArray expectedScroll = f.rvScroll->SaveRVF(), expectedNonscroll = f.rvNonscroll->SaveRVF();

    f.rvScroll->LoadText(QStringLiteral("something else"), 0, 0);
    f.rvNonscroll->LoadText(QStringLiteral("other heading"), 0, 0);
    f.BO_RV_MODIFIED = false;
    AnswerOpen(written);
    answers.ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrYes); });
    f.mnuLoadXMLClick();
    EXPECT_EQ(XmlOf(f.rvScroll->SaveRVF()), XmlOf(expectedScroll));
    EXPECT_EQ(f.rvScroll->SaveRVF(), expectedScroll);
    // The non-scrolling region's items and text styles; its sheet may also hold the list
    // styles the scrolling region brought into the editors' shared sheet.
    const RVDocument ns = RVStream::ReadRVF(f.rvNonscroll->SaveRVF(), RVStyle()),
                     nsWanted = RVStream::ReadRVF(expectedNonscroll, RVStyle());
    EXPECT_EQ(ns.Items(), nsWanted.Items());
    EXPECT_EQ(ns.Style().TextStyles, nsWanted.Style().TextStyles);
    // The hot image travelled without its picture: the file holds no picture data at all.
    EXPECT_FALSE(Read(written).contains("<data>"));
    EXPECT_FALSE(f.BO_RV_MODIFIED) << "saved through SaveTopicHelpText";
    EXPECT_EQ(Ini("LastUsed", "SaveAsXML"), QFileInfo(written).absolutePath());
    // The stored page is the loaded one.
    const QString stored = Sqlite(dm->db.FileName(), QStringLiteral("select length(RV) > 0 from Topics where ID = 2"));
    EXPECT_EQ(stored, QStringLiteral("1"));
}

TEST_F(PageXml, TheProposedNameFollowsTheFocusedPageAndTypedNamesAreKept)
{
    TfrmMain &f = Original();
    QString proposed;
    // Popups tab: the focused popup's file name.
    f.pcLeft->setCurrentWidget(f.tsP);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Click(f.vtP, 1));
    FillPage(f, *f.rvNonscroll, *f.rvScroll);
    const QString dotted = PathOf(QStringLiteral("v1.2"));
    QDir().mkpath(dotted);
    AnswerSave(dotted + QStringLiteral("/page"), &proposed);
    answers.ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrNo); }); // leaving the popup, if asked
    f.mnuPopSaveXMLClick();
    EXPECT_EQ(proposed, QStringLiteral("[Popup] popup_context_string.xml"));
    EXPECT_TRUE(QFileInfo::exists(dotted + QStringLiteral("/page"))) << "a path with a dot is used as typed";
    answers.Reset();

    // No focused node: the context string of the properties panel.
    f.pcLeft->setCurrentWidget(f.tsC);
    QCoreApplication::processEvents();
    f.vtC->Clear();
    f.vtNav->Clear();
    ASSERT_EQ(f.vtC->FocusedNode(), nullptr);
    ASSERT_EQ(f.vtNav->FocusedNode(), nullptr);
    frmMainPropsGeneral->fldPPCS->setText(QStringLiteral("ctx_from_panel"));
    AnswerSave(PathOf(QStringLiteral("x.xml")), &proposed);
    f.SaveMainRvToXML();
    EXPECT_EQ(proposed, QStringLiteral("ctx_from_panel.xml"));
}

TEST_F(PageXml, RefusedLoadsLeaveBothEditorsAsTheyWere)
{
    TfrmMain &f = Original();
    const QByteArray scroll = f.rvScroll->SaveRVF(), nonscroll = f.rvNonscroll->SaveRVF();
    RVDocument one(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    one.AddNL(QStringLiteral("from the file"), 0, 0);
    const QByteArray good = WriteTrXmlDocumentFile({{QStringLiteral("project"), QStringLiteral("Welcome")}},
                                                   {{QStringLiteral("helptextnonscroll"), &one}, {QStringLiteral("helptextscroll"), &one}});
    const QByteArray noScroll = WriteTrXmlDocumentFile({{QStringLiteral("project"), QStringLiteral("Welcome")}},
                                                       {{QStringLiteral("helptextnonscroll"), &one}});
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *box; // part of the warning, or null when none
        const char *log;
    };
    const Case cases[] = {
        {"root page", "<?xml version=\"1.0\"?><page><helptextscroll/></page>", "not created by Quorvane", nullptr},
        {"no scrolling region", noScroll, "not created by Quorvane", nullptr},
        {"truncated", good.left(good.size() - 40), nullptr, "mnuLoadXMLClick exception: "},
        {"not well-formed", "<topic><helptextscroll></topic>", nullptr, "mnuLoadXMLClick exception: "},
    };
    for (const Case &c : cases) {
        const QString file = PathOf(QStringLiteral("bad.xml"));
        Write(file, c.bytes);
        if (c.box)
            answers.ExpectBox(QLatin1String(c.box), IDOK, QStringLiteral("Warning"));
        Log log;
        f.LoadPageXmlFile(file, false);
        EXPECT_EQ(f.rvScroll->SaveRVF(), scroll) << c.name;
        EXPECT_EQ(f.rvNonscroll->SaveRVF(), nonscroll) << c.name;
        if (c.log) {
            EXPECT_TRUE(log.Has(QLatin1String(c.log))) << c.name;
        }
        answers.VerifyAllUsed();
        answers.Reset();
    }
    answers.ExpectBox(QStringLiteral("does not exist"), IDOK);
    f.LoadPageXmlFile(PathOf(QStringLiteral("missing.xml")), false);
    f.LoadPageXmlFile(QStringLiteral("a.x"), false); // four characters or fewer: nothing
    EXPECT_EQ(f.rvScroll->SaveRVF(), scroll);
    answers.VerifyAllUsed();
    answers.Reset();

    // Without a non-scrolling region only the scrolling one is replaced, its bullets repaired.
    RVDocument bullets(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVListStyle broken;
    RVListLevel level;
    level.FormatString = QStringLiteral("\u00C2\u00B7");
    broken.Levels.push_back(level);
    bullets.Style().ListStyles.Add(broken);
    bullets.AddListMarker(0, 0, 1, 0);
    bullets.AddNL(QStringLiteral("bullet"), 0, -1);
    Write(PathOf(QStringLiteral("scroll only.xml")),
          WriteTrXmlDocumentFile({{QStringLiteral("project"), QStringLiteral("Welcome")}}, {{QStringLiteral("helptextscroll"), &bullets}}));
    answers.ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrNo); });
    f.LoadPageXmlFile(PathOf(QStringLiteral("scroll only.xml")), false);
    EXPECT_EQ(f.rvNonscroll->SaveRVF(), nonscroll);
    EXPECT_EQ(f.rvScroll->GetPlainText().trimmed(), QStringLiteral("\u00B7 bullet"));
    EXPECT_EQ(f.rvScroll->Style().ListStyles[0].Levels[0].FormatString, QStringLiteral("\u00B7"));
}

TEST_F(PageXml, TranslatedPageGoesOutWithItsTitlesAndComesBackIntoTheTranslationEditors)
{
    TfrmMain &f = GermanWelcome();
    f.pcMain->setCurrentWidget(f.tsTranslations);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Click(f.vtTrT, 2));
    FillPage(f, *f.rvTrNonscroll, *f.rvTrScroll);
    const TPageNodeData *rec = Rec(f.vtTrT, f.vtTrT->FocusedNode());
    ASSERT_TRUE(rec);
    const QString original = rec->OriginalText, translated = rec->Title;
    const QString file = PathOf(QStringLiteral("tr.xml"));
    QString proposed;
    AnswerSave(file, &proposed);
    f.mnuPopSaveXMLClick();
    EXPECT_EQ(proposed, QStringLiteral("[Topic] welcome.xml"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(Lint(file), QString());
    const QJsonObject py = Python(file);
    EXPECT_EQ(py[QStringLiteral("attributes")].toArray(),
              QJsonArray({QJsonArray({"project", "Welcome"}), QJsonArray({"language", "German"}),
                          QJsonArray({"originaltitle", original}), QJsonArray({"translatedtitle", translated})}));
    EXPECT_EQ(py[QStringLiteral("children")].toArray(), QJsonArray({"helptextnonscroll", "helptextscroll"}));
    EXPECT_TRUE(QDir(PathOf(QStringLiteral("Welcome/Translations/German/XML Export"))).exists() ||
                QDir(f.Settings.CurrentProjectDataPath + QStringLiteral("Translations/German/XML Export")).exists());
    EXPECT_EQ(ReadIniString(f.Settings.IniFile, QStringLiteral("Welcome"), QStringLiteral("German ExportTranslationToXML"), QString()),
              QFileInfo(file).absolutePath());
    f.SaveTrTopicHelpText(true);
    const QByteArray expected = f.rvTrScroll->SaveRVF();

    f.rvTrScroll->LoadText(QStringLiteral("anders"), 0, 0);
    AnswerOpen(file);
    answers.ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrYes); });
    f.mnuLoadXMLClick();
    EXPECT_EQ(XmlOf(f.rvTrScroll->SaveRVF()), XmlOf(expected));
    EXPECT_EQ(rec->Title, translated);
    EXPECT_EQ(ReadIniString(f.Settings.IniFile, QStringLiteral("Welcome"), QStringLiteral("German ImportTranslationFromXML"), QString()),
              QFileInfo(file).absolutePath());

    // No focused page: nothing is written and no dialog opens.
    f.vtTrT->SetFocusedNode(nullptr);
    f.vtTrC->SetFocusedNode(nullptr);
    QFile::remove(file);
    f.mnuPopTrExportToXMLClick();
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(PageXml, TheXmlTabShowsThePageAndItsMemoEditsNothingElse)
{
    TfrmMain &f = Original();
    f.pcRtf->setCurrentWidget(f.tsXML);
    QCoreApplication::processEvents();
    const QString scratch = ProjectsFolder + QStringLiteral("~xml.xml");
    ASSERT_TRUE(QFileInfo::exists(scratch));
    EXPECT_EQ(f.fldXML->text(), QString::fromUtf8(Read(scratch)));
    EXPECT_TRUE(f.fldXML->text().startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_FALSE(f.btnSaveXML->isEnabled());
    EXPECT_FALSE(f.fldXML->isUndoAvailable());
    const QByteArray page = f.rvScroll->SaveRVF();
    const QString shown = f.fldXML->text();
    // Each region goes out with only the styles it uses, though the two share the editors' sheet.
    const TTrXmlDocumentFile tab = TTrXmlDocumentFile::Read(Read(scratch));
    ASSERT_TRUE(tab.Child(QStringLiteral("helptextnonscroll")) && tab.Child(QStringLiteral("helptextscroll")));
    const RVStyle &heading = tab.Child(QStringLiteral("helptextnonscroll"))->Doc.Style();
    EXPECT_EQ(heading.TextStyles.Count(), 1);
    EXPECT_EQ(heading.ListStyles.Count(), 0);
    EXPECT_EQ(tab.Child(QStringLiteral("helptextscroll"))->Doc.Style().ListStyles.Count(), 1);

    // Find and replace work on the memo only; its undo and redo too.
    answers.ExpectDialog(QStringLiteral("TfrmXMLFind"), [](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("fldFind"))->setText(QStringLiteral("helptextscroll"));
        return int(mrOk);
    });
    f.btnXMLFindClick();
    EXPECT_EQ(f.fldXML->selectedText(), QStringLiteral("helptextscroll"));
    answers.ExpectDialog(QStringLiteral("TfrmXMLReplace"), [](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("fldFind"))->setText(QStringLiteral("first bullet"));
        d.findChild<QLineEdit *>(QStringLiteral("fldReplace"))->setText(QStringLiteral("changed"));
        return int(mrOk);
    });
    f.btnXMLReplaceClick();
    EXPECT_TRUE(f.fldXML->text().contains(QStringLiteral(">changed<")));
    EXPECT_TRUE(f.btnSaveXML->isEnabled());
    f.btnXMLUndoClick();
    EXPECT_EQ(f.fldXML->text(), shown);
    f.btnXMLRedoClick();
    EXPECT_TRUE(f.fldXML->text().contains(QStringLiteral(">changed<")));

    // Back to the editor: the page is as it was; the tab shows the page again next time.
    f.pcRtf->setCurrentWidget(f.tsRvEdit);
    EXPECT_EQ(f.rvScroll->SaveRVF(), page);
    f.pcRtf->setCurrentWidget(f.tsXML);
    EXPECT_EQ(f.fldXML->text(), shown);
    EXPECT_EQ(f.rvScroll->SaveRVF(), page);

    // A popup: its non-scrolling element is empty.
    f.pcRtf->setCurrentWidget(f.tsRvEdit);
    f.pcLeft->setCurrentWidget(f.tsP);
    QCoreApplication::processEvents();
    answers.Reset();
    f.pcRtf->setCurrentWidget(f.tsXML);
    EXPECT_TRUE(f.fldXML->text().contains(QStringLiteral("<helptextnonscroll/>"))) << f.fldXML->text().left(300).toStdString();
}

// After the first click the page is in Unicode: the next click shows what was typed since and
// leaves the editor what it can undo.
TEST_F(PageXml, ClickingTheXmlTabAgainKeepsTheEditorsUndo)
{
    TfrmMain &f = Original();
    f.pcRtf->setCurrentWidget(f.tsXML);
    f.pcRtf->setCurrentWidget(f.tsRvEdit);
    f.rvScroll->InsertText(QStringLiteral("typed since"));
    ASSERT_TRUE(f.rvScroll->document()->isUndoAvailable());
    f.labStatus->clear();
    f.pcRtf->setCurrentWidget(f.tsXML);
    EXPECT_TRUE(f.fldXML->text().contains(QStringLiteral("typed since")));
    EXPECT_EQ(f.labStatus->text(), QStringLiteral("Topic converted to Unicode"));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    f.pcRtf->setCurrentWidget(f.tsRvEdit);
    EXPECT_TRUE(f.rvScroll->document()->isUndoAvailable());
}

// The tab converts the regions on the document model, in place: its file is the one the regions
// give when each passes through a stream as the conversion editor reads one (hot image without
// its picture, unused styles gone), a picture's bytes and the symbol bullet included; the memo
// holds those bytes as they are, with the caret at the top.
TEST_F(PageXml, TheXmlTabWritesWhatTheRegionsGiveThroughTheConversionStream)
{
    TfrmMain &f = Original();
    RVDocument page = f.rvScroll->GetDocument();
    page.AddPicture(QStringLiteral("shot.png"), RVPicture::FromData(Png(30, 20), "png"), 0);
    f.rvScroll->LoadRVF(RVStream::SaveRVF(page));
    f.pcRtf->setCurrentWidget(f.tsXML);
    const RVDocument ns = PrepareDocumentForTrXml(f.rvNonscroll->GetDocument(), false),
                     sc = PrepareDocumentForTrXml(f.rvScroll->GetDocument(), false);
    const QByteArray expected = WriteTrXmlDocumentFile({{QStringLiteral("project"), f.fldProject}},
                                                       {{QStringLiteral("helptextnonscroll"), &ns},
                                                        {QStringLiteral("helptextscroll"), &sc}});
    ASSERT_TRUE(expected.contains("<data>"));
    ASSERT_TRUE(expected.contains("\xC2\xB7"));
    EXPECT_EQ(Read(ProjectsFolder + QStringLiteral("~xml.xml")).toStdString(), expected.toStdString());
    EXPECT_EQ(f.fldXML->text(), QString::fromUtf8(expected));
    int line = -1, index = -1;
    f.fldXML->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(f.fldXML->isUndoAvailable());
}

TEST_F(PageXml, ThePropertiesTabFillsItsTabInFrontOnce)
{
    TfrmMain &f = Original();
    ASSERT_TRUE(frmMainProps && frmMainPropsWinHelp);
    f.pcRtf->setCurrentWidget(f.tsRvEdit);
    frmMainProps->pcProperties->setCurrentWidget(frmMainProps->tsWinHelp);
    BO_PP_WINHELP_LOADED = false;
    f.pcRtf->setCurrentWidget(f.tsProperties);
    EXPECT_TRUE(BO_PP_WINHELP_LOADED);
    // A value put in by hand stays when the tab is shown again: it is not loaded twice.
    QLineEdit *field = frmMainPropsWinHelp->fldPP32Macro;
    field->blockSignals(true);
    field->setText(QStringLiteral("typed, not stored"));
    field->blockSignals(false);
    f.pcRtf->setCurrentWidget(f.tsRvEdit);
    f.pcRtf->setCurrentWidget(f.tsProperties);
    EXPECT_EQ(field->text(), QStringLiteral("typed, not stored"));
}

// Run under Xvfb by its own entry: the XML tab as the author sees it.
// The view's line-number margin is measured when the view first shows, with the view's own
// fixed-pitch font, as wide as six digits.
TEST_F(PageXml, TheXmlViewShowsItsLineNumbersInAMarginSixDigitsWide)
{
    TfrmMain &f = Original();
    QsciScintilla reference;
    reference.setLexer(f.fldXML->lexer());
    reference.setMarginType(0, QsciScintilla::NumberMargin);
    reference.setMarginWidth(0, QStringLiteral("999999"));
    ASSERT_GT(reference.marginWidth(0), 0);
    f.pcRtf->setCurrentWidget(f.tsXML);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.fldXML->marginWidth(0), reference.marginWidth(0));
    EXPECT_EQ(f.fldXML->marginType(0), QsciScintilla::NumberMargin);
    // Shown again, it keeps its width.
    f.pcRtf->setCurrentWidget(f.tsRvEdit);
    f.pcRtf->setCurrentWidget(f.tsXML);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.fldXML->marginWidth(0), reference.marginWidth(0));
    reference.setLexer(nullptr);
}

TEST_F(PageXml, ScreenshotOfTheXmlTab)
{
    TfrmMain &f = Original();
    f.resize(1400, 900);
    f.pcRtf->setCurrentWidget(f.tsXML);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const QString shot = qEnvironmentVariable("QV_SCREENSHOT", PathOf(QStringLiteral("xml-tab.png")));
    EXPECT_TRUE(f.grab().save(shot));
    EXPECT_TRUE(f.fldXML->text().startsWith(QStringLiteral("<?xml")));
    f.pcRtf->setCurrentWidget(f.tsRvEdit);
    EXPECT_EQ(f.pcRtf->currentWidget(), f.tsRvEdit);
}

} // namespace
