// The whole translation XML set through the import dialog on the window with German Welcome:
// files written by the export's section writers, changed, zipped with Python's zipfile and
// imported from the zip and from the folder; the log read back through LibreOffice.

#include "TranslationFixture.h"

#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_TrImport.h"
#include "translation/qv_TrXmlExport.h"
#include "translation/qv_TrXmlFiles.h"
#include "mainwindow/qv_CommandForms.h"

#include "platform/system/Paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>

using namespace qv;
using namespace qv::test;

namespace {

// Drives the translation XML import from end to end: the fixture opens the project, writes XML
// files for German into a folder under the test's directory, and the tests feed them to the import
// dialog or to the single-file menu commands and then check the databases with SQL. Open must run
// before WriteSet, because it fills in the project name, the database path and the folder that
// File, Value and Zip use. WriteSet records the first topic and the revisions that the tests
// compare with afterwards. Boxes and dialogs are answered by expectations that have to be queued
// on answers before the action that raises them.
class TrXmlSet : public TranslationTest {
protected:
    TfrmMain &Open()
    {
        TfrmMain &f = GermanWelcome();
        // The hook stores the log's plain text in previewed, where a test can search it once the
        // import has returned.
        f.ShowXmlImportLogPreview = [this](RichViewEdit &log) { previewed = log.GetDocument().GetPlainText(); };
        project = f.fldProject;
        trFile = dm->dbTr.FileName();
        folder = Dir() + QStringLiteral("/xml set");
        QDir().mkpath(folder);
        return f;
    }
    // Takes the name from the exporter's own TrXmlSectionFileName, so a file written here lies
    // where the importer looks for it. The key is a section key such as IDS_CONTENTS; the language
    // is fixed to German.
    QString File(const char *key) const
    {
        return folder + QLatin1Char('/') + TrXmlSectionFileName(project, QStringLiteral("German"), QLatin1String(key));
    }
    // Reads the database by its file name and not through the window's datasets, so a check sees
    // what has reached the file.
    QString Value(const QString &sql) { return Sqlite(trFile, sql); }
    // The general settings, contents and strings files and one topic's page file.
    void WriteSet()
    {
        TTrXmlGeneralSettings g;
        g.ProjectTitle = QStringLiteral("Willkommen übersetzt");
        g.Copyright = QStringLiteral("(c) Übersetzer");
        g.Citation = QStringLiteral("Zitat");
        g.TocTitle = QStringLiteral("Inhalt");
        WriteTrGeneralSettingsXml(File("IDS_PROJECT_SETTINGS"), project, QStringLiteral("German"), g, QString(), true);
        std::vector<TTrXmlEntry> contents;
        DataSet q(&dm->dbTr);
        // Sorting by ID makes the first row the topic with the lowest ID, which the tests use for
        // their spot checks.
        q.SetCommandText(QStringLiteral("select ID, ContextString from TranslatedTopics where TrLanguage='German' order by ID"));
        q.Open();
        firstTopic = q.Fields(0).AsInteger();
        firstContext = q.Fields(1).AsString();
        // First rewinds the dataset after the two reads above. Each title is built from the
        // topic's ID, so topic 12 gets "Neu 12" and a title that lands on the wrong topic can be
        // told.
        for (q.First(); !q.Eof(); q.Next())
            contents.push_back({q.Fields(0).AsString(), QStringLiteral("Neu ") + q.Fields(0).AsString(), {}});
        WriteTrEntriesXml(File("IDS_CONTENTS"), project, QStringLiteral("German"), QStringLiteral("contentsentry"), contents);
        RVDocument page;
        page.AddNL(QStringLiteral("Seite aus XML"), 0, 0);
        // The page travels as compressed RVF, the form that the first test unpacks again from
        // RVTranslation.
        const QByteArray blob = CompressStream(RVStream::SaveRVF(page));
        WriteTrPageXml(folder + QLatin1Char('/') + TrXmlPageFileName(false, firstContext), project, QStringLiteral("German"), false,
                       QString(), QString(), blob, blob);
        // Taken before any import, so a test can show that importing leaves the TrRevision values
        // as they were.
        revisions = Value(QStringLiteral("select group_concat(TrRevision) from TranslatedTopics"));
    }
    // Packs what the folder holds at the moment of the call, under bare file names and in sorted
    // order. Extra members go in through writestr, which keeps a name such as ../x.xml as given.
    // The archive lies beside the folder and not in it, so it cannot pack itself.
    QString Zip(const QString &name, const QStringList &extraMembers = {})
    {
        const QString zip = Dir() + QLatin1Char('/') + name;
        QString script = QStringLiteral("import zipfile,sys,os\nz=zipfile.ZipFile(sys.argv[1],'w')\nfor f in sorted(os.listdir(sys.argv[2])):\n"
                                        "    z.write(os.path.join(sys.argv[2],f),f)\n");
        for (const QString &m : extraMembers)
            script += QStringLiteral("z.writestr('%1','<topic/>')\n").arg(m);
        script += QStringLiteral("z.close()\n");
        QProcess p;
        // With -c Python puts the first argument after the script into sys.argv[1], so the zip is
        // argv[1] and the folder argv[2]. Passing them as arguments also spares quoting the space
        // in the folder's name.
        p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, zip, folder});
        p.waitForFinished(30000);
        return zip;
    }
    // The holder owns the dialog and the returned pointer is good only while the holder lives. The
    // dialog is left in XML mode; the caller still chooses between zip (xbxQVVD) and folder
    // (xbxXML) and sets the backup option.
    TfrmTrImport *Dialog(std::unique_ptr<QDialog> &holder, TfrmMain &f)
    {
        holder = CreateCommandForm(QStringLiteral("TfrmTrImport"), &f);
        auto *d = qobject_cast<TfrmTrImport *>(holder.get());
        d->show();
        // Runs the events queued by showing the dialog before the choices are made, so that none
        // of them comes in between the choices and the click.
        QCoreApplication::processEvents();
        d->xbxTAImport->setChecked(false);
        d->xbxImportXml->setChecked(true);
        return d;
    }

    // Open fills the first three, WriteSet fills firstContext and revisions, and previewed stays
    // empty until an import hands its log to the hook.
    QString project, trFile, folder, firstContext, revisions, previewed;
    int firstTopic = 0;
};

TEST_F(TrXmlSet, TheWholeSetFromAZipIsImportedLoggedAndTheLanguageReloaded)
{
    TfrmMain &f = Open();
    WriteSet();
    // The extra member points one level above the place of unpacking. It must be refused while the
    // rest of the set is still imported.
    const QString zip = Zip(QStringLiteral("XML.zip"), {QStringLiteral("../x.xml")});
    std::unique_ptr<QDialog> holder;
    TfrmTrImport *d = Dialog(holder, f);
    d->xbxQVVD->setChecked(true);
    d->fldXmlZipFile->setText(zip);
    d->xbxBackup->setChecked(true);
    answers.ExpectBox(QStringLiteral("The XML log will now be displayed"), IDOK);
    // Capturing has to start before the click, since the refusal of the zip member is logged
    // during the import.
    LogCapture log;
    d->btnOKClick();
    EXPECT_EQ(d->result(), mrOk);
    // Title and status are joined into one value: for topic 12 the result must be "Neu 12/1".
    EXPECT_EQ(Value(QStringLiteral("select TranslatedTitle || '/' || StatusIndex from TranslatedTopics where ID=%1").arg(firstTopic)),
              QStringLiteral("Neu %1/1").arg(firstTopic));
    EXPECT_EQ(Value(QStringLiteral("select group_concat(TrRevision) from TranslatedTopics")), revisions);
    EXPECT_EQ(Sqlite(dm->db.FileName(), QStringLiteral("select TranslatedHelpTitle || '|' || TranslatedCopyright from TranslatedProject where TrLanguage='German'")),
              QStringLiteral("Willkommen übersetzt|(c) Übersetzer"));
    EXPECT_EQ(Value(QStringLiteral("select TOCTitleTranslated from TranslatedDocumentation")), QStringLiteral("Inhalt"));
    {
        DataSet q(&dm->dbTr);
        q.SetCommandText(QStringLiteral("select RVTranslation from TranslatedTopics where ID=%1").arg(firstTopic));
        q.Open();
        RVDocument doc;
        RVStream::LoadRVF(UnCompressStream(q.Fields(0).AsBytes()), doc);
        EXPECT_TRUE(doc.GetPlainText().contains(QStringLiteral("Seite aus XML")));
    }
    const QString trData = f.Settings.CurrentTrProjectDataPath;
    // The temporary folder must be gone, and ../x.xml must not have been written to its parent,
    // which is the data path itself.
    EXPECT_FALSE(QFileInfo::exists(IncludeTrailingSlash(trData) + QStringLiteral("QV Temp Import")));
    EXPECT_FALSE(QFileInfo::exists(IncludeTrailingSlash(trData) + QStringLiteral("x.xml")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Refused zip member outside the import folder: ../x.xml")));
    EXPECT_TRUE(previewed.contains(QStringLiteral("IMPORTING TRANSLATION. Project=[") + project + QStringLiteral("] Language=[German]")));
    EXPECT_TRUE(previewed.contains(QStringLiteral("Successfully Imported - ") + QFileInfo(File("IDS_CONTENTS")).fileName()));
    // The refused member also appears as a failed file in the log that the user sees, although the
    // import as a whole ends with mrOk.
    EXPECT_TRUE(previewed.contains(QStringLiteral("This file failed to import -../x.xml")));
    EXPECT_EQ(f.pcMain->currentWidget(), f.tsTranslations);
    // The current topic has to match the tree's first node. That need not be firstTopic, which was
    // chosen by the lowest ID.
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, Rec(f.vtTrT, f.vtTrT->GetFirst())->TableID);
    // The backup of the language's own database came first.
    const QStringList backups = QDir(IncludeTrailingSlash(trData) + QStringLiteral("Backups")).entryList(QDir::Files)
                                    .filter(QStringLiteral("Backup of [German] "));
    EXPECT_EQ(backups.size(), 1);

    // The log as LibreOffice reads it.
    const QString rtf = IncludeTrailingSlash(trData) + QStringLiteral("Reports/XML Import Log.rtf");
    ASSERT_TRUE(QFileInfo::exists(rtf));
    // An independent reader converts the RTF, so this checks the file on disk and not only the
    // document given to the preview hook. If soffice is missing or fails, no text file appears and
    // the assertion on opening it ends the test.
    QProcess lo;
    lo.start(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                                         QStringLiteral("--outdir"), Dir(), rtf});
    lo.waitForFinished(120000);
    QFile txt(Dir() + QStringLiteral("/XML Import Log.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(txt.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("IMPORTING TRANSLATION. Project=[") + project + QStringLiteral("] Language=[German]")));
    EXPECT_TRUE(text.contains(QStringLiteral("Successfully Imported - ")));
}

// Four attempts must be refused, and the translation database must be the same before and after
// them. Each scope builds a new dialog, so no choice carries over from one to the next.
TEST_F(TrXmlSet, AFolderWithoutTheGeneralSettingsFileAndADamagedZipChangeNothing)
{
    TfrmMain &f = Open();
    WriteSet();
    // The other files stay in place, so only the missing general settings can be the reason for
    // the refusal.
    QFile::remove(File("IDS_PROJECT_SETTINGS"));
    // The dump is the whole database as SQL text, so a change in any table shows in the comparison
    // at the end.
    const QString before = Sqlite(trFile, QStringLiteral(".dump"));
    {
        std::unique_ptr<QDialog> holder;
        TfrmTrImport *d = Dialog(holder, f);
        d->xbxXML->setChecked(true);
        d->fldXmlFolder->setText(folder);
        d->xbxBackup->setChecked(false);
        answers.ExpectBox(QStringLiteral("The Import file was not found. ") + QDir::toNativeSeparators(File("IDS_PROJECT_SETTINGS")), IDOK,
                          QStringLiteral("Warning"));
        d->btnOKClick();
        EXPECT_NE(d->result(), mrOk);
    }
    {
        std::unique_ptr<QDialog> holder;
        TfrmTrImport *d = Dialog(holder, f);
        d->xbxXML->setChecked(true);
        d->fldXmlFolder->setText(folder + QStringLiteral("/none"));
        d->xbxBackup->setChecked(false);
        answers.ExpectBox(QStringLiteral("This folder does not exist. Please select the folder where the XML files are located."), IDOK);
        d->btnOKClick();
    }
    {
        std::unique_ptr<QDialog> holder;
        TfrmTrImport *d = Dialog(holder, f);
        d->xbxQVVD->setChecked(true);
        // One dialog takes both attempts here: after the empty file name has been refused it must
        // still be usable for the damaged archive.
        d->fldXmlZipFile->clear();
        d->xbxBackup->setChecked(false);
        answers.ExpectBox(QStringLiteral("Please select the zip file name your Translator has sent you"), IDOK);
        d->btnOKClick();
        d->fldXmlZipFile->setText(Dir() + QStringLiteral("/damaged.zip"));
        QFile z(Dir() + QStringLiteral("/damaged.zip"));
        z.open(QIODevice::WriteOnly);
        // PK 3 4 is the signature that opens a zip member, but no directory follows, so the file
        // starts like a zip and fails when it is read. The space after \x04 ends the escape; a "c"
        // directly after it would be read as another hex digit.
        z.write("PK\x03\x04 cut short");
        // Closing writes the buffered bytes out before the dialog opens the file by its name.
        z.close();
        answers.ExpectBox(QStringLiteral("The Import Failed with an unexpected problem"), IDOK);
        d->btnOKClick();
        EXPECT_NE(d->result(), mrOk);
    }
    EXPECT_EQ(Sqlite(trFile, QStringLiteral(".dump")), before);
}

TEST_F(TrXmlSet, TheContentsMenuCommandImportsOneFile)
{
    TfrmMain &f = Open();
    WriteSet();
    // This entry, kept under the project with the language in its key, gives the folder in which
    // the file dialog opens. The handler below checks that.
    WriteIniString(f.Settings.IniFile, f.fldProject, QStringLiteral("German ImportTranslationFromXML"), folder);
    // The handler stands in for the user: it picks the file, and the value it returns becomes the
    // dialog's answer. The cast holds only because the expected dialog is a QFileDialog.
    answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [&](QDialog &dlg) {
        auto &fd = static_cast<QFileDialog &>(dlg);
        EXPECT_EQ(QDir(fd.directory()).absolutePath(), QDir(folder).absolutePath());
        fd.selectFile(File("IDS_CONTENTS"));
        return int(mrOk);
    });
    answers.ExpectBox(QStringLiteral("Your XML file has been successfully imported."), IDOK);
    f.mnuTrImportFromXMLClick();
    EXPECT_EQ(Value(QStringLiteral("select TranslatedTitle from TranslatedTopics where ID=%1").arg(firstTopic)), QStringLiteral("Neu %1").arg(firstTopic));

    // Another project's file.
    WriteTrEntriesXml(folder + QStringLiteral("/other.xml"), QStringLiteral("Other"), QStringLiteral("German"), QStringLiteral("contentsentry"), {});
    answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [&](QDialog &dlg) {
        static_cast<QFileDialog &>(dlg).selectFile(folder + QStringLiteral("/other.xml"));
        return int(mrOk);
    });
    // The file has the right language and element name and no entries at all, so it is the project
    // name Other that must cause the refusal.
    answers.ExpectBox(QStringLiteral("it does not belong to this Project or Translation Language"), IDOK);
    f.mnuTrImportFromXMLClick();
}

// A contents file that a translator's XML tool parsed and saved again (Python's ElementTree:
// the declaration in single quotes, no byte-order mark, the entries as they were) is still
// one of ours and its titles arrive as the tool wrote them, its escapes read as XML reads them.
TEST_F(TrXmlSet, AContentsFileSavedAgainByAnXmlToolIsImported)
{
    TfrmMain &f = Open();
    WriteSet();
    QProcess py;
    // The script writes over the file it has read, so the import finds the tool's version under
    // the exporter's name. The doubled backslash leaves the escape for Python to decode, which
    // turns it into é.
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, xml.etree.ElementTree as ET\nt = ET.parse(sys.argv[1])\n"
                             "for e in t.iter('contentsentry'): e.text = 'Werkzeug <' + e.get('id') + '> & \\u00e9'\n"
                             "t.write(sys.argv[1], encoding='UTF-8', xml_declaration=True)\n"),
              File("IDS_CONTENTS")});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QFile written(File("IDS_CONTENTS"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray saved = written.readAll();
    // Makes sure that the file really has the tool's form. The declaration at the very first byte
    // also proves that there is no byte-order mark.
    ASSERT_TRUE(saved.startsWith("<?xml version='1.0' encoding='UTF-8'?>"));
    ASSERT_TRUE(saved.contains("&lt;") && saved.contains("&amp;")) << "the tool escapes the markup characters";
    written.close();

    answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [&](QDialog &dlg) {
        static_cast<QFileDialog &>(dlg).selectFile(File("IDS_CONTENTS"));
        return int(mrOk);
    });
    answers.ExpectBox(QStringLiteral("Your XML file has been successfully imported."), IDOK);
    f.mnuTrImportFromXMLClick();
    // The title must hold the plain characters again and not the entities asserted above, so for
    // topic 12 the number stands between real angle brackets.
    EXPECT_EQ(Value(QStringLiteral("select TranslatedTitle from TranslatedTopics where ID=%1").arg(firstTopic)),
              QStringLiteral("Werkzeug <%1> & \u00e9").arg(firstTopic));
}

// The handlers answer mrCancel, so the test covers the opening of the dialogs and what they hold
// by then.
TEST_F(TrXmlSet, TheWindowsCommandsOpenTheirDialogsWithTheLanguageLoaded)
{
    TfrmMain &f = Open();
    // This local list hides the fixture's string of the same name. The handler fills it while the
    // dialog exists, and it is checked after the click.
    QStringList revisions;
    answers.ExpectDialog(QStringLiteral("TfrmTrToCustomer"), [&](QDialog &d) {
        revisions = d.property("fldRevision").toStringList();
        EXPECT_EQ(d.findChild<QComboBox *>(QStringLiteral("fldRevision"))->currentText(), QStringLiteral("All"));
        return int(mrCancel);
    });
    f.btnTrToCustomerClick();
    EXPECT_TRUE(revisions.contains(QStringLiteral("1.0")));
    EXPECT_FALSE(revisions.contains(QStringLiteral("All")));
    answers.ExpectDialog(QStringLiteral("TfrmTrImport"), [&](QDialog &d) {
        EXPECT_NE(qobject_cast<TfrmTrImport *>(&d), nullptr);
        return int(mrCancel);
    });
    // Triggering the action instead of calling the click method also covers the connection between
    // the menu and the command.
    f.Action(QStringLiteral("mnuTrImport"))->trigger();
    // Without a language Send Translation to Customer still opens its dialog (it asks for no
    // language of its own); the import does nothing.
    f.fldTrLanguage = QString();
    answers.ExpectDialog(QStringLiteral("TfrmTrToCustomer"), [&](QDialog &) { return int(mrCancel); });
    f.btnTrToCustomerClick();
    // No answer is queued for this call, because no dialog may come up.
    f.mnuTrImportClick();
}

TEST_F(TrXmlSet, TheIndexAndStringsPagesImportTheirFiles)
{
    TfrmMain &f = Open();
    TfrmMainTrIndex &index = *f.frmMainTrIndex;
    ASSERT_NE(index.vtTrI->GetFirst(), nullptr);
    PVirtualNode second = index.vtTrI->GetNext(index.vtTrI->GetFirst());
    ASSERT_NE(second, nullptr);
    // The second key is made current and not the first, so an import that reloads the list and
    // jumps back to its start would show the wrong text below.
    index.vtTrI->MakeCurrent(second);
    const int focused = index.L.FocusedRecord()->TableID;
    std::vector<TTrXmlEntry> keys;
    DataSet q(&dm->dbTr);
    q.SetCommandText(QStringLiteral("select ID from TranslatedKeys where TrLanguage='German'"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        keys.push_back({q.Fields(0).AsString(), QStringLiteral("Schlüssel ") + q.Fields(0).AsString(), {}});
    WriteTrEntriesXml(File("IDS_INDEX"), project, QStringLiteral("German"), QStringLiteral("indexentry"), keys);
    answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [&](QDialog &dlg) {
        static_cast<QFileDialog &>(dlg).selectFile(File("IDS_INDEX"));
        return int(mrOk);
    });
    answers.ExpectBox(QStringLiteral("Your XML file has been successfully imported."), IDOK);
    ASSERT_TRUE(index.mnuTrIImportFromXML->isEnabled());
    index.mnuTrIImportFromXML->trigger();
    EXPECT_EQ(Value(QStringLiteral("select KeywordTranslated from TranslatedKeys where ID=%1").arg(focused)),
              QStringLiteral("Schlüssel %1").arg(focused));
    // The edit field has to show the new text at once, without the user leaving the record and
    // coming back.
    EXPECT_EQ(index.fldTrIndexTranslated->text(), QStringLiteral("Schlüssel %1").arg(focused));

    TfrmMainTrStrings &strings = *f.frmMainTrStrings;
    // Guarantees at least one string to import. It starts without a translation and with status 0,
    // so the values found at the end can only come from the import.
    Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedStrings (TrLanguage, ID, StringID, OriginalString, TranslatedString, StatusIndex) "
                                     "VALUES ('German', 9001, 'IDS_XML_TEST', 'Text', '', 0)"), {});
    // The row was inserted by SQL behind the page's back, so the language is loaded again to bring
    // it in.
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    std::vector<TTrXmlEntry> texts;
    DataSet s(&dm->dbTr);
    s.SetCommandText(QStringLiteral("select StringID from TranslatedStrings where TrLanguage='German'"));
    s.Open();
    // All strings get the same text, so the number of rows that hold it must equal the number of
    // entries written. The ampersand makes the text pass through XML escaping.
    for (s.First(); !s.Eof(); s.Next())
        texts.push_back({s.Fields(0).AsString(), QStringLiteral("Text & mehr"), {}});
    WriteTrEntriesXml(File("IDS_STRINGS"), project, QStringLiteral("German"), QStringLiteral("string"), texts);
    answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [&](QDialog &dlg) {
        static_cast<QFileDialog &>(dlg).selectFile(File("IDS_STRINGS"));
        return int(mrOk);
    });
    answers.ExpectBox(QStringLiteral("Your XML file has been successfully imported."), IDOK);
    strings.mnuTrImportFromXML->trigger();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TranslatedStrings where TranslatedString='Text & mehr'")), QString::number(texts.size()));
    EXPECT_TRUE(strings.T.Ready());
    // An imported string ends with status 2, unlike the topics of the whole set, which end with 1.
    EXPECT_EQ(Value(QStringLiteral("select StatusIndex from TranslatedStrings where ID=9001")), QStringLiteral("2"));
}

} // namespace
