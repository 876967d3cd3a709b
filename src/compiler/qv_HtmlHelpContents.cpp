// The HTML Help contents file (".hhc") of the project and of a translation. The nesting of
// the sitemap lists is decided entry by entry from the entry's place in the tree and the
// flags of its siblings and ancestors; a final count appends the closing tags still owed.

#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "compiler/qv_HtmlHelpLists.h"

#include "common/KxIni.h"
#include "common/qv_HtmlEntities.h"
#include "common/qv_Log.h"
#include "common/qv_PageImages.h"
#include "common/qv_PageVariables.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CodePages.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QTabWidget>

namespace qv {

namespace {

const QString kHyphens(70, QLatin1Char('-'));
const QString kOpen = QStringLiteral("<UL>"), kClose = QStringLiteral("</UL>");

// The clock seam wins when it is set, so tests can fix the time that title variables see;
// otherwise the system clock is used.
QDateTime ListNow() { return HtmlCompileSeams().Now ? HtmlCompileSeams().Now() : QDateTime::currentDateTime(); }

// Two spaces for each level plus two more: level 0 gives two spaces, level 2 gives six.
QString Indent(int level) { return QString(2 * (level + 1), QLatin1Char(' ')); }

// Property lists can be shorter than the number asked for; a missing property reads as empty. The
// number must not be negative, as only the upper end is checked.
QString ContentsProp(const TContentsEntry &e, int n) { return n < e.Properties.size() ? e.Properties.at(n) : QString(); }

QString TrimLeft(const QString &s)
{
    // Strips leading spaces only. Tabs and trailing spaces stay, and a string of spaces alone
    // becomes empty.
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

// Properties 13 and 14: a stored date and time counts as empty.
QString Cleaned(const QString &value)
{
    const QString v = TrimLeft(value);
    // Both a colon and an upper-case " AM" or " PM" are needed. "1/2/2000 10:30:00 AM" is dropped,
    // while an address that merely contains a colon is kept.
    if (v.contains(QLatin1Char(':')) && (v.contains(QLatin1String(" PM")) || v.contains(QLatin1String(" AM"))))
        return {};
    return v;
}

// The prefix is joined after the upper-casing so that its "x" stays small: 0x400000 gives
// "0x400000" and zero gives "0x0".
QString HexOf(quint32 v) { return QStringLiteral("0x") + QString::number(v, 16).toUpper(); }

// Holds the state of one contents file. Run fills the settings, Head opens the page and the outer
// list, and Walk adds the entries to lines, with NestingStep and ClosingChain deciding the list
// tags between them. Nothing reaches the disk until Run saves lines. The dialog is held by
// reference and must outlive the writer.
struct ContentsWriter {
    ContentsWriter(TfrmCompile &dialog, bool translation) : d(dialog), tr(translation) {}
    TfrmCompile &d;
    bool tr = false;
    bool wx = false, unicode = false, merged = false;
    QString ext, folder, product;
    THtmlListEncoding enc;
    bool lost = false; // a title lost characters in its conversion
    QString lid;
    QStringList lines;
    TContentsTree tree;
    // The <UL> still owed after Merge has closed a list. The next Entry writes it in front of its
    // <LI> and clears it.
    QString pendingOpener;
    // Starts at -1, which no merge level equals, so the first merge entry at level 0 or 1 counts
    // as a change of level.
    int lastMergeLevel = -1;

    QString P(int n) const { return d.MainWindow().GetProjectProperty(n); }
    bool Y(int n) const { return P(n) == QLatin1String("Y"); }
    const TContentsEntry &N(int i) const { return tree.Nodes[size_t(i)]; }
    // The exclusion flag of the output being built. Revised is a separate flag that callers test
    // for themselves where it matters.
    bool Target(int i) const { return wx ? N(i).ExcludeWxWidgets : N(i).ExcludeHtmlHelp; }
    // A negative index has no entry behind it, so N() must not be called with it. ClosingChain can
    // reach such positions when it climbs past the top entries.
    bool HasRecord(int i) const { return i >= 0; }
    QString TitleOf(int i) const { return i >= 0 ? N(i).Title : QStringLiteral("nil"); }
    void Add(const QString &line) { lines << line; }
    void AddClose()
    {
        Add(kClose);
        LogMessage(QStringLiteral("Added </UL>"));
    }

    // Looks at no more than eight ancestors, nearest first, and tests their target flag but not
    // Revised. The entry's own flag is left to the caller.
    bool AncestorExcluded(int i) const
    {
        int p = N(i).Parent;
        for (int k = 0; k < 8 && p >= 0; ++k, p = N(p).Parent)
            if (Target(p))
                return true;
        return false;
    }

    // nil (kNil) when p has no children or is above the root.
    int LastIncludedChild(int p, int dflt) const
    {
        if (p == TContentsTree::kNil)
            return TContentsTree::kNil;
        const std::vector<int> &c = tree.ChildrenOf(p);
        if (c.empty())
            return TContentsTree::kNil;
        // Searches from the end for the last child that gets written. With children A, B and C
        // where C is excluded, the answer is B, so B is the one that closes the list.
        for (auto it = c.rbegin(); it != c.rend(); ++it)
            if (!Target(*it) && !N(*it).Revised)
                return *it;
        // With no child included the caller's default comes back. IsLast passes the entry itself,
        // which therefore counts as the last one.
        return dflt;
    }
    // The translation's counterpart ignores the exclusion flags: Walk writes every translated
    // entry first, and RemoveTrExcludedContentsEntries cuts the excluded ones from the saved file.
    // The last child in the tree is therefore the last one written.
    int LastUsableChild(int p) const
    {
        if (p == TContentsTree::kNil)
            return TContentsTree::kNil;
        const std::vector<int> &c = tree.ChildrenOf(p);
        if (c.empty())
            return TContentsTree::kNil;
        LogMessage(N(c.back()).Title + QStringLiteral(" is Useable"));
        return c.back();
    }
    bool IsLast(int x) const
    {
        // This is the normal way for a climb to end, not an error: ClosingChain catches the
        // exception, logs it and keeps the tags added so far.
        if (x == TContentsTree::kNil)
            throw std::runtime_error("the chain went above the tree's root");
        const int p = tree.ParentOf(x);
        return (tr ? LastUsableChild(p) : LastIncludedChild(p, x)) == x;
    }
    // The conditional closing tag of chain steps 1, 3 and 4.
    void CloseIfIncluded(int x)
    {
        // The position above the top entries has no flags to test and gets no tag here. The outer
        // list that Head opened is left to the final count in Run.
        if (!HasRecord(x))
            return;
        if (tr || (!Target(x) && !N(x).Revised))
            AddClose();
    }

    // Runs after an entry without children and closes each list that ends with it, climbing while
    // the current entry is the last of its siblings. If page P ends heading B, B ends heading A,
    // and A has a later included sibling, pass 1 closes B's list, pass 3 closes A's list, and the
    // climb stops: two tags. At most eight tags are added; the count in Run supplies those still
    // owed by deeper trees.
    void ClosingChain(int n)
    {
        try {
            if (!IsLast(n))
                return;
            LogMessage(QStringLiteral("PASS 1: ParentNode=") + TitleOf(n));
            CloseIfIncluded(n);
            int x = tree.ParentOf(n);
            LogMessage(QStringLiteral("PASS 2: ParentNode=") + TitleOf(x));
            // No tag is written for the parent here. Being last only means that the list holding
            // it ends too, and that list is closed in the next step, judged by the flags of the
            // grandparent that owns it.
            if (!IsLast(x))
                return;
            x = tree.ParentOf(x);
            LogMessage(QStringLiteral("PASS 3: ParentNode=") + TitleOf(x));
            CloseIfIncluded(x);
            if (!IsLast(x))
                return;
            x = tree.ParentOf(x);
            LogMessage(QStringLiteral("PASS 4: ParentNode=") + TitleOf(x));
            CloseIfIncluded(x);
            if (!IsLast(x))
                return;
            // From here on the tags no longer depend on the exclusion flags; only the place among
            // the siblings decides whether the climb goes on.
            for (int pass = 5; pass <= 8; ++pass) {
                AddClose();
                x = tree.ParentOf(x);
                LogMessage(QStringLiteral("PASS %1: ParentNode=").arg(pass) + TitleOf(x));
                if (!IsLast(x))
                    return;
            }
            AddClose();
        } catch (const std::exception &e) {
            // At the tree's root the chain simply ends.
            LogMessage(QStringLiteral("Closing chain ended: ") + QString::fromUtf8(e.what()));
        }
    }

    // Walks the descendants with its own stack instead of recursion and stops at the first one
    // that counts as included. The entry itself is not tested, and an entry without children gives
    // true, so the caller checks for children first.
    bool SubtreeStillExcluded(int n) const
    {
        // Children are pushed in reverse so that they are popped in tree order.
        std::vector<int> todo(N(n).Children.rbegin(), N(n).Children.rend());
        while (!todo.empty()) {
            const int dn = todo.back();
            todo.pop_back();
            const TContentsEntry &e = N(dn);
            if (wx ? (!e.ExcludeWxWidgets && !e.Revised) : !e.ExcludeHtmlHelp)
                return false;
            todo.insert(todo.end(), e.Children.rbegin(), e.Children.rend());
        }
        return true;
    }

    // Called by Walk once an entry's own lines are out. An entry with children opens their list,
    // and one without children runs the closing chain, so the tags must follow the entry's lines
    // and not precede them.
    void NestingStep(int n)
    {
        const TContentsEntry &e = N(n);
        const bool children = !e.Children.empty();
        if (!tr && children && SubtreeStillExcluded(n))
            AddClose();
        // Such an entry neither opens a list nor starts the closing chain.
        if (e.PageType == QLatin1String("I") && e.ImageIndex == 46)
            return;
        LogMessage(QStringLiteral("Stage Apres, title=") + e.Title);
        if (children) {
            Add(kOpen);
            LogMessage(QStringLiteral("Added <UL>"));
            return;
        }
        ClosingChain(n);
    }

    // Called for entries that Walk skips, which never reach ClosingChain. In HTML Help output,
    // SubtreeStillExcluded does not count an only child that is merely Revised, so the <UL> its
    // parent opened gets its closing tag here.
    void LoneChildRule(int n)
    {
        const int p = N(n).Parent;
        if (p < 0 || N(p).Children.size() != 1 || N(p).Revised || Target(n))
            return;
        LogMessage(QStringLiteral("The Heading is not excluded, so we add </UL>"));
        AddClose();
    }

    // Variables are replaced before any conversion, so their values pass through the same code
    // page and quote handling as the rest of the title.
    QString Name(const TContentsEntry &e)
    {
        TopicVariableFields f;
        f.Title = e.Title;
        f.HelpID = e.HelpID;
        f.ContextString = e.ContextString;
        QString title = d.ReplaceAllDmVariables(ReplaceTopicVariables(tr ? e.TrTitle : e.Title, f, ListNow()));
        // The Unicode book gets its characters as HTML codes and returns at once; no code page is
        // involved, so the lost flag stays untouched.
        if (unicode)
            return GetHtmlCodesForWideString(title);
        // The language's own conversion is tried first for a translation. If it takes the title,
        // both the general code page conversion and the entity step below are skipped.
        const bool byLanguage = tr && ConvertByLanguage(lid, title, enc);
        if (!byLanguage)
            title = ToListCodePage(title, enc, &lost);
        // A double quote would end the value attribute early, so it becomes two apostrophes: The
        // "Main" page is written as The ''Main'' page.
        title.replace(QLatin1Char('"'), QLatin1String("''"));
        if (!byLanguage && P(pp::DiacriticsToEntities) == QLatin1String("Yes"))
            title = ConvertDiactricsToHtml(title);
        return title;
    }

    QString ExternalFile(const TContentsEntry &e) const
    {
        const QString raw = ContentsProp(e, 21);
        try {
            // The converted upper-case copy serves only for the tests below; the value written
            // always comes from the raw text, so its letter case survives.
            const QString v = ToListCodePage(raw, enc).toUpper().trimmed();
            QString value;
            // A web address is written whole: today's are mostly "https:", which would
            // otherwise lose everything up to the colon.
            if (v.startsWith(QLatin1String("ITS:")) || v.contains(QLatin1String("HTTP:")) || v.contains(QLatin1String("HTTPS:")) ||
                v.contains(QLatin1String("WWW.")))
                value = raw.trimmed();
            else if (!v.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + raw.trimmed()))
                value = raw.trimmed();
            else {
                const QString t = raw.trimmed();
                // Keeps what follows the last backslash or colon: "C:\docs\a.htm" gives "a.htm".
                // Without either, both searches return -1, the cut starts at 0 and the whole text
                // stays. Forward slashes are not cut.
                const int cut = int(std::max(t.lastIndexOf(QLatin1Char('\\')), t.lastIndexOf(QLatin1Char(':'))));
                value = t.mid(cut + 1);
            }
            return value.trimmed();
        } catch (const std::exception &) {
            // If the conversion fails, the raw value is written uncut instead of ending the whole
            // contents file.
            return raw.trimmed();
        }
    }

    // Writes one sitemap object and no list tags of its own, apart from an opener left over by
    // Merge. Optional parameters are left out when empty.
    void Entry(const TContentsEntry &e, int level, bool heading)
    {
        const QString in = Indent(level);
        LogMessage(in + (heading ? QStringLiteral("[H] ") : QStringLiteral("[T] ")) + e.Title);
        Add(in + pendingOpener + QStringLiteral("<LI><OBJECT type=\"text/sitemap\">"));
        pendingOpener.clear();
        Add(in + QStringLiteral(" <param name=\"Name\" value=\"") + Name(e) + QStringLiteral("\">"));
        QString local;
        bool withLocal = false;
        // An external file takes precedence over the entry's own page. Otherwise a topic links to
        // its context string plus the extension, "Intro" giving "Intro.htm", and a heading does so
        // only when property 22 is "Yes"; other headings get no Local line and just group their
        // children.
        if (ContentsProp(e, 20) == QLatin1String("Yes")) {
            local = ExternalFile(e);
            withLocal = true;
        } else if (!heading || ContentsProp(e, 22) == QLatin1String("Yes")) {
            local = e.ContextString + ext;
            withLocal = true;
        }
        if (withLocal)
            Add(in + QStringLiteral(" <param name=\"Local\" value=\"") + local + QStringLiteral("\">"));
        if (const QString url = Cleaned(ContentsProp(e, 14)); !url.isEmpty())
            Add(in + QStringLiteral(" <param name=\"URL\" value=\"") + url + QStringLiteral("\">"));
        if (const QString frame = TrimLeft(ContentsProp(e, 15)); !frame.isEmpty())
            Add(in + QStringLiteral(" <param name=\"FrameName\" value=\"") + frame + QStringLiteral("\">"));
        // In a merged project the window name takes the same "$global_" prefix that Head gives to
        // the main window.
        if (const QString window = Cleaned(ContentsProp(e, 13)); !window.isEmpty())
            Add(in + QStringLiteral(" <param name=\"WindowName\" value=\"") + (merged ? QStringLiteral("$global_") : QString()) + window +
                QStringLiteral("\">"));
        const int img = e.ImageIndex;
        // These image numbers write no ImageNumber line, leaving the picture to the viewer's
        // default. Number 55 is left out for topics but written for headings.
        const bool noImage = img == 0 || img == 1 || img == 9 || img == 45 || (!heading && img == 55);
        if (!noImage)
            Add(in + QStringLiteral(" <param name=\"ImageNumber\" value=\"") + QString::number(img) + QStringLiteral("\">"));
        Add(in + QStringLiteral(" </OBJECT>"));
    }

    void Merge(const TContentsEntry &e, int level)
    {
        const QString in = Indent(level);
        LogMessage(in + QStringLiteral("[Merge] ") + e.Title);
        // A title without "::" names no contents file to merge. The entry is only logged, and
        // lastMergeLevel keeps its value.
        if (!e.Title.contains(QLatin1String("::")))
            return;
        // In the base project a merge at level 0 or 1 that differs from the previous merge's level
        // first closes the current list and leaves a <UL> for the next Entry. Further merges at
        // the same level add no more tags, so a run of them sits between one </UL> and one <UL>.
        if (!tr && level != lastMergeLevel && (level == 0 || level == 1)) {
            Add(in + kClose);
            pendingOpener = kOpen;
        }
        lastMergeLevel = level;
        // The base project writes the merge object outside any list item; a translation makes it
        // an item below the top level.
        Add(in + (tr && level != 0 ? QStringLiteral("<LI><OBJECT type=\"text/sitemap\">") : QStringLiteral("<OBJECT type=\"text/sitemap\">")));
        Add(in + QStringLiteral(" <param name=\"Merge\" value=\"") + e.Title + QStringLiteral("\">"));
        Add(in + QStringLiteral(" </OBJECT>"));
    }

    void Head(const QString &fontName, const QString &fontSize, const QString &charsetName)
    {
        Add(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\"><html><head><meta name=\"GENERATOR\" content=\"") + product +
            QStringLiteral("\"><!-- Sitemap 1.0 --></head><body>"));
        LogMessage(QStringLiteral("Added Header"));
        quint32 styles = 0, exStyles = 0;
        const std::pair<int, quint32> styleBits[] = {{91, 0x800000}, {92, 0x400000}, {93, 0x1000}, {95, 0x400}, {90, 0x200},
                                                     {96, 0x20},     {89, 0x4},      {88, 0x2},    {80, 0x1}};
        // Each property has a bit of its own, so adding works like combining flags: 92 and 88
        // switched on give 0x400000 + 0x2 = 0x400002.
        for (const auto &[n, bit] : styleBits)
            if (Y(n))
                styles += bit;
        const std::pair<int, quint32> exBits[] = {{97, 0x4000}, {98, 0x2000}, {94, 0x100}};
        for (const auto &[n, bit] : exBits)
            if (Y(n))
                exStyles += bit;
        LogMessage(QStringLiteral("stStyles = ") + HexOf(styles));
        LogMessage(QStringLiteral("stExStyles = ") + HexOf(exStyles));
        Add(QStringLiteral("<OBJECT type=\"text/site properties\">"));
        if (Y(4))
            Add(QStringLiteral("  <param name=\"WindowName\" value=\"$global_Main\">"));
        LogMessage(QStringLiteral("Colors..."));
        auto colour = [this](int n, const char *name) {
            const QString text = P(n);
            if (text.isEmpty())
                return;
            bool ok = false;
            const qlonglong v = text.trimmed().toLongLong(&ok);
            // An empty property writes no line at all, while text that is not a number falls back
            // to white. The first character of the HTML colour is dropped below because the
            // sitemap wants "0x" in its place.
            const QString html = ColorToHtml(TColor(ok ? quint32(v) : 0xFFFFFFu)).toUpper();
            Add(QStringLiteral("  <param name=\"") + QLatin1String(name) + QStringLiteral("\" value=\"0x") + html.mid(1) + QStringLiteral("\">"));
        };
        colour(86, "Background");
        colour(87, "Foreground");
        Add(QStringLiteral("  <param name=\"ExWindow Styles\" value=\"") + HexOf(exStyles) + QStringLiteral("\">"));
        Add(QStringLiteral("  <param name=\"Window Styles\" value=\"") + HexOf(styles) + QStringLiteral("\">"));
        if (!charsetName.isEmpty())
            Add(QStringLiteral("  <param name=\"Font\" value=\"") + fontName + QLatin1Char(',') + fontSize + QLatin1Char(',') +
                QString::number(enc.CharsetNumber) + QStringLiteral("\">"));
        Add(QStringLiteral("</OBJECT>"));
        // Opens the outer list that holds the whole tree. Its closing tag may still be owed when
        // the walk ends, and Run then adds it.
        Add(kOpen);
    }

    // False only for the translation's missing base page (already told).
    bool Walk()
    {
        LogMessage(QStringLiteral("About to process each Contents item"));
        // The list tags depend on this order: each entry must come before its children, and those
        // before its next sibling.
        for (int i = 0; i < int(tree.Nodes.size()); ++i) {
            const TContentsEntry &e = N(i);
            LogMessage(QStringLiteral("Processing node: ") + QString::number(i) + QStringLiteral(": ") + e.Title);
            // The user is told here, and Run then returns before saving, so no contents file is
            // written by this run.
            if (tr && !e.HasRow) {
                MessageBox(QStringLiteral("A topic in your translation no longer exists in the base language. Please run Cascade "
                                          "Changes and then recompile."),
                           QString(), MB_OK);
                return false;
            }
            // A translation skips nothing at this point, because its excluded entries are cut from
            // the saved file afterwards.
            const bool excluded = !tr && (e.Revised || Target(i) || AncestorExcluded(i));
            if (excluded) {
                LoneChildRule(i);
                continue;
            }
            if (e.PageType == QLatin1String("H"))
                Entry(e, e.Level, true);
            else if (e.PageType == QLatin1String("T")) {
                // Topics with these two images get no lines of their own but still go through
                // NestingStep, since they may be the last child whose list has to be closed.
                if (e.ImageIndex != 46 && e.ImageIndex != 57)
                    Entry(e, e.Level, false);
            } else if (e.PageType == QLatin1String("I"))
                Merge(e, e.Level);
            NestingStep(i);
        }
        return true;
    }

    // The order matters: the settings and the encoding must be known before Head and Name use
    // them, and the tree must be loaded before Walk. Returns false on a missing base page or on an
    // exception, which is logged and not passed on.
    bool Run(const QString &fileName)
    {
        const QString routine = tr ? QStringLiteral("SaveTrHtmlHelpContents") : QStringLiteral("SaveHtmlHelpContents");
        try {
            LogMessage(QStringLiteral("TfrmCompile.") + routine + QStringLiteral(": ") + fileName);
            LogMessage(kHyphens);
            LogMessage(QLatin1Char(' ') + routine);
            LogMessage(kHyphens);
            if (tr)
                LogMessage(QStringLiteral("This is a Translation"));
            TDataHost &mw = d.MainWindow();
            Tdm &dm = d.DataModule();
            wx = d.pcNav->currentWidget() == d.tsWxWidgets;
            // Only the wxWidgets book can have Unicode contents; HTML Help always takes the code
            // page route.
            unicode = wx && d.HtmlOptions(THtmlTab::WxWidgets).ContentsAsUnicode;
            merged = Y(4);
            product = d.Host().ProductTitle;
            const TIniSettings *kx = mw.kxIni;
            ext = kx ? kx->DefaultHtmlExtension : QStringLiteral(".htm");
            folder = kx ? (tr ? kx->DirTrHtmlHelp : kx->DirHtmlHelp) : QString();
            // Reads a translation field as empty when the dataset is closed, has no rows or lacks
            // the field, so a base compile can ask for LID without a translation open.
            auto trText = [&dm](const char16_t *f) {
                return dm.dsTr.Active() && !dm.dsTr.IsEmpty() && dm.dsTr.FindField(QString::fromUtf16(f)) ? dm.dsTr.FieldByName(f).AsString()
                                                                                                           : QString();
            };
            const QString charset = tr ? trText(u"FontCharset") : P(pp::HelpCharset);
            enc = HtmlListEncoding(charset, unicode);
            lid = trText(u"LID");
            LogMessage(QStringLiteral("SaveHtmlHelpContents CharSet=") + QString::number(enc.CharsetNumber));
            if (tr)
                Head(trText(u"FontName"), trText(u"FontSize"), charset);
            else
                Head(P(pp::DialogFontName), P(pp::DialogFontSize), charset);
            tree = TContentsTree::Load(d, tr);
            if (!Walk())
                return false;
            LogMessage(QStringLiteral("All Contents Entries have now been added"));
            // Makes up for tags the chain did not write, such as those at the tree's root. With 5
            // lists opened and 3 closed, "</UL></UL>" goes in front of the closing body tag.
            const int open = CountOpenLists(lines), close = CountCloseLists(lines);
            QString last;
            if (close < open)
                last = kClose.repeated(open - close);
            else if (close > open) {
                // Surplus closing tags cannot be taken back here; they are logged and the file is
                // still saved.
                const QString oops = QStringLiteral("OOPS - ") + routine + QStringLiteral(" should not be doing this. There are ") +
                                     QString::number(close - open) + QStringLiteral(" </UL> extra tags.");
                SiMain().LogError(oops);
                LogMessage(oops);
            }
            Add(last + QStringLiteral("</body></html>"));
            LogMessage(QStringLiteral("About to save to: ") + fileName);
            bool lossy = false;
            // The lost flag gathered while converting titles is handed over with the lines, as
            // those characters were already gone before the save.
            if (!SaveListLines(lines, fileName, enc, &lossy, lost))
                throw std::runtime_error(("Cannot write " + fileName).toStdString());
            LogMessage(QStringLiteral("Save successful"));
            if (lossy)
                WarnListCharactersLost(fileName, enc.FileCodePage());
            // Must follow the save, because it reads the file back from disk. It handles its own
            // exceptions, so a failure there does not change this result.
            if (tr)
                d.RemoveTrExcludedContentsEntries(fileName);
            LogMessage(kHyphens);
            return true;
        } catch (const std::exception &e) {
            const QString message = QString::fromUtf8(e.what());
            LogErrorLine(routine, message);
            LogMessage(QStringLiteral("ERROR: ") + routine + QStringLiteral(" exception: ") + message);
            return false;
        }
    }
};

} // namespace

bool TfrmCompile::SaveHtmlHelpContents(const QString &fileName)
{
    // A new writer for each call keeps lines, merge level and pending opener from carrying over
    // into the next file.
    ContentsWriter w(*this, false);
    return w.Run(fileName);
}

bool TfrmCompile::SaveTrHtmlHelpContents(const QString &fileName)
{
    ContentsWriter w(*this, true);
    return w.Run(fileName);
}

// Works on the text of the saved file: it finds each excluded entry by its Name or Local parameter
// and cuts its whole object. The <UL> and </UL> tags stay, so the nesting the writer built is not
// disturbed.
void TfrmCompile::RemoveTrExcludedContentsEntries(const QString &fileName)
{
    try {
        const bool wx = pcNav->currentWidget() == tsWxWidgets;
        Tdm &dm = m_dm;
        const QString charset = dm.dsTr.Active() && !dm.dsTr.IsEmpty() ? dm.dsTr.FieldByName(u"FontCharset").AsString() : QString();
        const THtmlListEncoding enc = HtmlListEncoding(charset, false);
        // Set while reading and copied into the output encoding below, so the file is written back
        // in the form in which it was found.
        bool utf8 = false;
        QStringList lines = ReadListLines(fileName, enc.FileCodePage(), &utf8);
        QString text = lines.join(QLatin1Char('\n'));
        const TContentsTree tree = TContentsTree::Load(*this, true);
        // Run twice: first with the translation's exclusion flags and context strings, then for
        // Revised entries alone under their base context string, which catches those whose Local
        // line carries the base name.
        auto pass = [&](bool translated) {
            qsizetype lastDeletion = 0;
            for (const TContentsEntry &e : tree.Nodes) {
                const bool counts = translated ? (e.Revised || (wx ? e.TrExcludeWxWidgets : e.TrExcludeHtmlHelp)) : e.Revised;
                if (!counts)
                    continue;
                // The page key ends at the extension's closing quote, so that "Page1" is never
                // found inside "Page10".
                const QString ext = MainWindow().kxIni ? MainWindow().kxIni->DefaultHtmlExtension : QStringLiteral(".htm");
                // Headings may have no Local line, so they are looked up by their translated
                // title; other entries are looked up by page file.
                const QString key = e.PageType == QLatin1String("H")
                                        ? QStringLiteral("<param name=\"Name\" value=\"") + e.TrTitle + QLatin1Char('"')
                                        : QStringLiteral("<param name=\"Local\" value=\"") + (e.TrContextString.isEmpty() || !translated ? e.ContextString : e.TrContextString) + ext +
                                              QLatin1Char('"');
                // Entries come in file order, so the search resumes near the last cut, with 50
                // characters of slack: a cut at 1200 resumes at 1150, and one at 20 starts at 0.
                // This keeps an equal title or page earlier in the file from being matched.
                const qsizetype from = std::max<qsizetype>(0, lastDeletion - 50);
                const qsizetype at = text.indexOf(key, from, Qt::CaseInsensitive);
                if (at < 0)
                    continue;
                // The match lies inside the object, so the cut goes back to the nearest item start
                // and forward to the first closing tag. If either is missing, the entry is left
                // alone.
                const qsizetype start = text.lastIndexOf(QLatin1String("<LI><OBJECT "), at, Qt::CaseInsensitive);
                if (start < 0)
                    continue;
                const QString endTag = QStringLiteral("</OBJECT>");
                const qsizetype end = text.indexOf(endTag, at, Qt::CaseInsensitive);
                if (end < 0)
                    continue;
                text.remove(start, end + endTag.size() - start);
                lastDeletion = start;
            }
            // Lines that held only the deleted entry go.
            QStringList kept;
            for (const QString &l : text.split(QLatin1Char('\n')))
                if (!l.trimmed().isEmpty())
                    kept << l;
            text = kept.join(QLatin1Char('\n'));
        };
        pass(true);
        pass(false);
        THtmlListEncoding out = enc;
        out.Utf8 = utf8;
        if (!SaveListLines(text.split(QLatin1Char('\n')), fileName, out))
            throw std::runtime_error(("Cannot write " + fileName).toStdString());
    } catch (const std::exception &e) {
        // The failure is only logged and the caller gets no result, so the compile goes on with
        // the contents file as it stands on disk.
        const QString message = QString::fromUtf8(e.what());
        LogErrorLine(QStringLiteral("RemoveTrExcludedContentsEntries"), message);
        LogMessage(QStringLiteral("ERROR: RemoveTrExcludedContentsEntries exception: ") + message);
    }
}

} // namespace qv
