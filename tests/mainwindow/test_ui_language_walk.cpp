// The window's face in each of the eleven UI languages: the main window with its tabs and
// menus, and every dialog and tab that the main menu's items open, looked at as shown. A
// label, button, check box or group box whose text is wider than the control, a text that
// shows a literal "&" (or carries two access keys), and a text that is the English one of
// a key the language translates, are faults.

#include "common/qv_UITexts.h"
#include "MainWindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

using namespace qv;
using qv::test::MainWindowTest;

namespace {

// What the author sees: the window once the layouts that showing it asked for have run
// (a layout's request may post the next one).
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

const char *const kLanguages[] = {"English", "French",   "German", "Italian", "Spanish", "Portuguese",
                                  "Polish",  "Hungarian", "Japanese", "ChineseSimplified", "ChineseTraditional"};

// The text as shown: an access-key "&" gone, "&&" one "&".
QString Shown(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size()) {
            ++i;
        }
        out += text.at(i);
    }
    return out;
}

int AccessKeys(const QString &text)
{
    int n = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i) == u'&') {
            if (text.at(i + 1) != u'&')
                ++n;
            ++i;
        }
    return n;
}

// The form in which texts are compared: no access key, no closing colon or dots.
QString Bare(QString text)
{
    text = Shown(text).replace(u'\n', u' ').trimmed();
    for (const QString &end : {QStringLiteral("..."), QStringLiteral("\u2026"), QStringLiteral(":")})
        if (text.endsWith(end))
            text.chop(end.size());
    return text.trimmed();
}

struct TTables {
    // English text (bare) -> the keys that have it.
    QMultiHash<QString, QString> englishKeys;
    QHash<QString, QString> language; // key -> bare text
};

QHash<QString, QString> Table(const QString &language)
{
    QStringList lines;
    LoadUITextTable(language, lines);
    QHash<QString, QString> out;
    for (const QString &line : std::as_const(lines)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            out.insert(line.left(eq).toUpper(), Bare(line.mid(eq + 1)));
    }
    return out;
}

// Controls that show the project's own texts (its style names, the titles its settings give
// the outputs), not the program's.
const QSet<QString> kProjectData = {QStringLiteral("cmbS"), QStringLiteral("cmbTrS"), QStringLiteral("labWTitle"),
                                    QStringLiteral("labTOCTitle"), QStringLiteral("labIndex"),
                                    // each language by its own name
                                    QStringLiteral("fldGUILanguage")};

class TLook {
public:
    TLook(const QString &language, const TTables &tables) : m_language(language), m_tables(tables) {}

    // A text that the language shows in English: some key has it as its English text and
    // a different text in the language, and no key of that English text keeps it.
    bool Untranslated(const QString &text) const
    {
        if (m_language == u"English")
            return false;
        const QString bare = Bare(text);
        if (bare.size() < 2 || !bare.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
            return false;
        const QStringList keys = m_tables.englishKeys.values(bare);
        bool translated = false;
        for (const QString &k : keys) {
            const QString t = m_tables.language.value(k);
            if (t.isEmpty())
                continue;
            if (t == bare)
                return false;
            translated = true;
        }
        return translated;
    }

    void Fault(QWidget *window, QObject *control, const QString &what, const QString &text)
    {
        const QString where = QLatin1String(window ? window->metaObject()->className() : "?") + QLatin1Char('/') +
                              (control->objectName().isEmpty() ? QLatin1String(control->metaObject()->className())
                                                               : control->objectName());
        QString extra;
        if (qEnvironmentVariableIsSet("QV_WALK_DEBUG") && window)
            if (auto *w = qobject_cast<QWidget *>(control))
                extra = QStringLiteral(" [window %1x%2 min %3x%4 max %5 minw %6 hint %7]")
                            .arg(window->width()).arg(window->height()).arg(window->minimumWidth()).arg(window->minimumHeight())
                            .arg(w->maximumWidth()).arg(w->minimumWidth()).arg(window->sizeHint().width());
        m_faults.insert(m_language + QStringLiteral(": ") + where + QStringLiteral(": ") + what + QStringLiteral(" \"") +
                        text + QLatin1Char('"') + extra);
    }

    void Text(QWidget *window, QObject *control, const QString &text, bool accessKeys)
    {
        if (text.isEmpty())
            return;
        if (accessKeys ? Shown(text).contains(u'&') : text.contains(u'&'))
            Fault(window, control, QStringLiteral("shows \"&\":"), text);
        else if (accessKeys && AccessKeys(text) > 1)
            Fault(window, control, QStringLiteral("two access keys:"), text);
        if (Untranslated(text))
            Fault(window, control, QStringLiteral("English:"), text);
    }

    void Control(QWidget *window, QWidget *w)
    {
        const int slack = 1;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            const QString t = l->text();
            if (kProjectData.contains(l->objectName()))
                return;
            // A picture of text carries its text as its accessible name.
            if (Untranslated(l->accessibleName()))
                Fault(window, l, QStringLiteral("English picture:"), l->accessibleName());
            if (t.isEmpty() || l->textFormat() == Qt::RichText ||
                (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(t)))
                return;
            Text(window, l, t, l->buddy() != nullptr);
            const QString shown = l->buddy() ? Shown(t) : t;
            const int room = l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height() + slack)
                    Fault(window, l, QStringLiteral("cut (lines):"), t);
            } else {
                int wide = 0;
                for (const QString &line : shown.split(u'\n'))
                    wide = qMax(wide, l->fontMetrics().horizontalAdvance(line));
                if (wide > room + slack)
                    Fault(window, l, QStringLiteral("cut (%1 of %2 px):").arg(room).arg(wide), t);
            }
            return;
        }
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            // A picture button shows its tool tip, not its text.
            if (auto *tb = qobject_cast<QToolButton *>(b);
                tb && tb->toolButtonStyle() == Qt::ToolButtonIconOnly && !tb->icon().isNull()) {
                if (Untranslated(tb->toolTip()))
                    Fault(window, tb, QStringLiteral("English tool tip:"), tb->toolTip());
                return;
            }
            const QString t = b->text();
            if (t.isEmpty())
                return;
            Text(window, b, t, true);
            // A caption in two lines is as wide as its longer line.
            int textWide = 0;
            for (const QString &line : Shown(t).split(u'\n'))
                textWide = qMax(textWide, b->fontMetrics().horizontalAdvance(line));
            int needed = 0;
            if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) {
                needed = b->sizeHint().width();
            } else if (auto *p = qobject_cast<QPushButton *>(b)) {
                QStyleOptionButton opt;
                opt.initFrom(p);
                opt.features = p->autoDefault() ? QStyleOptionButton::AutoDefaultButton : QStyleOptionButton::None;
                const int room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, p).width();
                needed = textWide + (p->icon().isNull() ? 0 : p->iconSize().width() + 4) + (p->width() - room);
            } else if (auto *tb = qobject_cast<QToolButton *>(b); tb && tb->toolButtonStyle() != Qt::ToolButtonIconOnly) {
                needed = textWide + 4;
            }
            if (needed > b->width() + slack)
                Fault(window, b, QStringLiteral("cut (%1 of %2 px):").arg(b->width()).arg(needed), t);
            return;
        }
        if (auto *g = qobject_cast<QGroupBox *>(w)) {
            const QString t = g->title();
            if (t.isEmpty())
                return;
            Text(window, g, t, true);
            if (g->fontMetrics().horizontalAdvance(Shown(t)) + 12 > g->width())
                Fault(window, g, QStringLiteral("cut:"), t);
            return;
        }
        if (auto *v = qobject_cast<QTableView *>(w); v && v->model() && !v->horizontalHeader()->isHidden()) {
            for (int i = 0; i < v->model()->columnCount(); ++i) {
                const QString t = v->model()->headerData(i, Qt::Horizontal).toString();
                if (Untranslated(t))
                    Fault(window, v, QStringLiteral("English heading:"), t);
            }
            return;
        }
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            // The style boxes list the project's own style names.
            if (c->isEditable() || kProjectData.contains(c->objectName()))
                return;
            for (int i = 0; i < c->count(); ++i)
                if (Untranslated(c->itemText(i)))
                    Fault(window, c, QStringLiteral("English item:"), c->itemText(i));

        }
    }

    // The visible controls below root; each tab of a tab widget in turn.
    void Walk(QWidget *window, QWidget *root, int depth = 0)
    {
        if (depth > 6)
            return;
        for (QWidget *w : root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisibleTo(window) || w->isWindow())
                continue;
            if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                const int was = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    if (!tabs->isTabVisible(i))
                        continue;
                    Text(window, tabs, tabs->tabText(i), true);
                    tabs->setCurrentIndex(i);
                    Settle();
                    Walk(window, tabs->widget(i), depth + 1);
                }
                tabs->setCurrentIndex(was);
                continue;
            }
            Control(window, w);
            if (!qobject_cast<QComboBox *>(w))
                Walk(window, w, depth);
        }
    }

    void Window(QWidget *window)
    {
        Text(window, window, window->windowTitle(), false);
        Walk(window, window);
    }

    void Menu(QWidget *window, QMenu *menu)
    {
        emit menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || qobject_cast<QWidgetAction *>(a))
                continue;
            Text(window, a, a->text(), true);
            if (a->menu())
                Menu(window, a->menu());
        }
        emit menu->aboutToHide();
    }

    const QSet<QString> &Faults() const { return m_faults; }

private:
    QString m_language;
    const TTables &m_tables;
    QSet<QString> m_faults;
};

class UiLanguageWalkTest : public MainWindowTest {};

// Every button of the tool bars shows a picture of the icon theme, not a letter or a
// character (two of which no installed font has), and names its command in a tool tip.
TEST_F(UiLanguageWalkTest, ToolBarButtonsShowThemePicturesAndTips)
{
    SetIni("IDE", "Language", QStringLiteral("German"));
    TfrmMain &f = Create();
    QStringList faults;
    int buttons = 0;
    for (QToolBar *bar : f.findChildren<QToolBar *>()) {
        for (QToolButton *b : bar->findChildren<QToolButton *>()) {
            // Qt's own extension arrow aside.
            if (b->objectName().isEmpty() || b->objectName().startsWith(u"qt_") || b->parentWidget() != bar)
                continue;
            ++buttons;
            const QString name = b->objectName();
            if (b->icon().isNull() || b->icon().name().isEmpty())
                faults << name + QStringLiteral(": no theme picture");
            else if (b->icon().pixmap(20, 20).isNull())
                faults << name + QStringLiteral(": the picture draws nothing");
            if (b->toolButtonStyle() != Qt::ToolButtonIconOnly)
                faults << name + QStringLiteral(": shows its text");
            if (b->toolTip().trimmed().isEmpty())
                faults << name + QStringLiteral(": no tool tip");
        }
    }
    EXPECT_GT(buttons, 30);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_EQ(f.Control(QStringLiteral("btnExit"))->property("toolTip").toString(), QStringLiteral("Beenden"));
}

// The Conditions dialog, opened by its menu command, fits a screen 1,024 pixels wide in every
// language and opens at its own width: its tool buttons' captions (German "Alle Seiten
// aktualisieren", French "Couleur d'arrière-plan") do not force a wider window.
TEST_F(UiLanguageWalkTest, ConditionsDialogFitsAScreenOf1024PixelsInEachLanguage)
{
    const ModalHook saved = CurrentModalHook();
    for (const char *language : kLanguages) {
        SetIni("IDE", "Language", QLatin1String(language));
        TfrmMain &f = CreateShown();
        ASSERT_TRUE(dm && dm->db.Connected()) << language;
        int needed = 0, opened = 0;
        SetModalHook([&](QDialog &d) {
            d.show();
            Settle();
            needed = d.minimumSizeHint().width();
            opened = d.width();
            d.hide();
            return int(mrCancel);
        });
        f.Action(QStringLiteral("mnuConditions"))->trigger();
        SetModalHook(saved);
        ASSERT_GT(needed, 0) << language << ": the dialog did not open";
        EXPECT_LE(needed, 1024) << language;
        EXPECT_EQ(opened, 900) << language;
    }
}

// The web-site and printed-document options dialogs, opened by their menu commands, fit a
// screen of 1,024 by 768 pixels in every language, frame included: the search page's results
// group (French "Surligner les résultats de la recherche avec cette couleur") and the two
// title groups of the printed document's Help Text page (Italian, Spanish) side by side made
// them wider.
TEST_F(UiLanguageWalkTest, OptionsDialogsFitAScreenOf1024By768PixelsInEachLanguage)
{
    const ModalHook saved = CurrentModalHook();
    for (const char *language : kLanguages) {
        SetIni("IDE", "Language", QLatin1String(language));
        TfrmMain &f = CreateShown();
        ASSERT_TRUE(dm && dm->db.Connected()) << language;
        for (const char *command : {"mnuWebsiteOptions", "mnuDoc"}) {
            QString form;
            QSize needed;
            SetModalHook([&](QDialog &d) {
                d.show();
                Settle();
                form = QString::fromLatin1(d.metaObject()->className());
                needed = d.minimumSizeHint() + (d.frameGeometry().size() - d.size());
                d.hide();
                return int(mrCancel);
            });
            f.Action(QLatin1String(command))->trigger();
            SetModalHook(saved);
            ASSERT_TRUE(needed.isValid()) << language << " " << command << ": the dialog did not open";
            EXPECT_LE(needed.width(), 1024) << language << " " << form.toStdString();
            EXPECT_LE(needed.height(), 768) << language << " " << form.toStdString();
        }
    }
}

// Controls below root that share a parent and cover a part of each other, as "parent: a / b".
QStringList OverlappingSiblings(QWidget *root)
{
    QStringList out;
    const auto name = [](QWidget *w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    QList<QWidget *> parents{root};
    parents += root->findChildren<QWidget *>();
    for (QWidget *parent : std::as_const(parents)) {
        if (!parent->isVisibleTo(root) && parent != root)
            continue;
        QList<QWidget *> shown;
        for (QWidget *c : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!c->isWindow() && c->isVisibleTo(root) && !c->geometry().isEmpty())
                shown << c;
        for (qsizetype i = 0; i < shown.size(); ++i)
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    out << name(parent) + QStringLiteral(": ") + name(shown[i]) + QStringLiteral(" / ") + name(shown[j]);
    }
    return out;
}

// The web-site options' Search page, opened by its menu command, shows no control over
// another in any language, with the highlight example hidden and shown: the example button
// stood at a fixed place over the first radio button's caption (French "Surligner tous les
// mots correspondants comme une seule expression"). Under Xvfb QV_SCREENSHOT names the
// pictures' stem.
TEST_F(UiLanguageWalkTest, TheWebsiteSearchPageHasNoControlOverAnotherInEachLanguage)
{
    const ModalHook saved = CurrentModalHook();
    for (const char *language : kLanguages) {
        SetIni("IDE", "Language", QLatin1String(language));
        TfrmMain &f = CreateShown();
        ASSERT_TRUE(dm && dm->db.Connected()) << language;
        QStringList faults;
        bool looked = false;
        SetModalHook([&](QDialog &d) {
            d.show();
            Settle();
            auto *page = d.findChild<QWidget *>(QStringLiteral("tsSearch"));
            auto *example = d.findChild<QPushButton *>(QStringLiteral("btnShowExample"));
            auto *tabs = page ? qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()) : nullptr;
            if (tabs && example) {
                tabs->setCurrentWidget(page);
                for (const char *state : {"example hidden", "example shown"}) {
                    Settle();
                    for (const QString &o : OverlappingSiblings(page))
                        faults << QLatin1String(state) + QStringLiteral(": ") + o;
                    if (const QString stem = qEnvironmentVariable("QV_SCREENSHOT"); !stem.isEmpty())
                        d.grab().save(stem + QLatin1Char('-') + QLatin1String(language) + (looked ? "-shown" : "-hidden") +
                                      QStringLiteral(".png"));
                    if (!looked)
                        example->click();
                    looked = true;
                }
            }
            d.hide();
            return int(mrCancel);
        });
        f.Action(QStringLiteral("mnuWebsiteOptions"))->trigger();
        SetModalHook(saved);
        ASSERT_TRUE(looked) << language << ": the Search page was not found";
        EXPECT_TRUE(faults.isEmpty()) << language << "\n" << faults.join(u'\n').toStdString();
    }
}

// Captions the window and the website options make themselves, outside the main text table:
// each shows the language's own text, read from the window as the author meets it.
TEST_F(UiLanguageWalkTest, CaptionsOutsideTheTextTableFollowTheLanguage)
{
    const ModalHook saved = CurrentModalHook();
    for (const char *language : kLanguages) {
        const QHash<QString, QString> table = Table(QLatin1String(language));
        SetIni("IDE", "Language", QLatin1String(language));
        TfrmMain &f = CreateShown();
        ASSERT_TRUE(dm && dm->db.Connected()) << language;

        auto *noSend = qobject_cast<QCheckBox *>(f.Control(QStringLiteral("xbxTrDoNotSend")));
        ASSERT_TRUE(noSend) << language;
        auto heading = [](QTableWidget *grid, int column) {
            const QTableWidgetItem *item = grid ? grid->horizontalHeaderItem(column) : nullptr;
            return item ? item->text() : QString();
        };
        const QString stem = qEnvironmentVariable("QV_SCREENSHOT");
        auto shot = [&stem, language](QWidget *w, const char *what) {
            if (!stem.isEmpty() && w)
                w->grab().save(stem + QLatin1Char('-') + QLatin1String(language) + QLatin1Char('-') + QLatin1String(what) +
                               QStringLiteral(".png"));
        };
        if (!stem.isEmpty()) {
            f.pcMain->setCurrentWidget(f.tsIndexMain);
            Settle();
            shot(&f, "index");
            shot(noSend->parentWidget(), "trprops");
        }
        QString picture;
        SetModalHook([&picture, &shot](QDialog &d) {
            d.show();
            Settle();
            if (auto *example = d.findChild<QPushButton *>(QStringLiteral("btnShowExample")))
                example->click();
            if (auto *img = d.findChild<QLabel *>(QStringLiteral("imgPhrase")); img && !img->pixmap().isNull()) {
                picture = img->accessibleName();
                if (auto *page = d.findChild<QWidget *>(QStringLiteral("tsSearch"))) {
                    qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget())->setCurrentWidget(page);
                    Settle();
                }
                shot(&d, "search");
            }
            d.hide();
            return int(mrCancel);
        });
        f.Action(QStringLiteral("mnuWebsiteOptions"))->trigger();
        SetModalHook(saved);

        const struct {
            const char *what;
            QString shown;
            const char *key;
        } cases[] = {
            {"Translations tab, page properties", noSend->text(), "IDS_DO_NOT_SEND_TO_TRANSLATOR"},
            {"Index tab, pages' title heading", heading(f.gridIndexTopicsUsed, 0), "IDS_TITLE"},
            {"Index tab, pages' context string heading", heading(f.gridIndexTopicsUsed, 1), "IDS_CONTEXT_STRING"},
            {"Index tab, keywords heading", heading(f.gridShowAllKeywords, 0), "IDS_KEYWORD"},
            {"page properties, keywords heading", heading(f.findChild<QTableWidget *>(QStringLiteral("gridKeywords")), 0),
             "IDS_KEYWORD"},
            {"website options, highlight example", picture, "IDS_HIGHLIGHT_EXAMPLE_TEXT"},
        };
        for (const auto &c : cases) {
            ASSERT_TRUE(table.contains(QLatin1String(c.key))) << language << ": " << c.key;
            EXPECT_EQ(Bare(c.shown), table.value(QLatin1String(c.key))) << language << ": " << c.what;
        }
    }
}

// The main window fits the screen it starts on in every language (the offscreen screen, smaller
// than its pages need in most languages, and a real one below): its pages keep the room they
// need and scroll where the screen is too small, rather than the window reaching past the
// screen's edge.
// The window's size with its frame when the page it shows has the room it needs.
QSize WholeWindow(TfrmMain &f)
{
    auto *client = f.findChild<QScrollArea *>(QStringLiteral("sbxClient"));
    if (!client || !client->widget())
        return {};
    const QSize frame = f.frameGeometry().size() - f.size();
    return client->widget()->minimumSizeHint() + (f.size() - client->size()) + frame;
}

void ExpectTheMainWindowFitsItsScreen(TfrmMain &f, const char *language)
{
    Settle();
    const QRect area = f.screen()->availableGeometry();
    const QSize frame = f.frameGeometry().size() - f.size();
    const QSize smallest = f.minimumSizeHint().expandedTo(f.minimumSize()) + frame;
    EXPECT_LE(smallest.width(), area.width()) << language;
    EXPECT_LE(smallest.height(), area.height()) << language;
    f.resize(f.minimumSizeHint());
    Settle();
    EXPECT_LE(f.frameGeometry().width(), area.width()) << language;
    EXPECT_LE(f.frameGeometry().height(), area.height()) << language;
    auto *client = f.findChild<QScrollArea *>(QStringLiteral("sbxClient"));
    ASSERT_TRUE(client && client->widget()) << language;
    const QSize pages = client->widget()->minimumSizeHint();
    EXPECT_GE(client->widget()->width(), pages.width()) << language << ": the pages are squeezed";
    EXPECT_GE(client->widget()->height(), pages.height()) << language << ": the pages are squeezed";
    // The Help Text page, which the window starts on, needs no more than a screen of 1,024 by
    // 768 (with the menus, tool bars, status bar and a frame), so there it does not scroll.
    EXPECT_EQ(f.pcMain->currentWidget(), f.tsContentsTopics) << language;
    const QSize whole = WholeWindow(f);
    EXPECT_LE(whole.width(), 1024) << language;
    EXPECT_LE(whole.height(), 768 - 30) << language << ": leaves no room for a title bar";
}

TEST_F(UiLanguageWalkTest, MainWindowFitsTheScreenItStartsOnInEachLanguage)
{
    for (const char *language : kLanguages) {
        SetIni("IDE", "Language", QLatin1String(language));
        ExpectTheMainWindowFitsItsScreen(CreateShown(), language);
    }
}

// Every tab of the main window, and every page of its Translations tab, needs no more than a
// screen of 1,024 by 768 in every language: the translated page's buttons and its original's
// row side by side (German 1,113 pixels wide), the documentation's and the web site's titles
// with a row for each group's heading (833 and 757 tall), the status rows (743 tall) and the
// index's show buttons beside its current keyword and page (Italian 1,042 wide) made them
// scroll.
TEST_F(UiLanguageWalkTest, EveryTabOfTheMainWindowFitsAScreenOf1024By768InEachLanguage)
{
    SetIni("IDE", "ShowTasks", QStringLiteral("1"));
    for (const char *language : kLanguages) {
        SetIni("IDE", "Language", QLatin1String(language));
        TfrmMain &f = CreateShown();
        ASSERT_TRUE(dm && dm->db.Connected()) << language;
        ASSERT_TRUE(f.pcMain->isTabVisible(f.pcMain->indexOf(f.tsTasks))) << language;
        int looked = 0;
        const auto expectFits = [&](const QString &where) {
            Settle();
            const QSize whole = WholeWindow(f);
            ASSERT_TRUE(whole.isValid()) << where.toStdString();
            EXPECT_LE(whole.width(), 1024) << language << " " << where.toStdString();
            EXPECT_LE(whole.height(), 768 - 30) << language << " " << where.toStdString() << ": leaves no room for a title bar";
            ++looked;
        };
        for (int i = 0; i < f.pcMain->count(); ++i) {
            if (!f.pcMain->isTabVisible(i))
                continue;
            f.pcMain->setCurrentIndex(i);
            if (f.pcMain->widget(i) != f.tsTranslations) {
                expectFits(f.pcMain->widget(i)->objectName());
                continue;
            }
            for (int j = 0; j < f.pcTranslations->count(); ++j)
                if (f.pcTranslations->isTabVisible(j)) {
                    f.pcTranslations->setCurrentIndex(j);
                    expectFits(f.pcTranslations->widget(j)->objectName());
                }
        }
        EXPECT_GE(looked, 11) << language;
    }
}

// On a real screen: the offscreen platform's screen (800 by 600) is smaller than some
// windows need, and a window never grows beyond its screen.
TEST_F(UiLanguageWalkTest, EveryDialogTheMenusOpenFitsItsTextsInEachLanguageOnScreen)
{
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "needs a screen of a desktop's size (the _x11 entry)";
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFile::exists(sample));
    TTables tables;
    const QHash<QString, QString> english = Table(QStringLiteral("English"));
    ASSERT_GT(english.size(), 1000);
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        tables.englishKeys.insert(it.value(), it.key());

    QStringList faults;
    const MessageBoxHook savedBoxes = CurrentMessageBoxHook();
    const ModalHook savedModal = CurrentModalHook();
    for (const char *language : kLanguages) {
        tables.language = Table(QLatin1String(language));
        TLook look(QLatin1String(language), tables);
        QDir(Dir() + QStringLiteral("/Welcome")).removeRecursively();
        QDir().mkpath(Dir() + QStringLiteral("/Welcome"));
        const QString copy = Dir() + QStringLiteral("/Welcome/Welcome.mdb");
        ASSERT_TRUE(QFile::copy(sample, copy));
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        SetIni("IDE", "LastProject", copy);
        SetIni("IDE", "Language", QLatin1String(language));
        TfrmMain &f = Create();
        f.resize(1280, 900);
        f.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(dm && dm->db.Connected()) << language;
        f.SaveAllWithoutAsking = true;

        SetMessageBoxHook([](const MessageBoxRequest &r) {
            switch (r.flags & MB_TYPEMASK) {
            case MB_YESNO:
            case MB_YESNOCANCEL: return int(IDNO);
            case MB_OKCANCEL:
            case MB_RETRYCANCEL: return int(IDCANCEL);
            case MB_ABORTRETRYIGNORE: return int(IDABORT);
            default: return int(IDOK);
            }
        });
        // The dialog being looked at is left open until the look is done.
        QPointer<QDialog> inspecting;
        SetModalHook([&look, &inspecting](QDialog &d) {
            inspecting = &d;
            d.show();
            Settle();
            look.Window(&d);
            d.hide();
            inspecting = nullptr;
            return int(mrCancel);
        });
        SetShellOpenHook([](const QString &) { return true; });
        QTimer unblock;
        unblock.setInterval(100);
        QObject::connect(&unblock, &QTimer::timeout, [&inspecting] {
            if (QWidget *w = QApplication::activePopupWidget())
                w->close();
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()); d && d != inspecting)
                d->reject();
        });
        unblock.start();

        look.Window(&f);
        for (QAction *top : f.menuBar()->actions())
            if (top->menu() && top->isVisible()) {
                look.Text(&f, top, top->text(), true);
                look.Menu(&f, top->menu());
            }

        QList<QAction *> items;
        std::function<void(QMenu *)> collect = [&](QMenu *menu) {
            emit menu->aboutToShow();
            for (QAction *a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || qobject_cast<QWidgetAction *>(a))
                    continue;
                if (a->menu())
                    collect(a->menu());
                else
                    items << a;
            }
            emit menu->aboutToHide();
        };
        for (QAction *top : f.menuBar()->actions())
            if (top->menu() && top->isVisible() && top->isEnabled())
                collect(top->menu());
        items.removeAll(f.Action(QStringLiteral("mnuFileExit")));
        for (QAction *a : std::as_const(items)) {
            if (!a->isEnabled() || !f.isVisible())
                continue;
            QSet<QWidget *> before;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    before.insert(w);
            a->trigger();
            QCoreApplication::processEvents();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && !before.contains(w) && !qobject_cast<QMenu *>(w)) {
                    look.Window(w);
                    w->close();
                }
            QCoreApplication::processEvents();
        }
        unblock.stop();
        SetShellOpenHook({});
        SetModalHook(savedModal);
        SetMessageBoxHook(savedBoxes);
        frm.reset();
        QStringList mine(look.Faults().cbegin(), look.Faults().cend());
        mine.sort();
        faults << mine;
    }
    std::printf("%lld faults\n", qint64(faults.size()));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
