// The compiled-help viewer keeps the size it is given: its status bar's first panel takes
// the width the bar leaves, and no resize makes the form ask for more.

#include "import/qv_ImportHtmlHelpDecompile.h"
#include "platform/forms/Dialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace qv;

TEST(ChmViewerSize, ShownAndResizedItStaysTheSizeItWasGiven)
{
    TfrmImportHtmlHelpDecompile f;
    f.show();
    for (int i = 0; i < 5; ++i)
        ProcessMessages();
    const int shown = f.width();
    EXPECT_LE(shown, 1000);
    for (const QSize size : {QSize(1000, 600), QSize(700, 500), QSize(1200, 700)}) {
        f.resize(size);
        for (int i = 0; i < 5; ++i)
            ProcessMessages();
        EXPECT_EQ(f.width(), size.width());
        EXPECT_LE(f.minimumSizeHint().width(), size.width());
    }
}
