// The HTML Help index file (".hhk") of the project and of a translation, and the repair
// that turns an index whose closing list tags outnumber its opening ones into a flat list.

#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "compiler/qv_HtmlHelpLists.h"
#include "compiler/qv_KeywordTree.h"

#include "common/KxIni.h"
#include "common/qv_HtmlEntities.h"
#include "common/qv_Log.h"
#include "common/qv_PageImages.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <algorithm>

namespace qv {

namespace {

// Two spaces per level plus two, so level 0 is indented by 2 spaces and level 2 by 6.
QString IndexIndent(int level) { return QString(2 * (level + 1), QLatin1Char(' ')); }

// The clock can be replaced through HtmlCompileSeams, which gives date variables in keywords and
// titles a fixed value. Without a replacement the current time is used.
QDateTime IndexListNow() { return HtmlCompileSeams().Now ? HtmlCompileSeams().Now() : QDateTime::currentDateTime(); }

// What the link loop in Run needs to know of a page. The same record serves rows of Topics, Popups
// and TranslatedTopics.
struct PageFlags {
    bool Revised = false, ExcludeHtmlHelp = false, ExcludeWxWidgets = false;
    QString Title;
};

// Reads a whole table at once so that Run can look pages up without a query per link. The keys are
// lower-cased context strings, so every lookup must lower-case its own string too. titleField
// names the title column, which differs between the project and translation tables.
QHash<QString, PageFlags> ReadPagesByContextString(Connection *c, const QString &table, const QString &titleField)
{
    QHash<QString, PageFlags> pages;
    DataSet q(c);
    q.SetCommandText(QStringLiteral("select * from ") + table);
    q.Open();
    // Looked for once before the loop, since not every table need have the column. Where it is
    // missing, Revised stays false and no page is held back by it.
    const bool revised = q.FindField(QStringLiteral("Revised")) != nullptr;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString cs = q.FieldByName(u"ContextString").AsString().toLower();
        // The first row with a context string wins; later ones that differ only in letter case, or
        // not at all, are ignored.
        if (pages.contains(cs))
            continue;
        PageFlags f;
        f.Revised = revised && q.FieldByName(u"Revised").AsBoolean();
        f.ExcludeHtmlHelp = q.FieldByName(u"ExcludeHtmlHelp").AsBoolean();
        f.ExcludeWxWidgets = q.FieldByName(u"ExcludeWxWidgets").AsBoolean();
        f.Title = q.FieldByName(titleField).AsString();
        pages.insert(cs, f);
    }
    return pages;
}

// Gives an empty string when the data set is closed, has no rows or lacks the field. Run can
// therefore ask for the translation's settings even when no translation is open.
QString TextOf(DataSet &ds, const char16_t *field)
{
    if (!ds.Active() || ds.IsEmpty() || !ds.FindField(QString::fromUtf16(field)))
        return {};
    return ds.FieldByName(field).AsString();
}

// The state of one index being written. Run sets the flags, ext, enc and lid before the first call
// of Converted, which depends on them. lines and lost only grow, so each object serves for a
// single Run.
struct IndexWriter {
    IndexWriter(TfrmCompile &dialog, bool translation) : d(dialog), tr(translation) {}
    TfrmCompile &d;
    bool tr = false;
    bool wx = false, unicode = false, merged = false;
    QString ext, lid;
    THtmlListEncoding enc;
    bool lost = false; // a name lost characters in its conversion
    QStringList lines;

    QString P(int n) const { return d.MainWindow().GetProjectProperty(n); }
    // The popups are written as HTML pages of their own (property 53, "Html" when unset).
    bool HtmlPopupFilesCompiled() const
    {
        const QString kind = P(53).trimmed();
        return kind.isEmpty() || kind == QLatin1String("Html");
    }

    // Makes a keyword or title fit for a quoted value. Variables are replaced first, so that their
    // values go through the same conversion as the rest of the text. Then one of three ways is
    // taken: HTML codes for a Unicode book, the language's own table, or the code page of the
    // file.
    QString Converted(const QString &raw, const QString &pageTitle = QString())
    {
        TopicVariableFields f;
        f.Title = pageTitle;
        QString text = d.ReplaceAllDmVariables(ReplaceTopicVariables(raw, f, IndexListNow()));
        if (unicode)
            return GetHtmlCodesForWideString(text);
        if (!ConvertByLanguage(lid, text, enc)) {
            // The loss has to be kept in the member. Once a character has become "?" the text
            // encodes without trouble, and SaveListLines could no longer notice it.
            text = ToListCodePage(text, enc, &lost);
            // Comes after the code page step, so entities are made only from the characters that
            // step kept. Texts converted by a language table never get here.
            if (P(pp::DiacriticsToEntities) == QLatin1String("Yes"))
                text = ConvertDiactricsToHtml(text);
        }
        // A quote would end the value early and break the entry.
        text.replace(QLatin1Char('"'), QLatin1String("''"));
        return text;
    }

    // Collects the whole index in lines and writes it only at the end, so an exception while the
    // keywords are gathered leaves an existing file as it was. Exceptions are logged and turned
    // into false.
    bool Run(const QString &fileName)
    {
        const QString routine = tr ? QStringLiteral("SaveTrHtmlHelpIndex") : QStringLiteral("SaveHtmlHelpIndex");
        try {
            LogMessage(QStringLiteral("TfrmCompile.") + routine + QStringLiteral(": ") + fileName);
            Tdm &dm = d.DataModule();
            TDataHost &mw = d.MainWindow();
            // The kind of output follows from the tab that is open in the dialog, so the tab must
            // not change before this point. Unicode contents are possible only for wxWidgets.
            wx = d.pcNav->currentWidget() == d.tsWxWidgets;
            unicode = wx && d.HtmlOptions(THtmlTab::WxWidgets).ContentsAsUnicode;
            merged = P(pp::MergedHtmlHelp) == QLatin1String("Y");
            ext = mw.kxIni ? mw.kxIni->DefaultHtmlExtension : QStringLiteral(".htm");
            const QString charset = tr ? TextOf(dm.dsTr, u"FontCharset") : P(pp::HelpCharset);
            // Needed before any text is converted: Converted uses its code page, and the Font
            // parameter below its character set number.
            enc = HtmlListEncoding(charset, unicode);
            // The language test reads the translation project's row whatever is compiled.
            lid = TextOf(dm.dsTr, u"LID");
            LogMessage(routine + QStringLiteral(" CharSet=") + QString::number(enc.CharsetNumber));
            lines << QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\"><html><head><meta name=\"GENERATOR\" content=\"") +
                         d.Host().ProductTitle + QStringLiteral("\"><!-- Sitemap 1.0 --></head><body>");
            lines << QStringLiteral("<object type=\"text/site properties\">");
            if (merged)
                lines << QStringLiteral("  <param name=\"WindowName\" value=\"$global_Main\">");
            // Without a character set no Font parameter is written. With one, the value joins
            // three parts by commas: font Arial, size 9 and number 204 give "Arial,9,204".
            if (!charset.isEmpty()) {
                const QString font = tr ? TextOf(dm.dsTr, u"FontName") : P(pp::DialogFontName);
                const QString size = tr ? TextOf(dm.dsTr, u"FontSize") : P(pp::DialogFontSize);
                lines << QStringLiteral("  <param name=\"Font\" value=\"") + font + QLatin1Char(',') + size + QLatin1Char(',') +
                             QString::number(enc.CharsetNumber) + QStringLiteral("\">");
            }
            lines << QStringLiteral("</object>") << QStringLiteral("<UL>");

            // The project's rows are read for a translation as well, because the links, frame,
            // window and comment of an entry come from them. The translation supplies only the
            // tree and the names.
            const std::vector<KeyRow> base = ReadKeys(&dm.db, false);
            // Holds pointers into base, so base must not be changed or go out of scope while the
            // map is in use.
            QHash<int, const KeyRow *> baseById;
            for (const KeyRow &r : base)
                baseById.insert(r.Id, &r);
            std::vector<KeyRow> translatedRows;
            KeyTree tree;
            if (tr) {
                translatedRows = LoadTrVIndexTree(tree);
            } else {
                tree = BuildTree(base, false);
                // Sorting is optional here, while LoadTrVIndexTree sorts the translated tree in
                // any case.
                if (P(pp::SortIndexAutomatically) == QLatin1String("Yes"))
                    SortByKeyword(tree);
            }
            // Filled only after translatedRows has its final content, because it points into that
            // vector. For the project's own index it stays empty.
            QHash<int, const KeyRow *> trById;
            for (const KeyRow &r : translatedRows)
                trById.insert(r.Id, &r);

            QHash<QString, PageFlags> pages = ReadPagesByContextString(&dm.db, QStringLiteral("Topics"), QStringLiteral("Title"));
            // A keyword may lead to a popup: the compiled file holds the HTML popups' own
            // pages, by the same name as a page of the popup's context string.
            if (!wx && HtmlPopupFilesCompiled()) {
                const QHash<QString, PageFlags> popups = ReadPagesByContextString(&dm.db, QStringLiteral("Popups"), QStringLiteral("Title"));
                // A page takes precedence over a popup with the same context string.
                for (auto it = popups.begin(); it != popups.end(); ++it)
                    if (!pages.contains(it.key()))
                        pages.insert(it.key(), it.value());
            }
            QHash<QString, PageFlags> trPages;
            // When the translated pages are not open, trPages stays empty and the links get the
            // project's titles.
            if (tr && dm.dsTrT.Active())
                trPages = ReadPagesByContextString(dm.dsTrT.GetConnection(), QStringLiteral("TranslatedTopics"),
                                                   QStringLiteral("TranslatedTitle"));

            // The keyword links read once, each keyword's in the table's order.
            QHash<QString, QStringList> links;
            {
                DataSet qKT(&dm.db);
                qKT.SetCommandText(QStringLiteral("select Keyword, ContextString from KeysTopics"));
                qKT.Open();
                // The keyword is case-folded here and again at the lookup, so links are found even
                // if the two tables differ in letter case.
                for (qKT.First(); !qKT.Eof(); qKT.Next())
                    links[qKT.FieldByName(u"Keyword").AsString().toCaseFolded()] << qKT.FieldByName(u"ContextString").AsString();
            }
            // The level of the last keyword written. Skipped keywords leave it alone, because it
            // is set only at the end of the loop body.
            int memory = 0;
            for (const int n : tree.Order()) {
                ProcessMessages();
                const KeyNode &node = tree.Nodes[size_t(n)];
                const KeyRow *k = baseById.value(node.Id);
                // Links and parameters hang on the project's row, so a node without one has
                // nothing to lead to and is logged and passed over.
                if (!k) {
                    LogMessage(QStringLiteral("The index keyword has no row: ") + QString::number(node.Id));
                    continue;
                }
                const QString keyword = k->Keyword;
                // For a translation the filter is given the project's keyword, not the translated
                // text, so one rule holds for every language.
                if (!d.IncludeKeyword(tr ? keyword : node.Text, QStringLiteral("HtmlHelp")))
                    continue;
                d.labStatus->setText(LoadStrW(QStringLiteral("IDS_KEYWORD")) + QStringLiteral(": ") + node.Text);
                const int L = node.Level;
                if (memory == 0)
                    memory = L;
                // Closes one list for each level between the last keyword and this one. After a
                // keyword on level 3, one on level 1 writes two closing tags; one on the same or a
                // deeper level writes none.
                for (int i = L; i < memory; ++i) {
                    lines << QStringLiteral("</UL>");
                    LogMessage(QStringLiteral("  <-/UL"));
                }
                const QString in = IndexIndent(L);
                lines << in + QStringLiteral("<LI><OBJECT type=\"text/sitemap\">");
                // A translated entry falls back to the text of its node when its ID has no
                // translated row.
                const QString nameSource = tr ? (trById.contains(node.Id) ? trById.value(node.Id)->Translated : node.Text) : keyword;
                lines << in + QStringLiteral(" <param name=\"Name\" value=\"") + Converted(nameSource) + QStringLiteral("\">");
                // The first Name parameter is the keyword itself. Each link then adds a pair, the
                // page's title as Name and its file as Local, so a keyword with three usable links
                // has four Name parameters.
                for (const QString &cs : links.value(keyword.toCaseFolded())) {
                    const auto page = pages.constFind(cs.toLower());
                    if (page == pages.constEnd()) {
                        LogMessage(QStringLiteral("Index link to a page that does not exist left out: ") + keyword + QStringLiteral(" -> ") + cs);
                        continue;
                    }
                    // Left out without a log line, unlike a link whose page does not exist.
                    if (page->Revised)
                        continue;
                    // The title as the contents file writes it: variables replaced, converted,
                    // its quotes made harmless.
                    QString title;
                    bool translated = false;
                    if (tr) {
                        const auto tp = trPages.constFind(cs.toLower());
                        if (tp != trPages.constEnd()) {
                            // In a translation the flags of the translated row decide, and which
                            // of the two counts depends on the kind of output.
                            if (wx ? tp->ExcludeWxWidgets : tp->ExcludeHtmlHelp)
                                continue;
                            // The title is passed twice: as the text to convert and as the page
                            // title that variables inside it can refer to.
                            title = Converted(tp->Title, tp->Title);
                            translated = true;
                        }
                    } else if (wx ? page->ExcludeWxWidgets : page->ExcludeHtmlHelp) {
                        continue;
                    }
                    if (!translated)
                        title = Converted(page->Title, page->Title);
                    lines << in + QStringLiteral(" <param name=\"Name\" value=\"") + title + QStringLiteral("\">");
                    // The context string is written as the link table spells it; only the lookup
                    // used lower case. "Intro" with ".htm" gives "Intro.htm".
                    lines << in + QStringLiteral(" <param name=\"Local\" value=\"") + cs + ext + QStringLiteral("\">");
                }
                if (!k->Frame.isEmpty())
                    lines << in + QStringLiteral(" <param name=\"FrameName\" value=\"") + k->Frame + QStringLiteral("\">");
                // In a merged project the window name gets the same prefix as the one in the
                // file's head, so "Side" becomes "$global_Side".
                if (!k->Window.isEmpty())
                    lines << in + QStringLiteral(" <param name=\"WindowName\" value=\"") + (merged ? QStringLiteral("$global_") : QString()) +
                                 k->Window + QStringLiteral("\">");
                if (!k->Comment.isEmpty())
                    lines << in + QStringLiteral(" <param name=\"Comment\" value=\"") + k->Comment + QStringLiteral("\">");
                lines << in + QStringLiteral(" </OBJECT>");
                LogMessage(QStringLiteral("This Level: ") + QString::number(L) + QStringLiteral(", LastLevel=") + QString::number(memory) +
                           QStringLiteral(" : ") + node.Text);
                // The list for the children opens after the entry's object is finished, and the
                // children follow next in the order. The closing loop above ends it when a later
                // keyword returns to a lower level.
                if (tree.HasChildren(n)) {
                    lines << QStringLiteral("<UL>");
                    LogMessage(QStringLiteral("  UL->"));
                }
                memory = L;
            }
            lines << QStringLiteral("</UL></body></html>");
            bool lossy = false;
            // Passing lost adds what Converted lost to what the encoding of the file loses, so
            // lossy covers both.
            if (!SaveListLines(lines, fileName, enc, &lossy, lost))
                throw std::runtime_error(("Cannot write " + fileName).toStdString());
            // The author is warned only when the file has really been saved; a failed save has
            // already left through the exception.
            if (lossy)
                WarnListCharactersLost(fileName, enc.FileCodePage());
            // Only a saved project index clears the flag. A translation's index or a failed save
            // leaves it as it was.
            if (!tr)
                d.MainWindow().SetProjectProperty(pp::IndexChanged, QStringLiteral("No"));
            return true;
        } catch (const std::exception &e) {
            LogErrorLine(routine, QString::fromUtf8(e.what()));
            return false;
        }
    }

    // The translated keyword tree, sorted, without repeated keywords; also fills the
    // dialog's keyword list.
    std::vector<KeyRow> LoadTrVIndexTree(KeyTree &tree)
    {
        std::vector<KeyRow> rows;
        try {
            LogMessage(QStringLiteral("LoadTrVIndexTree"));
            Tdm &dm = d.DataModule();
            // The connection of the open keyword data set is preferred; the translation database
            // is the fallback when that data set has none.
            Connection *c = dm.dsTrK.GetConnection() ? dm.dsTrK.GetConnection() : &dm.dbTr;
            rows = ReadKeys(c, true);
            tree = BuildTree(rows, true);
            LogMessage(QStringLiteral("vtDb now loaded, TotalCount=") + QString::number(tree.Nodes.size()));
            LogMessage(QStringLiteral("Finished loading nodes"));
            // Has to run before the list below is filled, so that the dialog shows the keywords in
            // the order in which Run writes them.
            SortByTextWithoutRepeats(tree);
            d.vtI.clear();
            for (const int n : tree.Order())
                d.vtI << tree.Nodes[size_t(n)].Text;
        } catch (const std::exception &e) {
            LogErrorLine(QStringLiteral("LoadTrVIndexTree"), QString::fromUtf8(e.what()));
        }
        return rows;
    }
};

} // namespace

// A fresh writer for each call, so that no lines or loss flag of an earlier index are carried
// over.
bool TfrmCompile::SaveHtmlHelpIndex(const QString &fileName)
{
    IndexWriter w(*this, false);
    return w.Run(fileName);
}

bool TfrmCompile::SaveTrHtmlHelpIndex(const QString &fileName)
{
    IndexWriter w(*this, true);
    return w.Run(fileName);
}

// Returns true when the file needed no repair as well as after a successful one; false means it
// could not be read or written. Only a surplus of closing tags is acted on.
bool TfrmCompile::PostProcessHHKFile(const QString &fileName)
{
    try {
        LogMessage(QStringLiteral("TfrmCompile.PostProcessHHKFile: ") + fileName);
        // The index is read and written back in the encoding its writer used.
        const QString charset = TranslationCompiled() ? TextOf(m_dm.dsTr, u"FontCharset") : P(pp::HelpCharset);
        THtmlListEncoding enc = HtmlListEncoding(charset, false);
        bool utf8 = false;
        QStringList lines = ReadListLines(fileName, enc.FileCodePage(), &utf8);
        // Whether the file is UTF-8 is learned from its byte-order mark, not from the settings, so
        // a file that had the mark gets it again when saved.
        enc.Utf8 = utf8;
        const int open = CountOpenLists(lines), close = CountCloseLists(lines);
        // With 3 opening and 5 closing tags the difference is 2, which is logged, and then all 8
        // tags go, not just the 2.
        if (close > open) {
            const QString oops = QStringLiteral("OOPS - PostProcessHHKFile should not be doing this. There are ") + QString::number(close - open) +
                                 QStringLiteral(" </UL> extra tags.");
            SiMain().LogError(oops);
            LogMessage(oops);
            // Only the tags are cut out and the rest of each line stays, so "</UL></body></html>"
            // still ends the document. A line that held nothing but a tag remains as an empty one.
            for (QString &l : lines) {
                l.remove(QLatin1String("</UL>"), Qt::CaseInsensitive);
                l.remove(QLatin1String("<UL>"), Qt::CaseInsensitive);
            }
            if (!SaveListLines(lines, fileName, enc))
                throw std::runtime_error(("Cannot write " + fileName).toStdString());
        }
        return true;
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("PostProcessHHKFile"), QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace qv
