#include "Fixtures.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <random>

using namespace qv;
using namespace qv::test;

TEST(RVStream, RoundTripOfEveryItemKindIsByteExact)
{
    const RVDocument doc = MakeFullDocument();
    const QByteArray first = RVStream::SaveRVF(doc);
    EXPECT_EQ(first, RVStream::SaveRVF(doc)) << "saving twice must give the same bytes";

    RVDocument loaded(std::make_shared<RVStyle>());
    RVStream::LoadRVF(first, loaded);
    EXPECT_TRUE(loaded == doc);
    EXPECT_TRUE(loaded.Style() == doc.Style());
    EXPECT_EQ(RVStream::SaveRVF(loaded), first);

    // What the loaded document holds, spelled out for the kinds that carry payloads.
    const RVTable *t = nullptr;
    int controls = 0;
    for (const RVItem &item : loaded.Items()) {
        if (item.Table)
            t = item.Table.get();
        if (item.Control)
            ++controls;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(controls, 3);
    EXPECT_EQ(t->Cell(2, 2), nullptr);
    EXPECT_EQ(t->Cell(1, 1)->RowSpan, 2);
    EXPECT_EQ(t->Cell(1, 1)->Doc.GetItem(1).StyleNo, rvsPicture);
    EXPECT_EQ(&t->Cell(1, 1)->Doc.Style(), &loaded.Style()) << "cells share the document's sheet";
}

TEST(RVStream, UnknownControlClassSurvivesByteForByte)
{
    RVDocument doc;
    doc.AddControl(QStringLiteral("x"), std::make_unique<RVOpaqueControl>(QStringLiteral("TNobodyKnows"), ForeignBody()), 0);
    RVDocument loaded;
    RVStream::LoadRVF(RVStream::SaveRVF(doc), loaded);
    const RVControl *c = loaded.GetItem(0).Control.get();
    ASSERT_TRUE(c->IsOpaque());
    EXPECT_EQ(c->ClassName(), QStringLiteral("TNobodyKnows"));
    EXPECT_EQ(c->SaveBody(), ForeignBody());
}

TEST(RVStream, RegisteredControlStoresOnlyChangedProperties)
{
    TestButton::Register();
    TestButton b;
    EXPECT_EQ(b.SaveBody(), TestButton().SaveBody());
    b.SetProperty(QStringLiteral("Width"), qlonglong(75)); // the default: not stored
    EXPECT_EQ(b.SaveBody(), TestButton().SaveBody());
    b.SetProperty(QStringLiteral("Caption"), QStringLiteral("Hi"));
    EXPECT_NE(b.SaveBody(), TestButton().SaveBody());
    TestButton c;
    c.LoadBody(b.SaveBody());
    EXPECT_EQ(c.StringProp(QStringLiteral("Caption")), QStringLiteral("Hi"));
    EXPECT_EQ(c.IntProp(QStringLiteral("Width")), 75);
}

TEST(RVStream, ControlHooksRunOnLoadAndSaveAndLoaderCanReplaceAControl)
{
    RVDocument doc = MakeFullDocument();
    std::vector<std::pair<int, QString>> seen;
    RVSaveOptions save;
    save.OnControlAction = [&](RVControlAction a, int, RVControl *c) { seen.emplace_back(a, c->ClassName()); };
    const QByteArray data = RVStream::SaveRVF(doc, save);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].first, rvcaBeforeRVFSave);
    EXPECT_EQ(seen[1].first, rvcaAfterRVFSave);

    seen.clear();
    RVLoadOptions load;
    load.OnControlAction = [&](RVControlAction a, int, RVControl *c) { seen.emplace_back(a, c->ClassName()); };
    load.LoadControl = [](const QString &cls, const QByteArray &) -> std::unique_ptr<RVControl> {
        if (cls == QStringLiteral("TSomethingForeign"))
            return std::make_unique<RVControl>(QStringLiteral("TRzToolButton"));
        return nullptr;
    };
    RVDocument loaded;
    RVStream::LoadRVF(data, loaded, load);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], std::make_pair(int(rvcaAfterRVFLoad), QStringLiteral("TRzToolButton")));
}

TEST(RVStream, StylesBeyondTheSheetReadAsStyleZero)
{
    RVDocument doc;
    doc.AddNL(QStringLiteral("x"), 0, 0);
    doc.GetItem(0).StyleNo = 7; // the default sheet has one text style
    doc.GetItem(0).ParaNo = 3;
    RVSaveOptions noStyles;
    noStyles.SaveStyles = false;
    RVDocument loaded;
    RVStream::LoadRVF(RVStream::SaveRVF(doc, noStyles), loaded);
    EXPECT_EQ(loaded.GetItem(0).StyleNo, 0);
    EXPECT_EQ(loaded.GetItem(0).ParaNo, 0);
}

TEST(RVStream, SelectionSaveCutsTextItems)
{
    RVDocument doc;
    doc.AddNL(QStringLiteral("Hello"), 0, 0);
    doc.AddNL(QStringLiteral("World"), 0, 0);
    RVDocument part;
    RVStream::LoadRVF(RVStream::SaveRVFSelection(doc, 0, 3, 1, 2), part);
    ASSERT_EQ(part.ItemCount(), 2);
    EXPECT_EQ(part.GetItemText(0), QStringLiteral("lo"));
    EXPECT_EQ(part.GetItemText(1), QStringLiteral("Wo"));
    EXPECT_TRUE(part.IsParaStart(1));
}

TEST(RVStream, AppendMergesStylesIntoTheTargetSheet)
{
    RVDocument src(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    src.AddNL(QStringLiteral("jump"), 4, 0); // "Jump Arial"
    RVDocument target;                       // default sheet: only "Normal"
    target.AddNL(QStringLiteral("x"), 0, 0);
    RVStream::AppendRVF(RVStream::SaveRVF(src), target);
    ASSERT_EQ(target.ItemCount(), 2);
    const int s = target.GetItemStyle(1);
    EXPECT_GT(s, 0);
    EXPECT_TRUE(target.Style().TextStyles[s].Jump);
    // Appending again reuses the style appended the first time.
    RVStream::AppendRVF(RVStream::SaveRVF(src), target);
    EXPECT_EQ(target.GetItemStyle(2), s);
}

TEST(RVStream, DeviceSaveAndLoad)
{
    const RVDocument doc = MakeFullDocument();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    RVStream::SaveRVF(doc, out);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    RVDocument loaded;
    RVStream::LoadRVF(in, loaded);
    EXPECT_TRUE(loaded == doc);
}

TEST(RVStream, EveryTruncationFailsCleanlyAndLeavesTheTargetAlone)
{
    const QByteArray data = RVStream::SaveRVF(MakeFullDocument());
    RVDocument target;
    target.AddNL(QStringLiteral("keep me"), 0, 0);
    const QByteArray before = RVStream::SaveRVF(target);
    for (qsizetype n = 0; n < data.size(); ++n) {
        EXPECT_THROW(RVStream::LoadRVF(data.left(n), target), Exception) << "length " << n;
        ASSERT_EQ(RVStream::SaveRVF(target), before) << "target changed after a failed load of length " << n;
    }
}

TEST(RVStream, RejectsWhatIsNotAStreamWithAClearMessage)
{
    RVDocument target;
    try {
        RVStream::LoadRVF(QByteArray("N\r\nN\r\nY"), target);
        FAIL() << "text loaded as a document stream";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("not a document stream")));
    }
    QByteArray future = RVStream::SaveRVF(RVDocument());
    future[6] = char(99);
    EXPECT_THROW(RVStream::LoadRVF(future, target), Exception);
    EXPECT_FALSE(RVStream::IsRVF(QByteArray("Yes")));
}

// Random damage: flipped bytes, inserted and cut runs, huge counts. The loader must either
// load or raise qv::Exception; it must never crash, hang or allocate without bound.
TEST(RVStream, SurvivesRandomDamage)
{
    RVDocument small;
    small.AddNL(QStringLiteral("abc"), 0, 0);
    auto t = std::make_unique<RVTable>(2, 2);
    t->Cell(0, 0)->Doc.AddNL(QStringLiteral("c"), 0, 0);
    t->MergeCells(0, 1, 2, 1);
    small.AddTable(std::move(t));
    small.AddControl(QStringLiteral("b"), std::make_unique<RVOpaqueControl>(QStringLiteral("TX"), QByteArray("12")), 0);
    const QByteArray seeds[] = {RVStream::SaveRVF(small), RVStream::SaveRVF(small, RVSaveOptions{false, false, {}})};

    std::mt19937 rng(20240611);
    int loadedOk = 0, rejected = 0;
    RVDocument target;
    for (int iter = 0; iter < 100000; ++iter) {
        QByteArray data = seeds[iter & 1];
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const int pos = data.isEmpty() ? 0 : int(rng() % quint32(data.size()));
            switch (rng() % 5) {
            case 0: if (!data.isEmpty()) data[pos] = char(rng()); break;
            case 1: data.truncate(pos); break;
            case 2: data.insert(pos, char(rng())); break;
            case 3: if (pos + 4 <= data.size()) { const quint32 v = rng() % 3 ? 0xFFFFFFFFu : rng(); memcpy(data.data() + pos, &v, 4); } break;
            default: data.remove(pos, 1 + int(rng() % 8)); break;
            }
        }
        try {
            RVStream::LoadRVF(data, target);
            ++loadedOk;
        } catch (const Exception &) {
            ++rejected;
        }
    }
    EXPECT_EQ(loadedOk + rejected, 100000);
    EXPECT_GT(rejected, 50000);
}
