#pragma once
// The author at the window's boxes and modal dialogs, and clicks on its named controls.

#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace qv::test {

// Stands in for the author at every box and modal dialog: notes each one (the dialog by its
// class, the box by its text) and answers with what the test says, Cancel otherwise.
class Answers {
public:
    Answers()
        : m_boxes(CurrentMessageBoxHook()), m_modal(CurrentModalHook())
    {
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            seen << QStringLiteral("box: ") + r.text;
            return box ? box(r) : int((r.flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL);
        });
        SetModalHook([this](QDialog &d) {
            seen << QStringLiteral("dialog: ") + QLatin1String(d.metaObject()->className()) + QLatin1Char(' ') + d.objectName();
            return dialog ? dialog(d) : int(mrCancel);
        });
    }
    ~Answers()
    {
        SetMessageBoxHook(m_boxes);
        SetModalHook(m_modal);
    }
    bool Saw(const QString &part) const
    {
        for (const QString &s : seen)
            if (s.contains(part))
                return true;
        return false;
    }
    QStringList seen;
    std::function<int(const MessageBoxRequest &)> box;
    std::function<int(QDialog &)> dialog;

private:
    MessageBoxHook m_boxes;
    ModalHook m_modal;
};

// A click on the named control, as the author makes it: a button is clicked, an item triggered.
inline void Click(TfrmMain &f, const char *name)
{
    QObject *o = f.Control(QLatin1String(name));
    ASSERT_TRUE(o) << name;
    if (auto *a = qobject_cast<QAction *>(o)) {
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    } else {
        FAIL() << name << " is neither an item nor a button";
    }
    QCoreApplication::processEvents();
}

} // namespace qv::test
