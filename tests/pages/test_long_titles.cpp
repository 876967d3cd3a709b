// Context strings of new pages whose titles are very long Cyrillic text.

#include "common/qv_GetResponse.h"
#include "platform/forms/Dialogs.h"
#include "MainWindowFixture.h"

#include <sqlite3.h>

using namespace qv;
using qv::test::MainWindowTest;

namespace {

QString ContextStringOfPopup(const QString &title)
{
    sqlite3_stmt *st = nullptr;
    QString cs;
    if (sqlite3_prepare_v2(dm->db.Handle(), "SELECT ContextString FROM Popups WHERE Title = ?1", -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("<bad sql>");
    const QByteArray t = title.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW)
        cs = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return cs;
}

class LongTitleTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        SetModalHook(saved);
        MainWindowTest::TearDown();
    }
    const ModalHook saved = CurrentModalHook();
};

// The author adds popups through the window's add-popup command; the prompt has no length limit,
// so the title reaches the context-string rules whole.
TEST_F(LongTitleTest, TransliterationKeepsTheFirstThousandCharacters)
{
    TfrmMain &f = CreateShown();
    dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    f.LoadVPopupsTree();
    f.ChangeLeftTab(f.tsP);

    struct Case {
        QString title;
        QString expected;
    };
    const QList<Case> cases{
        // Each letter becomes two: the first 1000 characters are transliterated, the rest dropped.
        {QString(600, QChar(0x0416)), QStringLiteral("ZH").repeated(500)},
        // The text behind a two-letter replacement is cut to 1000 characters.
        {QChar(0x0416) + QString(1200, QLatin1Char('a')), QStringLiteral("ZH") + QString(1000, QLatin1Char('a'))},
        // A short title is untouched by the cut.
        {QStringLiteral("Щука и Жук"), QStringLiteral("SCHukaIZHuk")},
    };
    for (const Case &c : cases) {
        SetModalHook([title = c.title](QDialog &d) {
            auto *p = dynamic_cast<TfrmGetResponse *>(&d);
            if (!p)
                return int(mrNo);
            p->editText->setText(title);
            return int(mrOk);
        });
        f.btnAddPopupClick(nullptr);
        const QString cs = ContextStringOfPopup(c.title);
        EXPECT_EQ(cs.size(), c.expected.size()) << c.title.left(20).toStdString();
        EXPECT_EQ(cs, c.expected) << c.title.left(20).toStdString();
    }
}

} // namespace
