#include "mainwindow/qv_TestDriver.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

struct TDriverAnswer {
    int button = 0;      // IDOK ... IDNO, which are the modal results too
    bool always = false; // a dialog's check box is ticked
    QString text;        // typed into a dialog's line
};
std::deque<TDriverAnswer> g_answers;

int ButtonNamed(const QString &word)
{
    const QString w = word.toLower();
    if (w == u"yes")
        return IDYES;
    if (w == u"no")
        return IDNO;
    if (w == u"cancel")
        return IDCANCEL;
    if (w == u"ok")
        return IDOK;
    return 0;
}

// The answer of a run without a person: Cancel, else No, else OK.
int SafeAnswer(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

QString OneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

TTestDriver::TTestDriver(TfrmMain &main) : QObject(&main), m_main(main)
{
    ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
    m_input = new QSocketNotifier(0, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &TTestDriver::ReadInput);
    m_poll = new QTimer(this);
    m_poll->setInterval(10);
    connect(m_poll, &QTimer::timeout, this, &TTestDriver::RunPending);
    m_poll->start();
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        Reply(QStringLiteral("BOX ") + OneLine(r.caption) + QStringLiteral(": ") + OneLine(r.text));
        if (g_answers.empty())
            return SafeAnswer(r.flags);
        const TDriverAnswer a = g_answers.front();
        g_answers.pop_front();
        return a.button;
    });
    SetModalHook([](QDialog &dialog) {
        Reply(QStringLiteral("DIALOG ") + dialog.objectName() + QStringLiteral(": ") + OneLine(dialog.windowTitle()));
        if (g_answers.empty())
            return int(mrCancel);
        const TDriverAnswer a = g_answers.front();
        g_answers.pop_front();
        if (auto *box = dialog.findChild<QCheckBox *>())
            box->setChecked(a.always);
        if (auto *line = dialog.findChild<QLineEdit *>(); line && !a.text.isEmpty())
            line->setText(a.text);
        return a.button;
    });
    LogMessage(QStringLiteral("Test driver: commands from standard input"));
}

TTestDriver::~TTestDriver()
{
    SetMessageBoxHook({});
    SetModalHook({});
}

void TTestDriver::StartIfAsked(TfrmMain &main)
{
    if (qEnvironmentVariable("QV_DRIVER") == u"stdin")
        new TTestDriver(main);
}

void TTestDriver::Reply(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void TTestDriver::ReadInput()
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0) {
            // The test closed its end: nothing more will come.
            if (n == 0)
                m_input->setEnabled(false);
            break;
        }
        m_buffer.append(chunk, n);
    }
    for (qsizetype nl; (nl = m_buffer.indexOf('\n')) >= 0;) {
        QString line = QString::fromUtf8(m_buffer.left(nl));
        if (line.endsWith(u'\r'))
            line.chop(1);
        m_pending << line;
        m_buffer.remove(0, nl + 1);
    }
    RunPending();
}

bool TTestDriver::Idle() const
{
    return m_main.BO_FormLoaded && m_main.isVisible() && dm && dm->db.Connected() && m_main.ContentsTreeReady &&
           !m_main.BO_LOADING_TOPIC && !m_main.BO_SAVING && !m_main.BO_SAVE_RUNNING && !QApplication::activeModalWidget();
}

void TTestDriver::RunPending()
{
    if (!Idle())
        return;
    if (!m_ready) {
        m_ready = true;
        Reply(QStringLiteral("READY"));
    }
    while (!m_pending.isEmpty() && Idle()) {
        const QString line = m_pending.takeFirst();
        if (line.isEmpty())
            continue;
        const qsizetype blank = line.indexOf(u' ');
        const QString command = blank < 0 ? line : line.left(blank);
        const QString argument = blank < 0 ? QString() : line.mid(blank + 1);
        Reply(Run(command, argument));
    }
}

QString TTestDriver::Run(const QString &command, const QString &argument)
{
    TfrmMain &f = m_main;
    if (command == u"select") {
        VirtualNode *node = f.GetNodeWithID(f.vtC, argument.toInt());
        if (!node)
            return QStringLiteral("ERR no contents node for page ") + argument;
        f.vtC->setFocus();
        f.vtC->MakeCurrent(node);
        return QStringLiteral("OK");
    }
    if (command == u"type") {
        f.rvScroll->setFocus();
        for (const QChar ch : argument) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(f.rvScroll, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(f.rvScroll, &release);
        }
        return QStringLiteral("OK");
    }
    if (command == u"click") {
        if (QAction *a = f.Action(argument)) {
            a->trigger();
            return QStringLiteral("OK");
        }
        if (auto *b = qobject_cast<QAbstractButton *>(f.Control(argument))) {
            b->click();
            return QStringLiteral("OK");
        }
        return QStringLiteral("ERR no control ") + argument;
    }
    if (command == u"answer") {
        const QStringList words = argument.split(u' ', Qt::SkipEmptyParts);
        TDriverAnswer a;
        a.button = words.isEmpty() ? 0 : ButtonNamed(words.first());
        if (!a.button)
            return QStringLiteral("ERR answer Yes, No, Cancel or OK");
        int next = 1;
        if (words.size() > 1 && words.at(1) == u"always") {
            a.always = true;
            next = 2;
        }
        a.text = words.mid(next).join(u' ');
        g_answers.push_back(a);
        return QStringLiteral("OK");
    }
    if (command == u"tick") {
        f.timMultiUserTimer();
        return QStringLiteral("OK");
    }
    if (command == u"state")
        return QStringLiteral("STATE ") + State();
    if (command == u"shot")
        return f.SaveScreenshot(argument) ? QStringLiteral("OK") : QStringLiteral("ERR not written");
    return QStringLiteral("ERR unknown command ") + command;
}

QString TTestDriver::State() const
{
    TfrmMain &f = m_main;
    QJsonObject o;
    o[QStringLiteral("topic")] = f.I_V5_CURRENTLY_LOADED_TOPIC_ID;
    o[QStringLiteral("readOnly")] = f.rvScroll->isReadOnly();
    o[QStringLiteral("text")] = f.rvScroll->GetPlainText();
    o[QStringLiteral("shared")] = f.statusShared->text();
    o[QStringLiteral("sharedShown")] = !f.statusShared->isHidden();
    o[QStringLiteral("conflict")] = f.statusEditConflict->text();
    o[QStringLiteral("conflictShown")] = !f.statusEditConflict->isHidden();
    o[QStringLiteral("status")] = f.labStatus->text();
    o[QStringLiteral("timer")] = f.timMultiUser->isActive();
    const QAction *clear = f.Action(QStringLiteral("mnuClearAllLocks"));
    o[QStringLiteral("clearLocksShown")] = clear && clear->isVisible();
    o[QStringLiteral("saveWithoutAsking")] = f.GetProjectProperty(149);
    // The read-only notice over the page, while it shows or fades.
    o[QStringLiteral("noticeShown")] = f.pnlFade && !f.pnlFade->isHidden();
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace qv
