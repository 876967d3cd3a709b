#include "platform/forms/Dialogs.h"
#include "ScriptedAnswerer.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest-spi.h>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

class TfrmSample : public QDialog {
public:
    QString answer;
};

TEST(Dialogs, ScriptedAnswersInOrder)
{
    auto &a = ScriptedAnswerer::Global();
    a.ExpectBox("Save changes", IDNO, "Quorvane");
    a.ExpectBox("Really delete", IDYES);
    EXPECT_EQ(MessageBox("Save changes to the page?", "Quorvane", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox("Really delete 3 pages?", "Delete", MB_YESNO), IDYES);
    ASSERT_EQ(a.Seen().size(), 2u);
    EXPECT_EQ(a.Seen()[0].flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
}

TEST(Dialogs, ModalDialogsAreAnsweredByHandlers)
{
    ScriptedAnswerer::Global().ExpectDialog("TfrmSample", [](QDialog &d) {
        static_cast<TfrmSample &>(d).answer = "typed";
        return mrOk;
    });
    TfrmSample dlg;
    dlg.setObjectName("TfrmSample");
    EXPECT_EQ(ShowModal(dlg), mrOk);
    EXPECT_EQ(dlg.answer, "typed");
}

TEST(Dialogs, AnUnexpectedBoxFailsTheTestAndNamesIt)
{
    EXPECT_NONFATAL_FAILURE(
        {
            const int r = MessageBox("Nobody expects this", "Surprise", MB_YESNOCANCEL);
            EXPECT_EQ(r, IDCANCEL);
        },
        "title \"Surprise\", text \"Nobody expects this\"");
    EXPECT_NONFATAL_FAILURE(
        {
            QDialog d;
            EXPECT_EQ(ShowModal(d), mrCancel);
        },
        "Unexpected modal dialog");
    // An expectation never met fails too.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedAnswerer::Global().ExpectBox("never shown", IDOK);
            ScriptedAnswerer::Global().VerifyAllUsed();
        },
        "never appeared");
}

TEST(Dialogs, RealMessageBoxMapsFlagsAndResults)
{
    // Without the answerer the box is a QMessageBox; press its buttons from a timer.
    ScriptedAnswerer::Global().Uninstall();
    struct Case {
        unsigned flags;
        QMessageBox::StandardButton press;
        int expected;
    } cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_YESNO | MB_ICONWARNING, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, QMessageBox::Yes, IDYES},
        {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY},
        {MB_ABORTRETRYIGNORE, QMessageBox::Ignore, IDIGNORE},
    };
    for (const auto &c : cases) {
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    if (c.flags == (MB_YESNOCANCEL | MB_DEFBUTTON2)) {
                        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
                    }
                    box->button(c.press)->click();
                }
        });
        EXPECT_EQ(MessageBox("text", "caption", c.flags), c.expected) << c.flags;
    }
    ScriptedAnswerer::Global().Install();
}

TEST(Dialogs, BusyCursorNests)
{
    {
        BusyCursor a;
        BusyCursor b;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ProcessMessages();
}

} // namespace
