// The per-page frame of the global changes on the Welcome project: the "Delete" operation of
// the header region, a plain header read and written back zipped, popups that only get their
// restore points, and a page whose region cannot be read left whole as stored.

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_RestorePoints.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Paths.h"
#include "platform/richtext/RichViewEdit.h"
#include "tools/qv_GlobalChanges.h"

#include <QDir>

namespace qv::test {
namespace {

// Tests bulk changes to pages at two levels. The fixture's test runs the delete operation through
// the main form's LoadTopicHidden on a project database, with snapshots of the rows before and
// after compared by ID. The second test calls AddDocument directly on documents in memory and
// needs neither form nor database. In the first, the rows are altered before the starting snapshot
// is taken, so the comparison is against what the operation really met.
class GlobalChangesFrame : public TranslationTest {
protected:
    static QByteArray Rvf(const QString &text)
    {
        RichViewEdit ed;
        ed.LoadText(text, 0, 0);
        return ed.SaveRVF();
    }
    // Requeries first, so the map shows what the database holds now and not rows read earlier.
    // Popups get an empty second value, since their header field is not read.
    QMap<int, QPair<QByteArray, QByteArray>> Stored(DataSet &ds, bool topics)
    {
        QMap<int, QPair<QByteArray, QByteArray>> out;
        ds.Requery();
        for (ds.First(); !ds.Eof(); ds.Next())
            out.insert(ds.FieldByName(u"ID").AsInteger(),
                       {ds.FieldByName(u"RV").AsBytes(), topics ? ds.FieldByName(u"RVNonscroll").AsBytes() : QByteArray()});
        return out;
    }
};

TEST_F(GlobalChangesFrame, DeletingTheHeaderEmptiesEveryTopicsHeaderAndKeepsTheMainTexts)
{
    TfrmMain &f = Create();
    f.show();
    ASSERT_TRUE(dm && dm->db.Connected());
    const auto topicsBefore = Stored(dm->dsT, true);
    const auto popupsBefore = Stored(dm->dsP, false);
    // The two lowest IDs are altered below, so at least three topics are needed to leave one in
    // its original form.
    ASSERT_GE(topicsBefore.size(), 3);
    ASSERT_FALSE(popupsBefore.isEmpty());
    // One header stored as plain RVF, one page whose main text cannot be read.
    const int plainID = topicsBefore.firstKey();
    const int damagedID = (++topicsBefore.begin()).key();
    Execute(dm->db, QStringLiteral("UPDATE Topics SET RVNonscroll = :N WHERE ID = :I"),
            {{"N", Rvf(QStringLiteral("Plain header"))}, {"I", plainID}});
    Execute(dm->db, QStringLiteral("UPDATE Topics SET RVNonscroll = :N, RV = :R WHERE ID = :I"),
            {{"N", CompressStream(Rvf(QStringLiteral("Kept header")))}, {"R", QByteArray("not a page")}, {"I", damagedID}});
    const auto start = Stored(dm->dsT, true);
    f.CascadeRestorePoints = true;
    f.I_RESTORE_POINT_COUNT = 5;
    LogCapture log;
    const TPageOperation op = GlobalDeleteOperation(true, false);
    for (int id : start.keys())
        f.LoadTopicHidden(1, id, op);
    for (int id : popupsBefore.keys())
        f.LoadTopicHidden(0, id, op);
    // The failure on the damaged page is caught and logged inside the call, so the loops go on to
    // the remaining topics and popups.
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadTopicHidden exception: ")));

    const auto after = Stored(dm->dsT, true);
    for (auto it = start.begin(); it != start.end(); ++it) {
        const auto &[rv, header] = after.value(it.key());
        if (it.key() == damagedID) {
            EXPECT_EQ(rv, it->first) << "a page with an unreadable region changed";
            EXPECT_EQ(header, it->second) << "a page with an unreadable region changed";
            continue;
        }
        EXPECT_EQ(rv, it->first) << "main text of " << it.key();
        if (it->second.isEmpty())
            continue;
        QByteArray plain;
        PageBlobState state = PageBlobState::Unpacked;
        UnCompressStreamVar(header, plain, &state);
        ASSERT_NE(state, PageBlobState::Damaged) << it.key();
        ASSERT_TRUE(RVStream::IsRVF(plain)) << "header of " << it.key() << " was not written back zipped";
        // An emptied header is still a readable document with no items, not an empty field.
        EXPECT_EQ(RVStream::ReadRVF(plain, RVStyle::MakeDefault()).ItemCount(), 0) << it.key();
    }
    EXPECT_EQ(Stored(dm->dsP, false), popupsBefore) << "a popup changed";
    const QString dataPath = IncludeTrailingSlash(f.kxIni->CurrentProjectDataPath);
    EXPECT_FALSE(QDir(RestorePointFolder(dataPath, RestorePointKind::Popup, popupsBefore.firstKey()))
                     .entryList(QDir::Files)
                     .isEmpty())
        << "the popup got no restore point";
    EXPECT_FALSE(QDir(RestorePointFolder(dataPath, RestorePointKind::Topic, plainID)).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// "Add" on the model: the four placements, the add document's style merged into the page's.
TEST(GlobalChangesAdd, TheFourPlacementsPutTheDocumentAtTheStartTheEndOrInAParagraphOfItsOwn)
{
    // Builds a new document for each row, because AddDocument changes the one it is given.
    auto page = [] {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        doc.AddNL(QStringLiteral("First"), 0, 0);
        doc.AddNL(QStringLiteral("Last"), 0, 0);
        return doc;
    };
    RVDocument add(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVTextStyle red = add.Style().TextStyles[0];
    red.Color = 0x0000FF;
    red.FontName = QStringLiteral("Courier New");
    // This index belongs to the added document's own sheet. The page's sheet lacks the style, so
    // the item has to end up with an index that is valid there.
    const int st = add.Style().TextStyles.Add(red);
    add.AddNL(QStringLiteral("Added"), st, 0);
    const struct {
        TGlobalAddPlacement placement;
        // In "|Added First|Last" the item "First" has lost its bar: it no longer starts a
        // paragraph but follows "Added" in the same one.
        const char *texts; // item texts, "|" before an item that starts a paragraph
    } rows[] = {
        {TGlobalAddPlacement::StartOfFirstParagraph, "|Added First|Last"},
        {TGlobalAddPlacement::EndOfLastParagraph, "|First|Last Added"},
        {TGlobalAddPlacement::NewFirstParagraph, "|Added|First|Last"},
        {TGlobalAddPlacement::NewLastParagraph, "|First|Last|Added"},
    };
    for (const auto &r : rows) {
        RVDocument doc = page();
        const int stylesBefore = doc.Style().TextStyles.Count();
        AddDocument(doc, add, r.placement);
        QString texts;
        int addedStyle = -1;
        for (int i = 0; i < doc.ItemCount(); ++i) {
            texts += (doc.IsParaStart(i) ? QStringLiteral("|") : QStringLiteral(" ")) + doc.GetItemText(i);
            if (doc.GetItemText(i) == QLatin1String("Added"))
                addedStyle = doc.GetItemStyle(i);
        }
        EXPECT_EQ(texts.mid(0), QLatin1String(r.texts)) << int(r.placement);
        ASSERT_TRUE(doc.Style().TextStyles.IsValid(addedStyle));
        EXPECT_EQ(doc.Style().TextStyles[addedStyle].FontName, QStringLiteral("Courier New"));
        // Exactly one more: the new style was taken over and the default style, which both sheets
        // have, was not added again.
        EXPECT_EQ(doc.Style().TextStyles.Count(), stylesBefore + 1) << "the add document's style was not merged";
    }
}

} // namespace
} // namespace qv::test
