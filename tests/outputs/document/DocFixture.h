/*
 * Builds a help project in a scratch database, compiles it to PDF or RTF through the registered
 * generators, and keeps the assembled document for a test to examine. A test opens the project
 * with its pages, may then change rows or dialog controls, and runs a compile. A callback on the
 * dialog's document state copies the assembled text into a member during that compile, and the
 * search helpers read this copy afterwards. Page rows are written by direct SQL, while changes to
 * the Documentation row must also be passed on to the open dialog.
 */
#pragma once
// A project with pages, a compile dialog on it with the real generators, and the printed
// document's body caught when the page loop has assembled it.

#include "CompileFixture.h"
#include "compiler/qv_HtmlHelpLists.h"
#include "editor/qv_EditorSwitches.h"
#include "outputs/qv_DocStages.h"
#include "outputs/qv_OutputGenerators.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Process.h"

#include <QDir>
#include <QGroupBox>
#include <QRadioButton>
#include <sqlite3.h>

namespace qv::test {

// OpenDocProject has to run before the other helpers, since it opens the database and makes the
// dialog they use. The page size and orientation are globals that outlive a test, so they are
// saved and put back around each one.
class DocTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        RegisterOutputGenerators();
        savedSize = PDF_PAGE_SIZE;
        savedOrientation = PDF_PAGE_ORIENTATION;
        // No viewer is started by a test; the files given to it are kept.
        SetShellOpenHook([this](const QString &file) {
            // Returning true reports the file as opened, so the compile carries on as if a viewer
            // had started.
            shown << file;
            return true;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the fixture goes away.
        SetShellOpenHook({});
        PDF_PAGE_SIZE = savedSize;
        PDF_PAGE_ORIENTATION = savedOrientation;
        CompileTest::TearDown();
    }
    // Pages: id, parent (0 top), type, title, page text.
    struct Page {
        int id;
        int parent;
        const char *type;
        QString title;
        QString text;
    };
    // The files the compiles gave to the desktop's viewer.
    QStringList shown;
    void OpenDocProject(const std::vector<Page> &pages)
    {
        OpenProject();
        // With these parts off, the body holds no front page, contents or index unless a test
        // turns them on, for example with SetDoc.
        dmod->db.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = 0, IncludeTOC = 0, IncludeIndex = 0"));
        int seq = 0;
        // The sequence runs from 1 through the whole list, whatever the parent, so pages keep the
        // order in which the test lists them.
        for (const Page &p : pages)
            AddPage(p, ++seq);
        dmod->dsDoc.Requery();
        host.ini.DirPDF = host.ini.CurrentProjectDataPath + QStringLiteral("PDF");
        host.ini.DirDoc = host.ini.CurrentProjectDataPath + QStringLiteral("Documents");
        host.ini.DirTemplates = host.ini.CurrentProjectDataPath + QStringLiteral("Templates");
        QDir().mkpath(host.ini.DirPDF);
        QDir().mkpath(host.ini.DirDoc);
        // The RTF output's page-number notice was answered "don't show again".
        WriteIniBool(host.ini.IniFile, QStringLiteral("CheckBoxQuestions"), QStringLiteral("RtfUpdatePageNumbers"), true);
        for (DataSet *d : {&dmod->dsPre, &dmod->dsConditions, &dmod->dsLinks, &dmod->dsV, &dmod->dsRegister})
            if (!d->Active())
                d->Open();
        // Made last, because the dialog reads the Documentation row and the settings when it is
        // created.
        MakeDocDialog();
    }
    void MakeDocDialog()
    {
        MakeDialog();
        dialog->Generators = CompileGenerators();
        dialog->fldPDFFilename->setText(QStringLiteral("Manual"));
        dialog->fldDocFileName->setText(QStringLiteral("Manual"));
        // Every page built afresh unless a test asks for the cache.
        dialog->xbxPDFOptimize->setChecked(false);
        dialog->xbxDocOptimize->setChecked(false);
        DocumentsOf(*dialog).OnAssembled = [this](DocCompileState &st) {
            // The tests read the body after the compile has returned, so this is a copy with its
            // style detached, not a reference into the compile's state.
            body = st.rvAll;
            body.DetachStyle();
        };
    }
    static QByteArray PageBlob(const RVDocument &doc)
    {
        QByteArray z;
        CompressStreamVar(RVStream::SaveRVF(doc), z);
        return z;
    }
    // Empty text still gives a compressed document, one with no items, and not an empty blob.
    static QByteArray TextBlob(const QString &text)
    {
        RVDocument doc;
        if (!text.isEmpty())
            doc.AddNL(text, 0, 0);
        return PageBlob(doc);
    }
    // A top page is stored as its own parent: id 3 with parent 0 gets ParentID 3, context string
    // cs3 and help ID 1003. Every page starts with the same modified date, which Touch later moves
    // forward.
    void AddPage(const Page &p, int seq, const QString &properties = QString())
    {
        dmod->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex, "
                                        "ModifiedDateTime, RV, RVNonscroll) VALUES (:I, :P, :S, :T, :C, :H, :Y, 0, :M, :R, :N)"),
                         {{QStringLiteral("I"), p.id},
                          {QStringLiteral("P"), p.parent == 0 ? p.id : p.parent},
                          {QStringLiteral("S"), seq},
                          {QStringLiteral("T"), p.title},
                          {QStringLiteral("C"), QStringLiteral("cs%1").arg(p.id)},
                          {QStringLiteral("H"), 1000 + p.id},
                          {QStringLiteral("Y"), QLatin1String(p.type)},
                          {QStringLiteral("M"), QDateTime(QDate(2024, 1, 1), QTime(10, 0))},
                          {QStringLiteral("R"), TextBlob(p.text)},
                          {QStringLiteral("N"), TextBlob(QStringLiteral("Nonscroll ") + p.title)}});
        (void)properties;
    }
    // A column name can't be bound as a parameter, so it is put into the SQL text; the blob and
    // the ID are bound.
    void SetPageBlob(int id, const QByteArray &blob, const char *field = "RV")
    {
        dmod->db.Execute(QStringLiteral("UPDATE Topics SET %1 = :B WHERE ID = :I").arg(QLatin1String(field)),
                         {{QStringLiteral("B"), blob}, {QStringLiteral("I"), id}});
    }
    void SetPageProperties(int id, const QStringList &items)
    {
        TPropertyStore store;
        store.SetItems(items);
        dmod->db.Execute(QStringLiteral("UPDATE Topics SET Properties = :B WHERE ID = :I"),
                         {{QStringLiteral("B"), store.ToUtf16(true)}, {QStringLiteral("I"), id}});
    }
    // Takes the SET list as SQL, such as "IncludeTOC = 1". There is no WHERE, so it applies to
    // every row of the table.
    void SetDoc(const QString &assignments)
    {
        dmod->db.Execute(QStringLiteral("UPDATE Documentation SET ") + assignments);
        DocumentationRowChanged();
    }
    // The dialog shows the Documentation row's page numbers, PDF title and compression as it
    // read them when it was made: a row changed since is shown as a dialog made now would.
    void DocumentationRowChanged()
    {
        dmod->dsDoc.Requery();
        // Starts from what the dialog shows now and replaces only the Row part, so other options a
        // test has set on the dialog are kept.
        TDocumentOptions shown = dialog->DocumentOptions();
        shown.Row = TDocumentOptions::Read(dialog->OptionSources()).Row;
        dialog->ShowDocumentOptions(shown);
    }
    // The new date is later than the one AddPage stores, so the page counts as modified since.
    void Touch(int id)
    {
        dmod->db.Execute(QStringLiteral("UPDATE Topics SET ModifiedDateTime = :M WHERE ID = :I"),
                         {{QStringLiteral("M"), QDateTime(QDate(2024, 2, 2), QTime(11, 0))}, {QStringLiteral("I"), id}});
    }
    bool CompilePdf()
    {
        // Cleared first, so a compile that stops before assembly leaves an empty body and not the
        // one from an earlier run.
        body = RVDocument();
        return CompileGenerators()->CompilePDFMay2005(*dialog);
    }
    bool CompileRtf(bool printable = false)
    {
        body = RVDocument();
        (printable ? dialog->cbxDocPrintable : dialog->cbxDocRtf)->setChecked(true);
        return CompileGenerators()->CompileRtfJuly005(*dialog);
    }
    // The body's text items, in order.
    QStringList Texts() const
    {
        QStringList out;
        for (int i = 0; i < body.ItemCount(); ++i)
            if (body.GetItem(i).IsText() && !body.GetItemText(i).isEmpty())
                out << body.GetItemText(i);
        return out;
    }
    int ItemWithTag(const QString &tag) const
    {
        for (int i = 0; i < body.ItemCount(); ++i)
            if (body.GetItemTag(i) == tag)
                return i;
        return -1;
    }
    // Gives the first item containing the text, as an index into all body items and not into the
    // list from Texts, or -1 if there is none.
    int ItemWithText(const QString &text) const
    {
        for (int i = 0; i < body.ItemCount(); ++i)
            if (body.GetItem(i).IsText() && body.GetItemText(i).contains(text))
                return i;
        return -1;
    }
    // Page breaks before each text (by the item that starts the text).
    int BreaksBefore(int item) const
    {
        int n = 0;
        // The item itself is not counted. With text, break, text, break, text, item 4 gives 2; an
        // index of -1 from a failed search gives 0.
        for (int i = 0; i < item; ++i)
            if (body.GetItem(i).StyleNo == rvsPageBreak)
                ++n;
        return n;
    }
    // PreCompile through sqlite3 itself: the date stored for the page in the field.
    QString StoredDate(int id, const char *field)
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(projectFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *q = nullptr;
        const QByteArray sql = QStringLiteral("SELECT %1 FROM PreCompile WHERE PageID = 'T%2'").arg(QLatin1String(field)).arg(id).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &q, nullptr);
        // This stays the result when the statement can't be prepared as well as when the page has
        // no row; a row holding NULL gives "<null>" instead.
        QString out = QStringLiteral("<no row>");
        if (q && sqlite3_step(q) == SQLITE_ROW)
            out = sqlite3_column_type(q, 0) == SQLITE_NULL ? QStringLiteral("<null>")
                                                           : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        // The column text belongs to the statement, so it has been copied into the QString before
        // this point.
        sqlite3_finalize(q);
        sqlite3_close(db);
        return out;
    }

    RVDocument body;
    int savedSize = 2, savedOrientation = 0;
};

} // namespace qv::test
