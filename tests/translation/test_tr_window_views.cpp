// What the author sees in translation mode on the German Welcome project after a click: what
// entering a tab loads into its page, a list's entry after a status change, the title fields
// of a page opened from a list, and the Language Manager's list.

#include "TranslationFixture.h"

#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_TrLanguageManager.h"
#include "translation/qv_MainTrV.h"

#include <QLineEdit>
#include <QPaintEvent>

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

class TrWindowViews : public TranslationTest {
protected:
    TfrmMain &Open()
    {
        TfrmMain &f = GermanWelcome();
        f.pcMain->setCurrentWidget(f.tsTranslations);
        QCoreApplication::processEvents();
        return f;
    }
    QString Tr(const QString &sql) { return Sqlite(dm->dbTr.FileName(), sql); }
    static QByteArray Rvf(const QString &text)
    {
        RichViewEdit ed;
        ed.LoadText(text, 0, 0);
        return ed.SaveRVF();
    }
    // A left click on a tab of a tab control, as the mouse gives it.
    // The parts of a widget painted since the last Clear.
    class PaintWatch : public QObject {
    public:
        explicit PaintWatch(QWidget *w) { w->installEventFilter(this); }
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                Painted += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
        QRegion Painted;
    };
    static void ClickTab(QTabWidget *tabs, QWidget *page)
    {
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tabs->indexOf(page)).center());
        QCoreApplication::processEvents();
    }
};

// Entering the Variables tab: without a focused variable the first one is opened; an unedited
// first variable is shown as the translation now holds it (another author changed it), an
// edited one keeps the author's edits.
TEST_F(TrWindowViews, EnteringTheVariablesTabShowsTheFirstVariableAsStored)
{
    TfrmMain &f = Open();
    Execute(dm->dbTr,
            QStringLiteral("INSERT INTO TranslatedVariables (ID, TrLanguage, Variable, ReplaceWithOriginal, ReplaceWithTranslated, "
                           "TrRevision, StatusIndex) SELECT max(ID) + 1, 'German', '[$Zweite]', :O, :T, '1.0', 2 FROM TranslatedVariables"),
            {{QStringLiteral("O"), Rvf(QStringLiteral("Second"))}, {QStringLiteral("T"), Rvf(QStringLiteral("Zweite"))}});
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    QCoreApplication::processEvents();
    TfrmMainTrV &v = *f.frmMainTrV;
    ASSERT_EQ(v.vtTrV->TotalCount(), 2);
    const int first = f.TableIDOf(v.vtTrV, v.vtTrV->GetFirst());

    // No variable focused: the tab opens the first one.
    ClickTab(f.pcTranslations, f.tsTrGeneral);
    v.vtTrV->ClearSelection();
    v.vtTrV->SetFocusedNode(nullptr);
    ClickTab(f.pcTranslations, f.tsTrV);
    ASSERT_EQ(f.pcTranslations->currentWidget(), f.tsTrV);
    EXPECT_EQ(v.vtTrV->FocusedNode(), v.vtTrV->GetFirst());
    EXPECT_TRUE(v.vtTrV->Selected(v.vtTrV->GetFirst()));
    EXPECT_EQ(v.L.LoadedID, first);

    // The row changed behind the page: back on the tab, the stored value shows.
    ClickTab(f.pcTranslations, f.tsTrGeneral);
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedVariables SET ReplaceWithTranslated = :T WHERE ID = %1").arg(first),
            {{QStringLiteral("T"), Rvf(QStringLiteral("Vom Kollegen"))}});
    dm->dsTrVar.Refresh();
    ClickTab(f.pcTranslations, f.tsTrV);
    EXPECT_EQ(v.vtTrV->FocusedNode(), v.vtTrV->GetFirst());
    EXPECT_EQ(v.rvTrV->GetPlainText().trimmed(), QStringLiteral("Vom Kollegen"));

    // Edits of the author's own stay as typed.
    v.rvTrV->InsertText(QStringLiteral("Mein "));
    ASSERT_TRUE(v.rvTrV->Modified());
    ClickTab(f.pcTranslations, f.tsTrGeneral);
    ClickTab(f.pcTranslations, f.tsTrV);
    EXPECT_TRUE(v.rvTrV->GetPlainText().contains(QStringLiteral("Mein "))) << v.rvTrV->GetPlainText().toStdString();
}

// The first letter of a keyword's translation turns it green: its row in the list is painted
// again at once, so the list shows the green picture while the keyword is still selected.
TEST_F(TrWindowViews, AStatusChangedByTypingRepaintsTheEntryInTheList)
{
    TfrmMain &f = Open();
    ClickTab(f.pcTranslations, f.tsTrIndex);
    TfrmMainTrIndex &ix = *f.frmMainTrIndex;
    PVirtualNode n = ix.vtTrI->GetFirst();
    ASSERT_TRUE(n);
    ASSERT_TRUE(ix.vtTrI->MakeCurrent(n));
    ASSERT_EQ(Rec(ix.vtTrI, n)->ImageIndex, 0);
    QTest::mouseClick(ix.fldTrIndexTranslated, Qt::LeftButton);
    QCoreApplication::processEvents();
    const QRect row = ix.vtTrI->GetDisplayRect(n, 0);
    ASSERT_FALSE(row.isEmpty());
    PaintWatch watch(ix.vtTrI->viewport());
    ix.vtTrI->viewport()->repaint(); // whatever was pending is painted first
    watch.Painted = QRegion();

    QTest::keyClicks(ix.fldTrIndexTranslated, QStringLiteral("k"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Rec(ix.vtTrI, n)->ImageIndex, 2);
    EXPECT_TRUE(watch.Painted.intersects(row)) << "the row still shows the red picture";
}

// A page opened from the list shows both titles from their start, however narrow the fields.
TEST_F(TrWindowViews, APageOpenedFromTheListShowsItsTitlesFromTheirStart)
{
    TfrmMain &f = Open();
    f.fldTrTitleEdit->setFixedWidth(60);
    f.fldTrTitleOriginal->setFixedWidth(60);
    QCoreApplication::processEvents();
    int longest = -1;
    for (PVirtualNode n = f.vtTrT->GetFirst(); n; n = f.vtTrT->GetNext(n))
        if (Rec(f.vtTrT, n)->Title.size() > 20 && n != f.vtTrT->FocusedNode())
            longest = Rec(f.vtTrT, n)->TableID;
    ASSERT_GT(longest, 0);
    QTest::mouseClick(f.vtTrT->viewport(), Qt::LeftButton, Qt::NoModifier, f.vtTrT->GetDisplayRect(Entry(f.vtTrT, longest), 1).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(f.I_TR_CURRENT_TOPIC_ID, longest);
    ASSERT_GT(f.fldTrTitleEdit->text().size(), 20);
    EXPECT_EQ(f.fldTrTitleEdit->cursorPosition(), 0);
    EXPECT_EQ(f.fldTrTitleOriginal->cursorPosition(), 0);
}

// The Language Manager's list shows each language's whole name across its width.
TEST_F(TrWindowViews, TheLanguageManagerShowsWholeLanguageNames)
{
    TfrmMain &f = Open();
    TfrmLanguageManager m(f.Host(), &f);
    m.show();
    QCoreApplication::processEvents();
    PVirtualNode n = m.NodeOf(QStringLiteral("German"));
    ASSERT_TRUE(n);
    const QRect cell = m.vtL->GetDisplayRect(n, 0);
    EXPECT_GE(cell.width(), m.vtL->viewport()->width() - 2);
    EXPECT_LE(cell.left(), 2) << "no room is kept for tree lines";
}

} // namespace
