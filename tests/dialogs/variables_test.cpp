// The text variables editor against a real project table: adding, the save on a move and
// on OK (only what changed, on the right row), deleting, and a value kept byte for byte.

#include "dialogs/qv_DialogRichText.h"
#include "dialogs/qv_Variables.h"

#include "common/qv_GetResponse.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/FontFamilies.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include "common/qv_UITexts.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

// AUTOINCREMENT keeps the ID of a deleted row from being given to a later one, so an ID held by an
// open dialog can't come to mean another row. NOCASE makes comparison and sorting ignore the case
// of ASCII letters. PlainText starts at 0 when an insert doesn't name it.
const char *kVariablesTable = "CREATE TABLE Variables (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "Variable TEXT(255) COLLATE NOCASE, ReplaceWith BLOB, "
                              "Description TEXT(255) COLLATE NOCASE, Modified DATETIME, PlainText BOOLEAN DEFAULT 0);";

// SetUp resets the count, so a test sees its own beeps and none from an earlier one.
int g_beeps = 0;
void CountBeep() { ++g_beeps; }

// Each test on this fixture gets a new database with an empty Variables table. Rows go in through
// dsV, the same dataset the dialog is built on, while Stored and RowCount look at the table
// through queries of their own. A check therefore sees what was really written, not what the
// dialog or its dataset still holds.
class VariablesTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // UIStrings and EnglishUIStrings are global pointers. They are aimed at lists owned by
        // this fixture, so the old values have to be kept for TearDown.
        savedUi = UIStrings;
        savedEn = EnglishUIStrings;
        UIStrings = &ui;
        EnglishUIStrings = &en;
        ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), ui));
        // The file name holds a space and a non-ASCII letter, so opening the project also
        // exercises such paths.
        db.Open(PathOf(QStringLiteral("Projekt ü.mdb")), OpenMode::Create);
        db.ExecuteScript(QString::fromLatin1(kVariablesTable));
        // Sorting by Variable fixes the row numbers the tests use: with [$A], [$B] and [$C], entry
        // 0 is A and entry 2 is C.
        dsV.SetCommandText(QStringLiteral("select * from Variables  order by Variable"));
        dsV.Open();
        SetDialogBeepHook(&CountBeep);
        g_beeps = 0;
    }
    void TearDown() override
    {
        // The hook and both pointers are put back before the fixture's lists are destroyed;
        // otherwise later tests would read through dangling pointers.
        SetDialogBeepHook(nullptr);
        UIStrings = savedUi;
        EnglishUIStrings = savedEn;
    }

    // The bytes come from an editor's own SaveRVF, so a stored value has the form the dialog's
    // editor can load.
    QByteArray ValueDocument(const QString &text)
    {
        RichViewEdit editor;
        editor.LoadText(text, 0, 0);
        return editor.SaveRVF();
    }
    // Takes the bare name and adds the brackets: "A" is stored as [$A]. Value and modification
    // time stay unset when the caller leaves them out.
    qint64 AddRow(const QString &name, const QString &description, const QByteArray &value = {},
                  const QDateTime &modified = {})
    {
        dsV.Append();
        dsV.FieldByName(u"Variable").SetAsString(QStringLiteral("[$") + name + QLatin1Char(']'));
        dsV.FieldByName(u"Description").SetAsString(description);
        // isNull, not isEmpty, makes the choice: the default argument is skipped, while an empty
        // but non-null array would still be written.
        if (!value.isNull())
            dsV.FieldByName(u"ReplaceWith").SetAsBytes(value);
        if (modified.isValid())
            dsV.FieldByName(u"Modified").SetAsDateTime(modified);
        dsV.Post();
        // The ID is read after Post because the database assigns it when the row is inserted.
        return dsV.FieldByName(u"ID").AsInt64();
    }
    // A fresh read of one row, bypassing the dialog's dataset.
    QVariant Stored(qint64 id, const QString &column)
    {
        DataSet q(&db);
        q.SetCommandText(QStringLiteral("select * from Variables where ID = :I"));
        q.ParamByName(QStringLiteral("I")).SetValue(id);
        q.Open();
        // A missing row and a NULL column both come back as an invalid QVariant. Tests use this to
        // see that a row is gone, by asking for its ID.
        if (q.IsEmpty())
            return {};
        Field &f = q.FieldByName(column);
        if (f.IsNull())
            return {};
        // Blobs are returned as raw bytes, so that values can be compared without any text
        // conversion.
        return f.IsBlob() ? QVariant(f.AsBytes()) : f.Value();
    }
    int RowCount()
    {
        DataSet q(&db);
        q.SetCommandText(QStringLiteral("select * from Variables"));
        q.Open();
        return q.RecordCount();
    }
    // Must be called before the click that opens the prompt, since the answer is given while that
    // click is still running. The answer is captured by value because the lambda outlives this
    // call.
    void ExpectPrompt(const QString &answer)
    {
        ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("qv::TfrmGetResponse"), [answer](QDialog &d) {
            static_cast<TfrmGetResponse &>(d).editText->setText(answer);
            return int(mrOk);
        });
    }

    QStringList ui, en;
    QStringList *savedUi = nullptr, *savedEn = nullptr;
    // The connection is declared ahead of the dataset that points to it. Members are destroyed in
    // reverse order, so dsV goes first.
    Connection db;
    DataSet dsV{&db};
};

// A new variable gets three things from one answer: "COMPANY" becomes the name [$COMPANY], the
// description COMPANY, and an empty value with the plain text flag off.
TEST_F(VariablesTest, AddingStoresThePlaceholderAndRefusesTheSameNameAgain)
{
    TfrmVariables f(dsV);
    f.FormShow();
    EXPECT_EQ(f.vtV->count(), 0);
    EXPECT_TRUE(f.rvV->IsEmptyDocument());

    ExpectPrompt(QStringLiteral("COMPANY"));
    f.btnAddVariableClick();
    ASSERT_EQ(f.vtV->count(), 1);
    EXPECT_EQ(f.vtV->item(0)->text(), QStringLiteral("[$COMPANY]"));
    const qint64 id = f.EntryID(0);
    EXPECT_EQ(f.CurrentID, id);
    EXPECT_EQ(Stored(id, QStringLiteral("Variable")).toString(), QStringLiteral("[$COMPANY]"));
    EXPECT_EQ(Stored(id, QStringLiteral("Description")).toString(), QStringLiteral("COMPANY"));
    EXPECT_TRUE(Stored(id, QStringLiteral("ReplaceWith")).toByteArray().isEmpty());
    EXPECT_EQ(Stored(id, QStringLiteral("PlainText")).toInt(), 0);
    EXPECT_FALSE(f.xbxPlainText->isChecked());

    // Letter case aside, the name is taken.
    for (const QString &again : {QStringLiteral("COMPANY"), QStringLiteral("company")}) {
        ExpectPrompt(again);
        ScriptedAnswerer::Global().ExpectBox(
            QStringLiteral("A Variable with this name already exists. Please type in a unique Variable name. Thank you."),
            IDOK, QStringLiteral("Warning"));
        f.btnAddVariableClick();
    }
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(f.vtV->count(), 1);

    // Cancel or an empty answer adds nothing.
    ExpectPrompt(QString());
    f.btnAddVariableClick();
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("qv::TfrmGetResponse"), [](QDialog &) { return int(mrCancel); });
    f.btnAddVariableClick();
    EXPECT_EQ(RowCount(), 1);
}

// Saving happens at two points, on leaving an entry and on OK. The three dialogs in turn cover an
// unchanged entry, a changed flag, and a changed value followed by Cancel.
TEST_F(VariablesTest, SavesOnlyWhatChangedOnAMoveAndOnOk)
{
    // A fixed time well in the past makes any rewrite of Modified visible, and lets the later
    // comparison use a plain greater-than.
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
    const qint64 a = AddRow(QStringLiteral("A"), QStringLiteral("first"), ValueDocument(QStringLiteral("alpha")), old);
    const qint64 b = AddRow(QStringLiteral("B"), QStringLiteral("second"), ValueDocument(QStringLiteral("beta")), old);
    const QByteArray storedA = Stored(a, QStringLiteral("ReplaceWith")).toByteArray();

    {
        TfrmVariables f(dsV);
        f.FormShow();
        ASSERT_EQ(f.vtV->count(), 2);
        EXPECT_EQ(f.CurrentID, a);
        EXPECT_EQ(f.fldDescription->text(), QStringLiteral("first"));
        EXPECT_EQ(f.rvV->GetPlainText().trimmed(), QStringLiteral("alpha"));

        // A move without changes writes nothing.
        qv::test::LogCapture log;
        f.FocusEntry(1);
        EXPECT_EQ(f.CurrentID, b);
        EXPECT_EQ(Stored(a, QStringLiteral("ReplaceWith")).toByteArray(), storedA);
        EXPECT_EQ(Stored(a, QStringLiteral("Modified")).toDateTime(), old);
        // The log line appears although nothing was written: it marks the attempt to save, so it's
        // no proof of a change.
        EXPECT_TRUE(log.Contains(QStringLiteral("vtVChange: Saving Changes to Variable: [$A]")));

        // Only the flag: saved, Modified stays.
        f.xbxPlainText->setChecked(true);
        f.btnOKClick();
        EXPECT_EQ(f.result(), int(mrOk));
    }
    // The flag is stored for B while its old time stays, so a new Modified isn't tied to every
    // save.
    EXPECT_TRUE(Stored(b, QStringLiteral("PlainText")).toBool());
    EXPECT_EQ(Stored(b, QStringLiteral("Modified")).toDateTime(), old);

    {
        // A value changed and moved away from survives Cancel; Modified is set.
        TfrmVariables f(dsV);
        f.FormShow();
        f.rvV->moveCursor(QTextCursor::End);
        f.rvV->InsertText(QStringLiteral(" changed"));
        // Without this guard, an insertion that failed to mark the editor as modified would show
        // up later as a confusing save failure.
        ASSERT_TRUE(f.rvV->Modified());
        // The move is what saves A. The description typed next belongs to B and is dropped by
        // Cancel, which can't take back A's save.
        f.FocusEntry(1);
        f.fldDescription->setText(QStringLiteral("never saved"));
        f.done(mrCancel);
    }
    EXPECT_NE(Stored(a, QStringLiteral("ReplaceWith")).toByteArray(), storedA);
    EXPECT_GT(Stored(a, QStringLiteral("Modified")).toDateTime(), old);
    EXPECT_EQ(Stored(b, QStringLiteral("Description")).toString(), QStringLiteral("second"));
    // A new dialog reads the value back from the table, so the text is shown to survive saving as
    // well as loading.
    TfrmVariables again(dsV);
    again.FormShow();
    EXPECT_EQ(again.rvV->GetPlainText().trimmed(), QStringLiteral("alpha changed"));
}

// Loading a value and leaving it alone must not rewrite it, not even into an equivalent form. The
// test therefore compares bytes, not the document's content.
TEST_F(VariablesTest, AValueWithATablePictureAndNulBytesComesBackByteForByte)
{
    RichViewEdit editor;
    // The NUL sits in the middle of the text, where code that treats the value as a C string would
    // cut it off.
    editor.LoadText(QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"), 0, 0);
    QImage image(7, 5, QImage::Format_ARGB32);
    // Alpha is 0, so the picture is fully transparent, yet its pixels still carry a colour.
    image.fill(qRgba(10, 20, 30, 0));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    RVPicture picture;
    picture.Data = buffer.data();
    picture.Format = "PNG";
    editor.moveCursor(QTextCursor::End);
    editor.InsertPicture(QStringLiteral("p"), picture);
    auto table = std::make_unique<RVTable>(2, 2, editor.StylePtr());
    table->Cell(0, 0)->Doc.LoadText(QStringLiteral("cell"), 0, 0);
    // The table is moved in, so the editor owns it from here on.
    editor.InsertTable(std::move(table));
    const QByteArray value = editor.SaveRVF();
    // If the saved form held no NUL byte, the comparison at the end would prove less than it
    // claims.
    ASSERT_TRUE(value.contains('\0'));
    const qint64 a = AddRow(QStringLiteral("A"), QStringLiteral("a"), value);
    AddRow(QStringLiteral("B"), QStringLiteral("b"));

    TfrmVariables f(dsV);
    f.FormShow();
    EXPECT_FALSE(f.rvV->IsEmptyDocument());
    // Going away, coming back and pressing OK gives the dialog several chances to save an entry
    // that nobody edited.
    f.FocusEntry(1);
    f.FocusEntry(0);
    f.btnOKClick();
    EXPECT_EQ(Stored(a, QStringLiteral("ReplaceWith")).toByteArray(), value);
}

// A value that fails to load leaves the editor empty. Saving that emptiness would destroy the
// stored bytes, so the value may be written only after the editor itself was changed.
TEST_F(VariablesTest, AnUnreadableValueIsKeptUntilItIsEdited)
{
    // The length is given outright: 15 characters of text and two control bytes make 17.
    const QByteArray garbage("not a document \x01\x02", 17);
    const qint64 a = AddRow(QStringLiteral("A"), QStringLiteral("a"), garbage);
    AddRow(QStringLiteral("B"), QStringLiteral("b"));
    // The capture starts before the dialog opens because the load error is logged during FormShow.
    qv::test::LogCapture log;
    {
        TfrmVariables f(dsV);
        f.FormShow();
        EXPECT_TRUE(log.Contains(QStringLiteral("LoadRVFFromStream ABC56 exception: ")));
        EXPECT_TRUE(f.rvV->IsEmptyDocument());
        // The changed description forces a save of this row, which is the case where the unread
        // value could be overwritten by mistake.
        f.fldDescription->setText(QStringLiteral("described"));
        f.FocusEntry(1);
    }
    EXPECT_EQ(Stored(a, QStringLiteral("Description")).toString(), QStringLiteral("described"));
    EXPECT_EQ(Stored(a, QStringLiteral("ReplaceWith")).toByteArray(), garbage);
    {
        TfrmVariables f(dsV);
        f.FormShow();
        // Here the editor does hold something new, so the old bytes are replaced on OK.
        f.rvV->InsertText(QStringLiteral("new value"));
        f.btnOKClick();
    }
    EXPECT_NE(Stored(a, QStringLiteral("ReplaceWith")).toByteArray(), garbage);
}

// Works down from three rows to none, so the focus rule is checked at the end, at the start and on
// the last remaining entry.
TEST_F(VariablesTest, DeletingAsksAndFocusesANeighbour)
{
    AddRow(QStringLiteral("A"), QStringLiteral("a"));
    AddRow(QStringLiteral("B"), QStringLiteral("b"));
    const qint64 c = AddRow(QStringLiteral("C"), QStringLiteral("c"));
    TfrmVariables f(dsV);
    f.FormShow();

    const QString question = QStringLiteral("Are you sure you want to permanently delete this Variable?");
    // Answering No must leave the table alone; the later deletions answer Yes to the same
    // question.
    ScriptedAnswerer::Global().ExpectBox(question, IDNO, QStringLiteral("Please Confirm"));
    f.btnDeleteVariableClick();
    EXPECT_EQ(RowCount(), 3);

    // The last entry: the one before it takes the focus.
    f.FocusEntry(2);
    ASSERT_EQ(f.CurrentID, c);
    ScriptedAnswerer::Global().ExpectBox(question, IDYES);
    f.btnDeleteVariableClick();
    EXPECT_TRUE(Stored(c, QStringLiteral("ID")).isNull());
    ASSERT_EQ(f.vtV->count(), 2);
    // C was entry 2; with it gone, B at entry 1 is the last one and its description is loaded.
    EXPECT_EQ(f.vtV->currentRow(), 1);
    EXPECT_EQ(f.fldDescription->text(), QStringLiteral("b"));

    // The first: the next one.
    f.FocusEntry(0);
    ScriptedAnswerer::Global().ExpectBox(question, IDYES);
    f.btnDeleteVariableClick();
    ASSERT_EQ(f.vtV->count(), 1);
    // Removing A at entry 0 moves B up into its place, so the focused neighbour has a new row
    // number.
    EXPECT_EQ(f.vtV->item(0)->text(), QStringLiteral("[$B]"));
    EXPECT_EQ(f.fldDescription->text(), QStringLiteral("b"));

    // The only one: editor and description empty.
    ScriptedAnswerer::Global().ExpectBox(question, IDYES);
    f.btnDeleteVariableClick();
    EXPECT_EQ(f.vtV->count(), 0);
    EXPECT_TRUE(f.fldDescription->text().isEmpty());
    EXPECT_TRUE(f.rvV->IsEmptyDocument());
    EXPECT_EQ(RowCount(), 0);
    // With no entry left there's nothing to save, and OK must still close the dialog with mrOk.
    f.btnOKClick();
    EXPECT_EQ(f.result(), int(mrOk));
}

// Saving has to find its row by identity. If it went by position, the text typed for A could land
// on B, which takes A's place once A is deleted.
TEST_F(VariablesTest, ARowDeletedByAnotherAuthorIsNeverReplacedByAnother)
{
    const qint64 a = AddRow(QStringLiteral("A"), QStringLiteral("a"));
    const qint64 b = AddRow(QStringLiteral("B"), QStringLiteral("b"));
    TfrmVariables f(dsV);
    f.FormShow();
    // The edit gives OK something to save for A; an unchanged entry would not reach the missing
    // row.
    f.fldDescription->setText(QStringLiteral("edited"));

    // Another author's connection deletes A meanwhile.
    Connection other;
    // A second connection to the same file makes the deletion happen behind the back of dsV, which
    // still has A in its rows.
    other.Open(PathOf(QStringLiteral("Projekt ü.mdb")));
    other.Execute(QStringLiteral("delete from Variables where ID = :I"), {{QStringLiteral("I"), a}});

    qv::test::LogCapture log;
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("deleted by another author"), IDOK);
    f.btnOKClick();
    EXPECT_TRUE(log.Contains(QStringLiteral("no longer exists")));
    // B keeps its own description, and the count of one shows that A wasn't inserted again either.
    EXPECT_EQ(Stored(b, QStringLiteral("Description")).toString(), QStringLiteral("b"));
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(VariablesTest, FontAndSizeBoxesApplyOnlyWhatTheyCan)
{
    TfrmVariables f(dsV);
    f.FormShow();
    f.rvV->LoadText(QStringLiteral("word"), 0, 0);
    f.rvV->selectAll();
    // The number of text styles serves as the measure: an entry that was applied in part would add
    // a style.
    const int stylesBefore = f.rvV->Style().TextStyles.Count();

    f.cmbFont->setEditText(QStringLiteral("No Such Font 123"));
    f.cmbFontSelect();
    f.cmbSizes->setEditText(QStringLiteral("11.5"));
    f.cmbSizesSelect();
    // Two entries are refused, an unknown font and a size with a fraction, but just one beep is
    // expected for the pair.
    EXPECT_EQ(g_beeps, 1);
    EXPECT_EQ(f.rvV->Style().TextStyles.Count(), stylesBefore);

    f.cmbSizes->setEditText(QStringLiteral("14"));
    f.cmbSizesSelect();
    f.rvV->moveCursor(QTextCursor::Start);
    // One step to the right puts the caret behind the first letter, so the current style is that
    // of the changed word.
    f.rvV->moveCursor(QTextCursor::Right);
    const RVTextStyle &ts = f.rvV->Style().TextStyles[f.rvV->CurTextStyleNo()];
    EXPECT_EQ(ts.Size, 14);
    // Changing the size must carry the font name over; the refused name has left no trace.
    EXPECT_EQ(ts.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(f.cmbSizes->currentText(), QStringLiteral("14"));
}

// A copy of DejaVu Sans under another maker's vendor tag: Qt then lists the family twice,
// as "DejaVu Sans [PfEd]" and "DejaVu Sans [QVTS]", as it does with the URW fonts that
// several foundries ship.
bool AddSecondFoundryOfDejaVuSans(const QString &folder)
{
    // The font is looked for at a fixed path. Where it isn't installed the function returns false,
    // and the calling test fails at its assertion.
    QFile in(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray font = in.readAll();
    // Numbers in a TrueType file are big-endian. The casts to uchar are needed because a plain
    // char may be negative and would spoil the upper bits.
    const int tables = (uchar(font[4]) << 8) | uchar(font[5]);
    for (int i = 0; i < tables; ++i) {
        // The table records follow a 12-byte header and take 16 bytes each, so record 2 starts at
        // 12 + 32 = 44.
        const int record = 12 + 16 * i;
        if (font.mid(record, 4) != "OS/2")
            continue;
        // Bytes 8 to 11 of a record hold the table's offset from the start of the file.
        const int at = (uchar(font[record + 8]) << 24) | (uchar(font[record + 9]) << 16) |
                       (uchar(font[record + 10]) << 8) | uchar(font[record + 11]);
        // The vendor tag is at byte 58 of the OS/2 table. The new tag has four characters like the
        // old one, so no other table moves.
        font.replace(at + 58, 4, "QVTS");
        QFile out(folder + QStringLiteral("/second-foundry.ttf"));
        // The comma expression closes the file inside the chain, after the size check and before
        // Qt reads the file by name. Otherwise buffered bytes might not be on disk yet.
        return out.open(QIODevice::WriteOnly) && out.write(font) == font.size() && (out.close(), true) &&
               QFontDatabase::addApplicationFont(out.fileName()) >= 0;
    }
    return false;
}

// A tag counts as such when it stands in brackets behind a name; [bracketed] has nothing in front
// and stays whole. Outer spaces are trimmed, and a tag padded with a space, as in [URW ], is
// removed too.
TEST(FontFamilyNames, TagsOfFoundriesAreNoPartOfAName)
{
    const struct {
        const char *given, *plain;
    } cases[] = {
        {"Nimbus Sans [urw]", "Nimbus Sans"}, {"D050000L [URW ]", "D050000L"}, {"C059 [UKWN]", "C059"},
        {" Arial ", "Arial"}, {"[bracketed]", "[bracketed]"}, {"Arial", "Arial"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlainFontFamily(QLatin1String(c.given)), QLatin1String(c.plain)) << c.given;
    // Five names shrink to three: both Nimbus Sans entries become one, and arial joins Arial
    // because case is ignored. The result is sorted, not in the order given.
    EXPECT_EQ(PlainFontFamilies({QStringLiteral("Nimbus Sans [urw]"), QStringLiteral("Arial"),
                                 QStringLiteral("Nimbus Sans [UKWN]"), QStringLiteral("arial"), QStringLiteral("C059 [urw]")}),
              QStringList({QStringLiteral("Arial"), QStringLiteral("C059"), QStringLiteral("Nimbus Sans")}));
}

TEST_F(VariablesTest, TheFontBoxNamesEachFamilyOnceAndStoresNoFoundryTag)
{
    ASSERT_TRUE(AddSecondFoundryOfDejaVuSans(Dir()));
    // This checks the premise: if Qt didn't list the copy under its own tag, the font box would
    // have no duplicate to merge.
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans [QVTS]")));
    TfrmVariables f(dsV);
    f.FormShow();
    QStringList shown;
    for (int i = 0; i < f.cmbFont->count(); ++i)
        shown << f.cmbFont->itemText(i);
    EXPECT_EQ(shown.count(QStringLiteral("DejaVu Sans")), 1);
    // No bracket may appear in any entry, which also covers tagged fonts that happen to be
    // installed on the machine.
    EXPECT_TRUE(shown.filter(QStringLiteral("[")).isEmpty()) << shown.filter(QStringLiteral("[")).join(u',').toStdString();

    f.rvV->LoadText(QStringLiteral("word"), 0, 0);
    f.rvV->selectAll();
    f.cmbFont->setEditText(QStringLiteral("DejaVu Sans"));
    f.cmbFontSelect();
    f.rvV->moveCursor(QTextCursor::Start);
    f.rvV->moveCursor(QTextCursor::Right);
    // The style must hold the plain name even though Qt knows the family under two tagged ones.
    EXPECT_EQ(f.rvV->Style().TextStyles[f.rvV->CurTextStyleNo()].FontName, QStringLiteral("DejaVu Sans"));
}

} // namespace
