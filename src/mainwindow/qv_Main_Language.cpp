// The UI language: reading the text tables and applying them to the main window.

#include "mainwindow/qv_Main.h"
#include "tools/qv_DeleteAll.h"
#include "tools/qv_Find.h"

#include "common/qv_generic.h"
#include "mainwindow/qv_Main_TextTable.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_TrPages.h"

#include "mainwindow/settings/qv_MainProps.h"
#include "mainwindow/settings/qv_MainPropsHtmlHelp.h"
#include "mainwindow/settings/qv_MainPropsWinHelp.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTranslator>

namespace qv {

namespace {

// A text table by key (upper case), the first entry of a key winning, as the lookups read it.
QHash<QString, QString> TableByKey(const QStringList &list)
{
    QHash<QString, QString> h;
    h.reserve(list.size());
    for (const QString &line : list) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).toUpper();
        if (!h.contains(key))
            h.insert(key, line.mid(eq + 1));
    }
    return h;
}

// The English table, which gives every row its default text.
const QHash<QString, QString> &EnglishTable()
{
    static const QHash<QString, QString> table = [] {
        QStringList l;
        LoadUITextTable(QStringLiteral("English"), l);
        return TableByKey(l);
    }();
    return table;
}

QString EnglishDefault(const char *key)
{
    // Three keys the English table lacks carry their own defaults.
    static const QHash<QString, QString> own = {
        {QStringLiteral("IDS_MENU_SET_PROJECT_TITLE"), QStringLiteral("Set Project Title")},
        {QStringLiteral("IDS_PASTE_AS_OLE_CONTAINER"), QStringLiteral("Paste as OLE Container")},
        {QStringLiteral("IDS_SAVE_NAVIGATION_TREE_AS_CSV"), QStringLiteral("Save Navigation Tree as a CSV file")},
    };
    const QString k = QLatin1String(key);
    const QString text = EnglishTable().value(k);
    return text.isEmpty() ? own.value(k) : text;
}

// LoadStrWDef over the current table read once into a hash: the current language's text,
// else the default (English) text.
class TTexts {
public:
    TTexts() : m_current(UIStrings ? TableByKey(*UIStrings) : QHash<QString, QString>()) {}
    QString operator()(const char *key) const
    {
        const QString text = m_current.value(QLatin1String(key));
        return text.isEmpty() ? EnglishDefault(key) : text;
    }

private:
    QHash<QString, QString> m_current;
};

QString CapitaliseAToZ(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace

namespace {

// A caption without its access key, closing colon and blanks: the form in which the
// platform's English captions are matched with the English texts of the text tables.
QString BareCaption(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    out = out.trimmed();
    if (out.endsWith(u':'))
        out.chop(1);
    return out.trimmed();
}

// A button caption wider than width broken into two lines at the blank that makes the longer
// line shortest; a caption that fits, or has no blank, stays as it is.
QString CaptionInTwoLines(const QString &caption, const QFontMetrics &metrics, int width)
{
    const auto wide = [&metrics](const QString &text) { return metrics.horizontalAdvance(BareCaption(text)); };
    if (wide(caption) <= width)
        return caption;
    qsizetype best = -1;
    int bestWide = 0;
    for (qsizetype i = caption.indexOf(u' '); i > 0; i = caption.indexOf(u' ', i + 1)) {
        const int longer = qMax(wide(caption.left(i)), wide(caption.mid(i + 1)));
        if (best < 0 || longer < bestWide) {
            best = i;
            bestWide = longer;
        }
    }
    if (best < 0)
        return caption;
    QString out = caption;
    out[best] = u'\n';
    return out;
}

// The platform's own dialogs (spelling, thesaurus) ask for their captions in the context
// "qv" by their English text; the answer is the text of the key whose English text it is,
// in the current UI language.
class TUITextTranslator final : public QTranslator {
public:
    void Load(const QStringList &english, const QStringList &current)
    {
        m_texts.clear();
        QHash<QString, QString> keys; // bare English text -> first key that has it
        for (const QString &line : english) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && !keys.contains(BareCaption(line.mid(eq + 1))))
                keys.insert(BareCaption(line.mid(eq + 1)), line.left(eq).toUpper());
        }
        QHash<QString, QString> texts;
        for (const QString &line : current) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && eq + 1 < line.size())
                texts.insert(line.left(eq).toUpper(), line.mid(eq + 1));
        }
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            if (const QString t = texts.value(it.value()); !t.isEmpty())
                m_texts.insert(it.key(), t);
    }
    bool isEmpty() const override { return m_texts.isEmpty(); }
    QString translate(const char *context, const char *source, const char * = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "qv") != 0 || !source)
            return {};
        const QString english = QString::fromUtf8(source);
        QString t = m_texts.value(BareCaption(english));
        if (t.isEmpty())
            return {};
        if (english.trimmed().endsWith(u':') && !t.endsWith(u':') && !t.endsWith(u'\uff1a'))
            t += QLatin1Char(':');
        return t;
    }

private:
    QHash<QString, QString> m_texts;
};

void UsePlatformCaptions(const QStringList *english, const QStringList *current)
{
    static TUITextTranslator *translator = nullptr;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!translator)
        translator = new TUITextTranslator;
    QCoreApplication::removeTranslator(translator);
    if (!english || !current || english->isEmpty())
        return;
    translator->Load(*english, *current);
    QCoreApplication::installTranslator(translator);
}

} // namespace

void TfrmMain::LoadLanguage(const QString &name, QStringList &list)
{
    try {
        LogMessage(QStringLiteral("LoadLanguage: ") + name);
        // No texts of an earlier language stay behind when this one has no table.
        list.clear();
        const QByteArray data = UITextTableData(name);
        if (data.isEmpty())
            throw Exception(QStringLiteral("Resource ") + name.toUpper() + QStringLiteral(" not found"));
        ReadUITextTable(data, list);
        // Qt's own file and print dialogs speak the same language.
        static const QHash<QString, QString> qtLocales = {
            {QStringLiteral("french"), QStringLiteral("fr")},     {QStringLiteral("german"), QStringLiteral("de")},
            {QStringLiteral("italian"), QStringLiteral("it")},    {QStringLiteral("spanish"), QStringLiteral("es")},
            {QStringLiteral("portuguese"), QStringLiteral("pt_BR")}, {QStringLiteral("polish"), QStringLiteral("pl")},
            {QStringLiteral("hungarian"), QStringLiteral("hu")},  {QStringLiteral("japanese"), QStringLiteral("ja")},
            {QStringLiteral("chinesesimplified"), QStringLiteral("zh_CN")},
            {QStringLiteral("chinesetraditional"), QStringLiteral("zh_TW")},
        };
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            UseQtTranslation(qtLocales.value(name.toLower()));
        if (name.compare(u"English", Qt::CaseInsensitive) != 0)
            LoadEnglish();
        else if (EnglishUIStrings)
            EnglishUIStrings->clear();
        UsePlatformCaptions(EnglishUIStrings, &list);
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        SiMain().LogError(QStringLiteral("LoadLanguage exception: ") + m);
        WriteLogLine(QStringLiteral("* LoadLanguage Exception: ") + m, 3);
    }
}

void TfrmMain::LoadEnglish()
{
    try {
        SiMain().LogMessage(QStringLiteral("LoadEnglish BEGIN"));
        if (!EnglishUIStrings)
            CreateUIStringLists();
        const QByteArray data = UITextTableData(QStringLiteral("English"));
        if (data.isEmpty())
            throw Exception(QStringLiteral("Resource ENGLISH not found"));
        EnglishUIStrings->clear();
        ReadUITextTable(data, *EnglishUIStrings);
        SiMain().LogMessage(QStringLiteral("LoadEnglish END"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadEnglish exception: ") + QString::fromUtf8(e.what()));
    }
}

int TfrmMain::TabPageCount(const QString &tab) const
{
    VirtualTree *t = tab == u"tsC" ? vtC : tab == u"tsP" ? vtP : tab == u"tsTrContents" ? vtTrT : vtTrP;
    return t ? t->TotalCount() : 0;
}

void TfrmMain::RefreshPageCountCaptions()
{
    try {
        const TTexts Text;
        for (const TTextRow &r : MainTextTable()) {
            if (r.special != TTextSpecial::Count || !r.captionKey)
                continue;
            const QString name = QLatin1String(r.control);
            if (QObject *control = m_controls.value(name))
                SetCaption(control, Text(r.captionKey) + QStringLiteral(" (") + QString::number(TabPageCount(name)) + QLatin1Char(')'));
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("RefreshPageCountCaptions exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::LoadInternationalStrings()
{
    BusyCursor busy;
    try {
        const TTexts Text;
        const bool english = Settings.Language.isEmpty() || Settings.Language == u"English";
        static const QHash<QString, QString> designCaptions = {
            {QStringLiteral("btnApplyToChildPages"), QStringLiteral("&Apply all these Property settings to all Child pages")},
            {QStringLiteral("btnRefresh"), QStringLiteral("Refresh from Original")},
            {QStringLiteral("btnEditOriginal"), QStringLiteral("Edit the Original")},
        };
        // Copied texts are taken once their sources have received theirs: a second pass.
        for (int pass = 0; pass < 2; ++pass) {
            for (const TTextRow &r : MainTextTable()) {
                const bool copies = r.captionFrom || r.hintFrom;
                if ((pass == 1) != copies)
                    continue;
                const QString name = QLatin1String(r.control);
                QObject *control = m_controls.value(name);
                if (!control)
                    continue;
                QObject *hintTarget = control;
                if (auto *m = qobject_cast<QMenu *>(control))
                    hintTarget = m->menuAction();

                if (r.captionKey) {
                    QString text = Text(r.captionKey);
                    if (r.special == TTextSpecial::Count)
                        text += QStringLiteral(" (") + QString::number(TabPageCount(name)) + QLatin1Char(')');
                    else if (r.special == TTextSpecial::Capitals)
                        text = CapitaliseAToZ(text);
                    text = QLatin1String(r.prefix ? r.prefix : "") + text + QLatin1String(r.suffix ? r.suffix : "");
                    if (english && designCaptions.contains(name))
                        text = designCaptions.value(name);
                    SetCaption(control, text);
                    if (name == u"tsContentsTopics")
                        LogMessage(QStringLiteral("tsContentsTopics.Caption=") + text);
                } else if (r.captionFrom) {
                    SetCaption(control, ControlCaption(QLatin1String(r.captionFrom)));
                }

                QString hint;
                bool setHint = false;
                if (r.hintKey) {
                    hint = Text(r.hintKey);
                    if (r.hintValue)
                        hint = FillPlaceholders(hint, QLatin1String(r.hintValue));
                    setHint = true;
                } else if (r.hintFrom) {
                    hint = ControlHintText(QLatin1String(r.hintFrom));
                    setHint = true;
                }
                if (setHint) {
                    if (auto *a = qobject_cast<QAction *>(hintTarget))
                        SetControlHint(a, hint);
                    else if (auto *w = qobject_cast<QWidget *>(hintTarget))
                        SetControlHint(w, hint);
                }
            }
        }

        // The buttons of a translated page's Properties tab stand one a row in its side of the
        // Help Text page: a caption longer than a line of them (German "Alle diese
        // Eigenschaftseinstellungen auf alle untergeordneten Seiten anwenden", 489 pixels) takes
        // two, so that it does not make the Translations tab wider than a screen of 1,024.
        for (const char *name : {"btnApplyToChildPages", "btnRefresh", "btnEditOriginal"})
            if (auto *b = qobject_cast<QPushButton *>(m_controls.value(QLatin1String(name))))
                b->setText(CaptionInTwoLines(b->text(), b->fontMetrics(), 300));

        // Items and buttons the table does not name: the window's own additions.
        static const struct {
            const char *control, *captionKey, *captionDefault, *suffix, *hintKey, *hintDefault;
        } extras[] = {
            {"mnuOpenAnotherTranslation", "IDS_OPEN_ANOTHER_TRANSLATION", "Open Another Translation", "", nullptr, nullptr},
            {"mnuFormatLine", "IDS_HORIZONTAL_LINE", "Horizontal Line", "...", nullptr, nullptr},
            {"mnuDisplaywxWidgetsHelp", "IDS_WXWIDGETS_HELP", "wxWidgets Help", "", nullptr, nullptr},
            {"mnuTrDisplaywxWidgetsHelp", "IDS_WXWIDGETS_HELP", "wxWidgets Help", "", nullptr, nullptr},
            {"mnuTemplates", "IDS_TEMPLATES", "Templates", "", nullptr, nullptr},
            {"AllPopups1", "IDS_ALL_POPUPS", "All Popups", "", nullptr, nullptr},
            {"xbxWxWidgets", "IDS_WXWIDGETS_HELP", "wxWidgets Help", "", nullptr, nullptr},
            {"xbxTrDoNotSend", "IDS_DO_NOT_SEND_TO_TRANSLATOR", "Do not send this page to the Translator", "", nullptr,
             nullptr},
            {"labTrRevision", "IDS_REVISION", "Revision", ":", nullptr, nullptr},
            {"btnCopyOriginalToTr", "IDS_COPY_ORIGINAL_TO_TRANSLATION", "Copy Original Text to the Translation", "", nullptr, nullptr},
            {"btnExit", nullptr, nullptr, nullptr, "IDS_EXIT", "Exit"},
            {"btnNavBack", nullptr, nullptr, nullptr, "IDS_BACK", "Back"},
            {"btnNavForward", nullptr, nullptr, nullptr, "IDS_FORWARD", "Forward"},
            {"btnSaveXML", nullptr, nullptr, nullptr, "IDS_SAVE", "Save"},
            {"btnXMLCut", nullptr, nullptr, nullptr, "IDS_CUT", "Cut"},
            {"btnXMLCopy", nullptr, nullptr, nullptr, "IDS_COPY", "Copy"},
            {"btnXMLPaste", nullptr, nullptr, nullptr, "IDS_PASTE", "Paste"},
            {"btnXMLUndo", nullptr, nullptr, nullptr, "IDS_UNDO", "Undo"},
            {"btnXMLRedo", nullptr, nullptr, nullptr, "IDS_REDO", "Redo"},
            {"btnXMLFind", nullptr, nullptr, nullptr, "IDS_FIND2", "Find"},
            {"btnXMLReplace", nullptr, nullptr, nullptr, "IDS_REPLACE_BTN", "Replace"},
            {"btnLiveLinks", nullptr, nullptr, nullptr, "IDS_LIVE_LINK_MODE_HINT",
             "Enter Live Link Navigation Mode, where you click a link and it responds as a live link."},
        };
        for (const auto &x : extras) {
            QObject *control = m_controls.value(QLatin1String(x.control));
            if (!control)
                continue;
            if (x.captionKey)
                SetCaption(control, LoadStrWDef(QLatin1String(x.captionKey), QLatin1String(x.captionDefault)) +
                                        QLatin1String(x.suffix));
            if (x.hintKey) {
                const QString hint = LoadStrWDef(QLatin1String(x.hintKey), QLatin1String(x.hintDefault));
                if (auto *w = qobject_cast<QWidget *>(control))
                    SetControlHint(w, hint);
            }
        }

        // Column headers of the trees and the task grid.
        auto header = [&Text](VirtualTree *t, int column, const char *key) {
            if (!t)
                return;
            while (t->Header.ColumnCount() <= column)
                t->Header.AddColumn(QString());
            t->Header.SetColumnText(column, Text(key));
        };
        header(vtNav, 1, "IDS_TITLE");
        header(vtP, 0, "IDS_POPUP_TITLE");
        header(vtTrT, 1, "IDS_TRANSLATED_TITLE");
        header(vtTrT, 2, "IDS_ORIGINAL_TITLE");
        header(vtTrT, 3, "IDS_REVISION");
        header(vtTrP, 1, "IDS_TRANSLATED_POPUP_TITLE");
        header(vtTrP, 2, "IDS_ORIGINAL_POPUP_TITLE");
        header(vtTrP, 3, "IDS_REVISION");
        static const char *const taskKeys[] = {"IDS_TODO", "IDS_DATE_DUE", "IDS_COMPLETED", "IDS_ADDED",
                                               "IDS_ASSIGNED_TO"};
        for (int i = 0; i < 5; ++i)
            gridTasks->setHorizontalHeaderItem(2 + i, new QTableWidgetItem(Text(taskKeys[i])));
        // The index tab's page lists, made before the language is read.
        if (gridIndexTopicsUsed)
            gridIndexTopicsUsed->setHorizontalHeaderLabels({Text("IDS_TITLE"), Text("IDS_CONTEXT_STRING")});
        if (gridShowAllKeywords)
            gridShowAllKeywords->setHorizontalHeaderLabels({Text("IDS_KEYWORD")});

        // Fields follow the width of their labels, from fixed base widths, so a second run
        // gives the same layout.
        if (auto *lab = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("labTrLanguage")))) {
            const int w = QVGetLabelWidth(lab->text());
            fldTrLanguageEdit->setFixedWidth(w > 51 ? 205 - (w - 51) : 205);
        }
        if (auto *lab = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("labIndexTopicsInfo")))) {
            if (lab->text() != u"This is a list of all Topics that use the current keyword")
                pnlIndexTopics->setMinimumHeight(266);
            else
                pnlIndexTopics->setMinimumHeight(0);
        }
        if (auto *img = qobject_cast<QWidget *>(m_controls.value(QStringLiteral("imgLocked"))))
            img->hide();
        if (auto *img = qobject_cast<QWidget *>(m_controls.value(QStringLiteral("imgUnlocked"))))
            img->hide();
        // The page-properties panel loads its own texts.
        if (frmMainProps && frmMainPropsGeneral) {
            frmMainProps->LoadInternationalStrings();
            frmMainPropsGeneral->LoadInternationalStrings();
        }
        // The HtmlHelp and WinHelp tabs of the panel.
        if (frmMainPropsHtmlHelp)
            frmMainPropsHtmlHelp->LoadInternationalStrings();
        if (frmMainPropsWinHelp)
            frmMainPropsWinHelp->LoadInternationalStrings();
        // The translation pages are made with the window, before its texts are read.
        TrPages().LoadInternationalStrings();
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        SiMain().LogError(QStringLiteral("LoadInternationalStrings exception: ") + m);
        WriteLogLine(QStringLiteral("LoadInternationalStrings Exception: ") + m, 3);
    }
}

void TfrmMain::ReLoadOtherFormsInternationalStrings()
{
    try {
        // The reused dialogs take the new language's texts.
        LogMessage(QStringLiteral("ReLoadOtherFormsInternationalStrings"));
        if (frmFind)
            frmFind->LoadInternationalStrings();
        if (frmDeleteAll)
            frmDeleteAll->LoadInternationalStrings();
        // Every translation page, sub-pages included.
        TrPages().LoadInternationalStrings();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ReLoadOtherFormsInternationalStrings exception: ") +
                          QString::fromUtf8(e.what()));
    }
}

} // namespace qv
