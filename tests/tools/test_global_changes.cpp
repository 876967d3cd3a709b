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

class GlobalChangesFrame : public TranslationTest {
protected:
    static QByteArray Rvf(const QString &text)
    {
        RichViewEdit ed;
        ed.LoadText(text, 0, 0);
        return ed.SaveRVF();
    }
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
