#include "platform/forms/Application.h"

#include "platform/forms/TextFit.h"

#include "platform/system/Exception.h"
#include "platform/system/Log.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QWidget>

namespace qv {

namespace {

// The tool bars' pictures come from a freedesktop icon theme that the install script puts on
// the machine, whatever theme (or none) the desktop names: Breeze, which has a picture for
// every command of the bars, with Adwaita behind it; a name neither carries is looked up
// bare in the themes' action folders.
void UseProgramIconTheme()
{
    // The freedesktop folders of icon themes, which not every platform plug-in names
    // (the offscreen one names none).
    QStringList roots = QIcon::themeSearchPaths();
    for (const QString &dir :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        if (!roots.contains(dir))
            roots << dir;
    QIcon::setThemeSearchPaths(roots);
    auto has = [&roots](const QString &theme) {
        for (const QString &root : roots)
            if (QFileInfo::exists(root + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
                return true;
        return false;
    };
    if (has(QStringLiteral("breeze")))
        QIcon::setThemeName(QStringLiteral("breeze"));
    else if (has(QStringLiteral("Adwaita")))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    QStringList fallback = QIcon::fallbackSearchPaths();
    for (const QString &root : roots)
        for (const char *folder : {"/breeze/actions/22", "/breeze/actions/16"})
            if (QFileInfo(root + QLatin1String(folder)).isDir())
                fallback << root + QLatin1String(folder);
    QIcon::setFallbackSearchPaths(fallback);
}

} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) { UseProgramIconTheme(); }

TApplication::~TApplication() = default;

TApplication *TApplication::Instance() { return qobject_cast<TApplication *>(QCoreApplication::instance()); }

void TApplication::HandleException(QObject *sender, const std::exception &error)
{
    try {
        if (m_onException) {
            m_onException(sender, error);
            return;
        }
        LogLine(QStringLiteral("Unhandled exception: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        // An error inside the handler itself must not reach the event loop either.
    }
}

void TApplication::Terminate(int exitCode)
{
    m_terminated = true;
    m_exitCode = exitCode;
    // Before the loop runs Run() returns at once; telling Qt to exit then would only make
    // the next local event loop (a modal dialog's) return at once.
    if (m_running)
        QCoreApplication::exit(exitCode);
}

int TApplication::Run()
{
    if (m_terminated)
        return m_exitCode;
    m_running = true;
    const int rc = QApplication::exec();
    m_running = false;
    return m_terminated ? m_exitCode : rc;
}

void TApplication::SetHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    if (m_onHint && m_showHints) {
        try {
            m_onHint();
        } catch (const std::exception &e) {
            HandleException(this, e);
        }
    }
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (m_leftButtonHook && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                m_leftButtonHook(receiver, static_cast<QMouseEvent *>(event));
            break;
        case QEvent::StatusTip:
            SetHint(static_cast<QStatusTipEvent *>(event)->tip());
            break;
        case QEvent::Show:
            if (auto *w = qobject_cast<QWidget *>(receiver);
                w && w->isWindow() && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Window)) {
                // A form sets many of its captions when it is shown: they are measured after.
                const bool handled = QApplication::notify(receiver, event);
                FitTexts(*w);
                return handled;
            }
            break;
        default:
            break;
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleException(receiver, e);
    } catch (...) {
        HandleException(receiver, Exception(QStringLiteral("Unknown error")));
    }
    return false;
}

bool UseQtTranslation(const QString &localeName)
{
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (localeName.isEmpty() || localeName == u"en")
        return true;
    auto *t = new QTranslator;
    if (!t->load(QStringLiteral("qtbase_") + localeName, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}

QString GetShortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetControlHint(QWidget *control, const QString &hint)
{
    if (!control)
        return;
    control->setProperty("qvHint", hint);
    control->setToolTip(GetShortHint(hint));
    control->setStatusTip(GetLongHint(hint));
}

void SetControlHint(QAction *action, const QString &hint)
{
    if (!action)
        return;
    action->setProperty("qvHint", hint);
    action->setToolTip(GetShortHint(hint));
    action->setStatusTip(GetLongHint(hint));
}

QString ControlHint(const QObject *control) { return control ? control->property("qvHint").toString() : QString(); }

} // namespace qv
