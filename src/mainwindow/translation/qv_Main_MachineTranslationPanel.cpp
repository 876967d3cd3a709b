// The floating translation panel of the main window and the machine translation of the
// project strings.

#include "mainwindow/qv_Main.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qv {

void TfrmMain::BuildTranslatePanel()
{
    if (!pnlTranslate->layout())
        new QVBoxLayout(pnlTranslate);
    mTranslation = new QPlainTextEdit(pnlTranslate);
    Register(mTranslation, QStringLiteral("mTranslation"));
    pnlTranslate->layout()->addWidget(mTranslation);
}

} // namespace qv
