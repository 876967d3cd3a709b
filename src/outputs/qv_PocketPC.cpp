// The Pocket PC compile: one PegHelp file written line by line. The generator's own lines
// (head, contents, index) are made here; the pages are collected in one document, exported
// once as HTML, and the exported bytes are cut and completed as text, so that whatever the
// export wrote stays as it is.

#include "outputs/qv_PocketPC.h"
#include "outputs/qv_PocketPCRun.h"
#include "platform/richtext/FontFamilies.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Charsets.h"
#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_PageImages.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpLists.h"
#include "compiler/qv_HtmlPages.h"
#include "compiler/qv_HtmlText.h"
#include "compiler/qv_KeywordTree.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "platform/database/Connection.h"
#include "editor/qv_EditorSwitches.h"
#include "platform/forms/Dialogs.h"
#include "platform/images/Resample.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/CheckedImageFile.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

namespace qv {

namespace {

// Stands after the contents and, through ExportedPages(), at every page break of the body.
const char *const kTopicBreak = "<!-- ************************* Topic Break ************************* -->";
const char *const kRule = "<!-- PegHelp --><HR>";

// Only leading blanks go. PocketPCStyle() reads its style flags by position from the first
// character that is not blank.
QString LeftTrimmed(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.mid(i);
}

// The lines of the PegHelp file as bytes in the file's encoding.
class TPegHelpLines {
public:
    // With utf8 set, the code page is never consulted.
    TPegHelpLines(bool utf8, int codePage) : m_utf8(utf8), m_codePage(codePage) {}
    QByteArray Encode(const QString &text) const { return m_utf8 ? text.toUtf8() : WideToCodePage(text, m_codePage); }
    void Add(const QString &line) { m_lines.push_back(Encode(line)); }
    void AddBytes(const QByteArray &bytes) { m_lines.push_back(bytes); }
    // Continues the last line instead of starting one, so no line end falls between the pieces.
    // Index() uses it to keep all its entries on the line of the Index anchor. With no line yet,
    // an empty one is started first.
    void AppendToLast(const QByteArray &bytes)
    {
        if (m_lines.isEmpty())
            m_lines.push_back(QByteArray());
        m_lines.back() += bytes;
    }
    // The file, its lines written one after the other (the body is one line of megabytes,
    // which putting the file together in one buffer first copied once more).
    void Write(const QString &path) const
    {
        // A blank first line is left out, so the file begins with real text. Only the very first
        // line is tested; blank lines further down are written as they are.
        const qsizetype first = !m_lines.isEmpty() && m_lines.front().trimmed().isEmpty() ? 1 : 0;
        CheckedFile f(path);
        bool ok = f.open(QIODevice::WriteOnly);
        // The three bytes are the UTF-8 byte order mark; a file in an ANSI code page gets none.
        if (ok && m_utf8)
            ok = f.write("\xEF\xBB\xBF", 3) == 3;
        // Line ends are added here and nowhere else, so the lines must come without a trailing
        // one. The first short write clears ok and ends the loop.
        for (qsizetype i = first; ok && i < m_lines.size(); ++i)
            ok = f.write(m_lines[i]) == m_lines[i].size() && f.write("\r\n", 2) == 2;
        // The commit is reached only when every write succeeded; a failed write or a failed commit
        // ends in the exception.
        if (!ok || !f.commit())
            throw Exception(f.FailureMessage());
    }

private:
    bool m_utf8;
    int m_codePage;
    QList<QByteArray> m_lines;
};

void SaveBytes(const QString &path, const QByteArray &bytes) { WriteFileBytesOrThrow(path, bytes); }

// A column the data set lacks reads as empty text, so older or smaller tables need no special case
// at the callers.
QString RowText(DataSet &ds, const char16_t *name)
{
    return ds.FindField(QStringView(name)) ? ds.FieldByName(QStringView(name)).AsString() : QString();
}

// The stored page type is compared without regard to case, so "t" counts as "T".
bool IsType(const QString &pageType, const char *type) { return pageType.compare(QLatin1String(type), Qt::CaseInsensitive) == 0; }

void Refuse(TfrmCompile &d, const QString &text)
{
    LogMessage(QStringLiteral("CompilePocketPC: ") + text);
    d.CompileWarning(text);
    MessageBox(text, LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
}

// One object serves one compile. Run() is the only way in, and its order matters: SettleFiles()
// fills the names and folders the other steps build links from, ReadTranslationFlags() must come
// before the first Excluded(), and EndOfPageLinks() before ExportedPages(), which puts the links
// into the text. The pages pass through run.rvPPC, where Pages() collects them and ExportedPages()
// turns them into bytes.
class TPocketPCCompile {
public:
    explicit TPocketPCCompile(TfrmCompile &dialog) : d(dialog), run(dialog), mw(dialog.MainWindow()) {}

    bool Run();

private:
    TfrmCompile &d;
    TPocketPCRun run;
    TDataHost &mw;
    // The Revised flag by page ID, taken from the translation rows. It stays empty outside a
    // translation, and an ID it lacks counts as not revised.
    QHash<int, bool> m_trRevised;
    // Finished titles by entry ID, with variables replaced and HTML codes in place; filled by
    // ShownTitle() only.
    QHash<int, QString> m_shownTitles;
    // The HTML put at the end of each page; empty when neither link is wanted.
    QString m_endLinks;
    // The tab's options as the compile takes them, after the unattended INI file's.
    TPocketPCOptions o;

    bool Unattended() const { return !d.CommandLineTarget.isEmpty(); }

    // The loops over pages and entries let Cancel and the status line through now and then.
    TMessagePump m_messages;

    // The INI values are written into the dialog's controls, not into o. Run() therefore calls
    // this before it reads PocketPCOptions(), and from there on an unattended compile takes the
    // same path as one started by hand.
    void ApplyUnattendedSettings()
    {
        const QString ini = d.CommandLineIniFile;
        // A missing key and a blank value both come back empty, and the callers then leave the
        // control as it stands.
        auto value = [&ini](const char *section, const char *key) {
            return ReadIniString(ini, QLatin1String(section), QLatin1String(key), QString()).trimmed();
        };
        auto flag = [&](const char *section, const char *key, QCheckBox *box) {
            const QString v = value(section, key);
            // Only a capital "Y" ticks the box. Any other text, "y" and "1" included, clears it.
            if (!v.isEmpty())
                box->setChecked(v == QLatin1String("Y"));
        };
        // The text before the first dot is kept: "guide.v2.htm" becomes "guide". The extension is
        // chosen later from the version.
        if (const QString v = value("PocketPC Options", "FileName"); !v.isEmpty())
            d.fldPocketPCFileName->setText(v.section(QLatin1Char('.'), 0, 0));
        // "Y" selects the 2002 button and any other non-empty value the 2.0 button, so a value
        // given in the file always settles the choice.
        if (const QString v = value("PocketPC Options", "Version2002orGreater"); !v.isEmpty())
            (v == QLatin1String("Y") ? d.rbtnPPCv2002 : d.rbtnPPCv20)->setChecked(true);
        if (const QString v = value("PocketPC Options", "ImagesFolder"); !v.isEmpty())
            d.fldPPCImagesFolder->setText(v);
        flag("PocketPC Options", "AutomaticallyCreateContents", d.xbxPPCAutoCreateContents);
        flag("PocketPC Options", "IncludeIndex", d.xbxPPCIndex);
        flag("PocketPC Options", "IncludeSearchKeywords", d.xbxPPCKeywords);
        flag("PocketPC Options", "CreateALinkFile", d.xbxPPCLinkFile);
        flag("PocketPC Options", "AppendLinkToContents", d.xbxLinkToContents);
        flag("PocketPC Options", "AppendLinkToIndex", d.xbxLinkToIndex);
        flag("Translations", "CompileTranslation", d.xbxCompileTr);
        d.ProcessCommandLineIniExcludes(QStringLiteral("pocketpc"));
        d.ProcessCommandLineIniConditions();
        d.ProcessCommandLineIniVariables();
    }

    void ShowProgress()
    {
        d.btnCancelCompile->setText(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("&Cancel")));
        d.grpStatus->setTitle(LoadStrWDef(QStringLiteral("IDS_STATUS"), QStringLiteral("Status")));
        d.pnlProgress->setVisible(true);
        d.btnCancelCompile->setVisible(true);
        // A Cancel left over from an earlier compile would otherwise end Pages() at its first
        // entry.
        d.CancelRequested = false;
        const QString compiling = LoadStrWDef(QStringLiteral("IDS_COMPILING"), QStringLiteral("Compiling..."));
        d.labTitle->setText(compiling);
        d.labTitleShadow->setText(compiling);
        d.labStatus->setText(LoadStrWDef(QStringLiteral("IDS_COMPILING_FILE"), QStringLiteral("Compiling %s file"))
                                 .replace(QLatin1String("%s"), QLatin1String("Pocket PC")) +
                             QStringLiteral("..."));
        // Lets the panel be drawn before the long work starts.
        ProcessMessages();
    }

    // The file name, the folders; false (told) when a name leaves its folder.
    bool SettleFiles()
    {
        const TIniSettings *kx = run.kx;
        // The exception ends in CompilePocketPCOutput(), which logs it and reports the compile as
        // not made.
        if (!kx)
            throw Exception(QStringLiteral("no project folders are set"));
        // The extension follows the version: "guide" becomes guide.htm, or guide.htp for version
        // 2.0.
        run.FileName = PocketPCFileName(o.FileName, !o.Version20);
        // The name without its extension; the link file is named after it.
        run.BaseName = run.FileName.section(QLatin1Char('.'), 0, 0);
        run.Translation = d.xbxCompileTr->isChecked();
        run.Folder = QDir::cleanPath(run.Translation ? kx->CurrentTrProjectDataPath + QStringLiteral("/PocketPC")
                                                     : kx->CurrentProjectDataPath + QStringLiteral("/PocketPC"));
        // Joining alone would accept a name that leads into a sub-folder. With "sub/guide" the
        // file stays inside the folder, but its parent is sub and not the folder itself, so the
        // comparison of the two parents refuses it. The "/x" is only there so that both sides are
        // taken as parents of a file. A field such as ".htm" leaves a blank base name and is
        // refused as well.
        const std::optional<QString> file = SafeJoin(run.Folder, run.FileName);
        if (run.BaseName.trimmed().isEmpty() || !file || QFileInfo(*file).absolutePath() != QFileInfo(run.Folder + QStringLiteral("/x")).absolutePath()) {
            Refuse(d, QStringLiteral("The Pocket PC file name \"%1\" is not a file name in the Pocket PC folder.").arg(o.FileName));
            return false;
        }
        run.SubFolder = o.ImagesFolder.trimmed();
        run.ImagesFolder = run.Folder;
        // Without a sub-folder the bitmaps go beside the file. With one, ImagesFolder is the place
        // on disk, while SubFolder goes into the links.
        if (!run.SubFolder.isEmpty()) {
            const std::optional<QString> sub = SafeJoin(run.Folder, run.SubFolder);
            if (!sub) {
                Refuse(d, QStringLiteral("The images sub-folder \"%1\" leaves the Pocket PC folder.").arg(run.SubFolder));
                return false;
            }
            run.ImagesFolder = *sub;
        }
        // mkpath also succeeds for a folder that already exists, so compiling again into the same
        // place is no error.
        if (!QDir().mkpath(run.Folder) || !QDir().mkpath(run.ImagesFolder))
            throw Exception(QStringLiteral("The folder %1 could not be created").arg(run.ImagesFolder));
        run.SourceImages = run.Translation ? kx->DirTrSharedImages : kx->DirSharedImages;
        // The non-scrolling regions follow the setting of the HTML Help tab; the Pocket PC options
        // are not asked.
        run.IncludeNonscroll = d.HtmlOptions(THtmlTab::HtmlHelp).IncludeNonscroll;
        run.Utf8 = o.SaveAsUtf8;
        LogMessage(QStringLiteral("wsDir=") + run.Folder);
        LogMessage(QStringLiteral("wsFile=") + run.FileName);
        return true;
    }

    // Decides for the search keywords and the contents. In a translation only the translated row
    // counts, and an entry without one stays in. Pages() makes the same decision itself from the
    // rows it is standing on, so a change to the rule has to be made in both places; otherwise the
    // contents could link to pages that are not in the file.
    bool Excluded(const TContentsEntry &e) const
    {
        if (run.Translation)
            return e.HasTrRow && (m_trRevised.value(e.Id) || e.TrExcludePocketPC);
        return e.Revised || e.ExcludePocketPC;
    }

    // Once per entry: the search keywords and the contents both show it.
    QString ShownTitle(const TContentsEntry &e)
    {
        const auto known = m_shownTitles.constFind(e.Id);
        if (known != m_shownTitles.cend())
            return *known;
        // The topic fields keep the original title even in a translation; only the text whose
        // variables are replaced changes.
        const TopicVariableFields fields{e.Title, e.HelpID, e.ContextString, QDateTime()};
        // The order counts: topic variables first, then the dialog's variables, and the HTML codes
        // last, so that text brought in by a variable is converted too.
        const QString shown = GetHtmlCodesForWideString(
            d.ReplaceAllDmVariables(ReplaceTopicVariables(run.Translation ? e.TrTitle : e.Title, fields, HtmlRunNow())));
        m_shownTitles.insert(e.Id, shown);
        return shown;
    }

    // The project can define a variable with the marker's name to word the link itself. If the
    // marker comes back unchanged there is no such variable, and the text of the user interface is
    // used; a blank result falls back the same way.
    QString Label(const char *marker, const char *key, const char *def)
    {
        const QString variable = QLatin1String(marker);
        QString text = d.ReplaceDmVariables(variable);
        if (text == variable || text.trimmed().isEmpty())
            text = LoadStrWDef(QLatin1String(key), QLatin1String(def));
        return GetHtmlCodesForWideString(text);
    }

    void EndOfPageLinks()
    {
        const bool toContents = o.LinkToContents;
        // Index() writes the Index anchor, and it runs only when the index option is on. Without
        // this test the pages could link to an anchor that is not in the file.
        const bool toIndex = o.LinkToIndex && o.Index;
        if (!o.LinkToContents && !o.LinkToIndex)
            return;
        const QString cl = Label("[$PPC_CONTENTS]", "IDS_CONTENTS", "Contents");
        const QString il = Label("[$PPC_INDEX]", "IDS_INDEX", "Index");
        const TPocketPCStyle s = PocketPCStyle(mw, TPocketPCGroup::EndLinks);
        m_endLinks = s.Prefix;
        if (toContents)
            m_endLinks += QStringLiteral("<A HREF=\"") + run.FileName + QStringLiteral("#Contents\">") + cl + QStringLiteral("</A>");
        // The two blanks separate the links, so they are written only when the contents link
        // stands before.
        if (toIndex)
            m_endLinks += (toContents ? QStringLiteral("&nbsp;&nbsp;") : QString()) + QStringLiteral("<A HREF=\"") + run.FileName +
                          QStringLiteral("#Index\">") + il + QStringLiteral("</A>");
        m_endLinks += s.Closing;
    }

    void ReadTranslationFlags()
    {
        if (!run.Translation)
            return;
        DataSet &tr = run.dm.dsTrT;
        // Without the table or its Revised column the map stays empty and no page counts as
        // revised.
        if (!tr.Active() || !tr.FindField(u"Revised"))
            return;
        for (tr.First(); !tr.Eof(); tr.Next())
            m_trRevised.insert(tr.FieldByName(u"ID").AsInteger(), tr.FieldByName(u"Revised").AsBoolean());
    }

    // Writes one line per shown entry, in the order of the tree. The links aim at the context
    // strings for which Pages() sets anchors.
    void Contents(const TContentsTree &tree, TPegHelpLines &out)
    {
        const TPocketPCStyle s = PocketPCStyle(mw, TPocketPCGroup::Entries);
        out.Add(s.Prefix);
        LogMessage(QStringLiteral("Auto creating contents"));
        for (const TContentsEntry &e : tree.Nodes) {
            m_messages.NowAndThen();
            if (!e.HasRow || Excluded(e))
                continue;
            // One blank per level: an entry at level 0 starts at the margin, one at level 2 gets
            // two.
            const QString indent = QStringLiteral("&nbsp;").repeated(e.Level);
            // Headings appear as plain text without a link. A topic with image index 46 gets no
            // line here, though Pages() still collects it.
            if (IsType(e.PageType, "H"))
                out.Add(indent + ShownTitle(e) + QStringLiteral("<BR>"));
            else if (IsType(e.PageType, "T") && e.ImageIndex != 46)
                out.Add(indent + QStringLiteral("<A HREF=\"") + run.FileName + QLatin1Char('#') + e.ContextString + QStringLiteral("\">") +
                        ShownTitle(e) + QStringLiteral("</A><BR>"));
        }
        // The closing tags belong to the prefix written before the loop; together they enclose
        // every entry.
        if (!s.Closing.isEmpty())
            out.Add(s.Closing);
        out.Add(QLatin1String(kRule));
        out.Add(QLatin1String(kTopicBreak));
    }

    // Step 6: every included page into the collected document, in the order of the tree the
    // contents were made from. False when cancelled.
    bool Pages(const TContentsTree &tree)
    {
        Tdm &dm = run.dm;
        // PageAnchors and rvPPC are filled side by side: the slot at index n belongs to the marker
        // numbered n in the document. Both start empty.
        run.PageAnchors.clear();
        run.rvPPC.Clear();
        DataSet &row = dm.dsTGeneric;
        if (!row.Active())
            row.Open();
        // Finds each entry's row without searching the table again for every page. Should an ID
        // occur twice, the later row wins.
        QHash<int, Bookmark> rows;
        for (row.First(); !row.Eof(); row.Next())
            rows.insert(row.FieldByName(u"ID").AsInteger(), row.GetBookmark());
        DataSet *trRows = run.Translation ? &dm.dsTrT : nullptr;
        TPropertyStore &props = mw.Props.rvPageProperties;
        // Counts every entry of the tree, skipped ones included, so the number is always the
        // entry's index in tree.Nodes.
        int number = -1;
        const QString processing = LoadStrWDef(QStringLiteral("IDS_2_PROCESSING"), QStringLiteral("Processing")) + QLatin1Char(' ');
        // The regions are read a field at a time: one read lock across the pages.
        ReadScope lock(dm.db);
        // The pages' properties and regions, each column read for every row in one query
        // instead of one query per page and field.
        auto loadColumn = [](DataSet &ds, const char16_t *name) {
            // A closed data set or a missing column is passed over, as not every table has every
            // region.
            if (ds.Active() && ds.FindField(QStringView(name)))
                ds.LoadColumn(QStringView(name));
        };
        loadColumn(row, u"Properties");
        if (!run.Translation) {
            loadColumn(row, u"RV");
            if (run.IncludeNonscroll)
                loadColumn(row, u"RVNonscroll");
        } else if (trRows) {
            loadColumn(*trRows, u"RVTranslation");
            if (run.IncludeNonscroll)
                loadColumn(*trRows, u"RVNonscrollTranslation");
        }
        for (const TContentsEntry &node : tree.Nodes) {
            ++number;
            lock.LetOthersIn();
            // The new slot starts empty and stays so for a page that is left out; PutPageAnchors()
            // skips empty slots.
            run.PageAnchors.resize(size_t(number) + 1);
            m_messages.NowAndThen();
            // Checked once per page, just after the messages had their turn. The false makes Run()
            // return before the file is written.
            if (d.CancelRequested) {
                LogMessage(QStringLiteral("USER PRESSED CANCEL on Progress screen"));
                return false;
            }
            const auto found = rows.constFind(node.Id);
            // An entry without a row is logged and passed over; the compile goes on with the next
            // one.
            if (found == rows.constEnd()) {
                SiMain().LogError(QStringLiteral("Could not find ID:") + QString::number(node.Id));
                continue;
            }
            // The reads below, and the two loaders given the row, work on the current record, so
            // the cursor has to stand on this page first.
            row.GotoBookmark(*found);
            LogMessage(QStringLiteral("CURRENT HTML PAGE BEING PROCESSED = ") + row.FieldByName(u"Title").AsString());
            DataSet *tr = nullptr;
            // tr stays null when the page has no translation; its title is then taken from the
            // original row.
            if (trRows && trRows->Active() && trRows->Locate(QStringLiteral("ID"), node.Id))
                tr = trRows;
            // Loaded before the decision on the page, since props.Get(22) below reads from this
            // store.
            props.LoadFromUtf16(row.FieldByName(u"Properties").AsBytes());
            props.InitialisePageStore(TPropertyStore::PageStoreFill::Empty);
            if (tr) {
                mw.Props.rvTranslationPageProperties.SetItems(TPropertyStore::SplitItems(RowText(*tr, u"TranslationProperties")));
                mw.Props.rvTranslationPageProperties.NormaliseTranslationPageStore();
            }
            // In translation the translated row decides; a page without one is not left out.
            const bool excluded = run.Translation ? tr && (m_trRevised.value(node.Id) || tr->FieldByName(u"ExcludePocketPC").AsBoolean())
                                                  : node.Revised || row.FieldByName(u"ExcludePocketPC").AsBoolean();
            if (!excluded) {
                const QString title = tr ? RowText(*tr, u"TranslatedTitle") : row.FieldByName(u"Title").AsString();
                d.labStatus->setText(processing + title);
                const bool topic = IsType(row.FieldByName(u"PageType").AsString(), "T");
                // Topics are always collected; a page of another type only when its property 22 is
                // "Yes".
                if (topic || props.Get(22) == QLatin1String("Yes")) {
                    // Puts a numbered marker in front of the page, [$$ANCH7] for the eighth entry.
                    // It travels through the export as ordinary text, and PutPageAnchors() then
                    // exchanges it for the tag stored in the same slot.
                    run.rvPPC.AddNL(QStringLiteral("[$$ANCH%1]").arg(number), 0, 0);
                    // The anchor's name is the context string, which the contents, the search
                    // keywords and the index all link to. It comes from the original row in a
                    // translation too.
                    run.PageAnchors[size_t(number)] =
                        QStringLiteral("<A NAME=\"") + row.FieldByName(u"ContextString").AsString() + QStringLiteral("\"></A>");
                    // The non-scrolling region comes first, so it stands above the page's text.
                    run.LoadPocketPCNonscroll(row, tr);
                    run.LoadPocketPCScroll(row, tr);
                }
            }
            LogMessage(QStringLiteral("NEXT TOPIC"));
        }
        return true;
    }

    // Each page's marker becomes its anchor. The anchors come in the order of the pages, so
    // each search goes on from the last one and the text is assembled in one pass (putting
    // each anchor in place moved the whole file once per page); a marker found only before
    // the position is looked for from the top, as a search from there would.
    void PutPageAnchors(THtmlText &t)
    {
        // A reference into t, so t must not change before the text is complete. Throughout the
        // loop, out holds everything before from with its markers exchanged. For
        // a[$$ANCH0]b[$$ANCH1]c the first marker is found at 1, out becomes "a" plus the first
        // anchor and from becomes 10; the second is found at 11, "b" and its anchor follow, from
        // becomes 20, and the tail "c" is added after the loop.
        const QByteArray &in = t.Bytes();
        QByteArray out;
        out.reserve(in.size() + qsizetype(run.PageAnchors.size()) * 40);
        qsizetype from = 0;
        for (size_t n = 0; n < run.PageAnchors.size(); ++n) {
            if (run.PageAnchors[n].isEmpty())
                continue;
            // The closing bracket is part of what is searched for, so [$$ANCH1] does not match the
            // start of [$$ANCH10]. The marker is encoded like the text, because the search
            // compares bytes.
            const QByteArray marker = t.Encode(QStringLiteral("[$$ANCH%1]").arg(n));
            const qsizetype at = THtmlText::IndexOfNoCase(in, marker, from);
            if (at < 0) {
                // Out of order: the rest goes the slow way, from the text as it stands.
                out.append(in.constData() + from, in.size() - from);
                // out now holds the whole text, with the anchors before n already in place, and
                // becomes the text to work on.
                THtmlText rest(t.CodePage());
                rest.SetBytes(out);
                // The uncopied remainder has the length in.size() - from, so this is the spot just
                // behind the last anchor, where the quick way stopped.
                rest.SetPosition(out.size() - (in.size() - from));
                // Begins with n itself, as its marker may stand further up. A marker found nowhere
                // is passed over without an anchor.
                for (size_t m = n; m < run.PageAnchors.size(); ++m) {
                    if (run.PageAnchors[m].isEmpty())
                        continue;
                    const QString other = QStringLiteral("[$$ANCH%1]").arg(m);
                    if (!rest.Find(other)) {
                        rest.Top();
                        if (!rest.Find(other))
                            continue;
                    }
                    rest.Put(run.PageAnchors[m]);
                }
                t.SetBytes(rest.Bytes());
                return;
            }
            out.append(in.constData() + from, at - from);
            out.append(t.Encode(run.PageAnchors[n]));
            from = at + marker.size();
        }
        out.append(in.constData() + from, in.size() - from);
        t.SetBytes(out);
    }

    // Steps 8 to 10: the exported pages as the file's body.
    QByteArray ExportedPages()
    {
        // Here 0 tells THtmlText that the text is UTF-8; otherwise it is the ANSI code page the
        // file's own lines use too.
        const int codePage = run.Utf8 ? 0 : AnsiCodePage();
        LogMessage(QStringLiteral("Dealing with headers..."));
        const QString htmlHelp = run.kx && !run.kx->DirHtmlHelp.isEmpty() ? run.kx->DirHtmlHelp : run.Folder;
        RVHtmlSaveOptions options;
        options.SaveOptions = run.Utf8 ? int(rvsoUTF8) : 0;
        options.AnsiCodePage = run.Utf8 ? 1252 : codePage;
        options.ConvertToAnsi = !run.Utf8;
        // The replacement below looks for this marker enclosed in a DIV, exactly as written there.
        // The text must be the same in both places, or the page breaks stay in the file as
        // markers.
        options.MarkerParagraphs = {QStringLiteral("[$PegHelpBreak]")};
        TPocketPCRun *r = &run;
        options.OnSaveComponentToFile = [r](const RVDocument &, int, RVControl *c, RVSaveFormat f, QString &out) {
            r->rvPPCSaveComponentToFile(c, f, out);
        };
        options.OnWriteHyperlink = [r](const RVDocument &doc, int itemNo, RVSaveFormat, QString &target, QString &) {
            r->rvPPCURLNeeded(doc, itemNo, target);
        };
        // Pictures that are no picture objects become bitmaps beside the others, not files
        // of the work folder.
        int pictures = 0;
        // The counter is captured by reference. That holds because the export runs within this
        // function, while pictures is still alive.
        options.OnHTMLSaveImage = [r, &pictures](const RVDocument &, int, const RVPicture &picture, QString &location, bool &doDefault) {
            // Set before anything can fail, so the writer does not save a file of its own even
            // when the bitmap cannot be written.
            doDefault = false;
            const QString name = QStringLiteral("QVPicture%1.2bp").arg(++pictures);
            const QImage image = picture.Image();
            // The bitmap is written in the size the page shows it in; without a valid display size
            // the image keeps its own.
            const QSize size = picture.DisplaySize().isValid() ? picture.DisplaySize() : image.size();
            QImage out = image.isNull() ? QImage() : images::MitchellResample(image, size.width(), size.height());
            QString error;
            // A picture without an image arrives here as null and is treated like a failed save:
            // it is logged, the location stays as it was, and the export goes on.
            if (out.isNull() || !SaveImageFile(out, r->ImagesFolder + QLatin1Char('/') + name, "BMP", -1, &error)) {
                LogMessage(QStringLiteral("The picture could not be written: ") + name + QStringLiteral(" ") + error);
                return;
            }
            // The reference in the page is relative to the file and uses the backslash, while the
            // path on disk above is built with a slash.
            location = r->SubFolder.isEmpty() ? name : r->SubFolder + QLatin1Char('\\') + name;
        };
        // The export is read back as text at once: it needs no work file.
        THtmlText t(codePage);
        t.SetBytes(RVHtmlWriter::SaveHTMLToBytes(run.rvPPC, htmlHelp, options, false));

        t.Top();
        // Run() has already written a head and a BODY tag of its own, so everything up to the end
        // of the exported BODY tag goes. The closing bracket is searched for separately because
        // the tag may carry attributes.
        if (t.Find(QStringLiteral("<BODY"))) {
            if (t.Find(QStringLiteral(">")))
                t.Cut(0, t.SelEnd());
        }
        LogMessage(QStringLiteral("Dealing with trailing tags..."));
        t.Top();
        // The file's closing tags are written by Run() after the index; left here, they would end
        // the document before it.
        if (t.Find(QStringLiteral("</BODY></HTML>")))
            t.DeleteSelection();

        PutPageAnchors(t);
        LogMessage(QStringLiteral("Dealing with PegBreak Markers..."));
        // Each break becomes the end of one page: the links back, the rule, and the topic break
        // comment on a line of its own. With no links wanted, only the rule and the comment follow
        // the BR.
        t.ReplaceEvery(QStringLiteral("<DIV>[$PegHelpBreak]</DIV>"),
                       QStringLiteral("<BR>") + m_endLinks + QLatin1String(kRule) + QLatin1Char('\r') + QLatin1String(kTopicBreak));
        t.ReplaceEvery(QStringLiteral("[$#VK_RETURN_HERE]"), QStringLiteral("\r"));

        LogMessage(QStringLiteral("Conditional Includes/Excludes in Html"));
        DataSet &conditions = run.dm.dsConditions;
        // One search for the common start of the markers saves a pass over the text for every
        // condition when there are none.
        if (conditions.Active() && THtmlText::IndexOfNoCase(t.Bytes(), "[$X$IF_CON", 0) >= 0) {
            for (conditions.First(); !conditions.Eof(); conditions.Next()) {
                m_messages.NowAndThen();
                const QString id = conditions.FieldByName(u"ID").AsString();
                const QString m = QStringLiteral("[$X$IF_CON") + id + QLatin1Char(']');
                const QString e = QStringLiteral("[$X$END_CON") + id + QLatin1Char(']');
                t.Top();
                // No condition is evaluated here: a section whose two markers are still in the
                // text is removed together with them. Every round either deletes a section or
                // moves on past an opening marker, so the loop comes to an end.
                while (t.Find(m)) {
                    // Both positions are taken before the next search, which moves the selection:
                    // start is where the deletion begins, after is where the search goes on if the
                    // section has no end.
                    const qsizetype start = t.SelStart();
                    const qsizetype after = t.Position();
                    if (t.Find(e)) {
                        t.Select(start, t.SelEnd());
                        LogMessage(QStringLiteral("Deleted Conditional Text for ID: ") + id + QStringLiteral(" [") + t.SelectedText() +
                                   QLatin1Char(']'));
                        t.DeleteSelection();
                        // The text has become shorter, so the search starts again from the top.
                        t.Top();
                    } else {
                        t.SetPosition(after);
                    }
                }
            }
        }
        QByteArray body = t.Bytes();
        // The text lets its bytes go, so that cutting the line ends copies nothing.
        t.SetBytes(QByteArray());
        // Write() adds a line end after the body, so the ones at its edges would show up as empty
        // lines. Only whole CR LF pairs are cut; a single CR stays. A body of nothing but line
        // ends becomes empty, and Run() then adds no line for it.
        while (body.startsWith("\r\n"))
            body.remove(0, 2);
        while (body.endsWith("\r\n"))
            body.chop(2);
        return body;
    }

    // Writes the keywords as links, all on the line that holds the Index anchor, which the links
    // at the end of the pages lead to.
    void Index(TPegHelpLines &out)
    {
        Tdm &dm = run.dm;
        const TPocketPCStyle s = PocketPCStyle(mw, TPocketPCGroup::Index);
        out.Add(s.Prefix);
        const QString charset = run.Translation ? (dm.dsTr.Active() && !dm.dsTr.IsEmpty() ? RowText(dm.dsTr, u"FontCharset") : QString())
                                                : mw.GetProjectProperty(66);
        const int entry = RVHtmlWriter::CodePageOfTableEntry(GetCodePageForCharsetName(charset));
        // The code page for keywords the ANSI page cannot hold. It is derived from the charset of
        // the translation or the project, and falls back to the ANSI page when that gives nothing
        // usable.
        const int keywordCp = entry > 1 && IsSupportedCodePage(entry) ? entry : AnsiCodePage();
        out.Add(QStringLiteral("<A NAME=\"Index\"></A>"));

        const std::vector<KeyRow> rows = ReadKeys(&dm.db, false);
        QHash<int, QString> translated;
        if (run.Translation) {
            // The keyword table's own connection is preferred; the translation database stands in
            // when it has none.
            Connection *c = dm.dsTrK.GetConnection() ? dm.dsTrK.GetConnection() : &dm.dbTr;
            for (const KeyRow &r : ReadKeys(c, true))
                translated.insert(r.Id, r.Translated);
        }
        QHash<int, const KeyRow *> byId;
        for (const KeyRow &r : rows)
            byId.insert(r.Id, &r);
        KeyTree tree = BuildTree(rows, false);
        // Unless the project asks for sorting, the keywords keep the order the tree was built in.
        if (mw.GetProjectProperty(pp::SortIndexAutomatically) == QLatin1String("Yes"))
            SortByKeyword(tree);
        for (const int n : tree.Order()) {
            m_messages.NowAndThen();
            const KeyNode &node = tree.Nodes[size_t(n)];
            LogMessage(QStringLiteral("CURRENT Keywords BEING PROCESSED = ") + node.Text);
            // The exclusion and the page lookup below both use the original keyword, also in a
            // translation; the translated text is only what the reader sees.
            if (!d.IncludeKeyword(node.Text, QStringLiteral("PocketPC")))
                continue;
            QString k = run.Translation ? translated.value(node.Id) : node.Text;
            const TopicVariableFields none;
            k = d.ReplaceAllDmVariables(ReplaceTopicVariables(k, none, HtmlRunNow()));
            const QStringList pages = d.KeywordPages(node.Text);
            // A keyword without pages gets no line. Its sub-keywords are still written at their
            // own level, since each node is handled by itself.
            if (pages.isEmpty())
                continue;
            // An entry is a single link, so a keyword with several pages leads to the first of
            // them.
            const QString &cs = pages.front();
            QByteArray keyword;
            // The encoding is chosen keyword by keyword: the ANSI page if every character fits,
            // otherwise the charset's page. That is why the keyword is joined to the line as bytes
            // and not passed through Encode() with the rest.
            if (run.Utf8)
                keyword = k.toUtf8();
            else
                keyword = WideToCodePage(k, FitsCodePage(k, AnsiCodePage()) ? AnsiCodePage() : keywordCp);
            // One blank more than the level: a keyword at level 0 is indented by one, one at level
            // 2 by three.
            out.AppendToLast(out.Encode(QStringLiteral("&nbsp;").repeated(node.Level + 1) + QStringLiteral("<A HREF=\"") + run.FileName +
                                        QLatin1Char('#') + cs + QStringLiteral("\">")) +
                             keyword + "</A><BR>");
        }
        if (!s.Closing.isEmpty())
            out.Add(s.Closing);
        out.Add(QLatin1String(kRule));
    }
};

// Returns false for a refused name or a cancelled compile; other failures leave as exceptions. The
// lines are gathered in memory and written only near the end, so until then an earlier PegHelp
// file is not touched by this function, though folders and bitmaps may already have been made.
bool TPocketPCCompile::Run()
{
    LogMessage(QStringLiteral("CompilePocketPC"));
    // 1.
    if (!d.CommandLineIniFile.isEmpty())
        ApplyUnattendedSettings();
    // Taken once, after the INI file has set the controls; the later steps use this copy.
    o = d.PocketPCOptions();
    // 2.
    ShowProgress();
    if (!SettleFiles())
        return false;
    // A switch shared with the other compiles. CompilePocketPCOutput() puts the old value back,
    // also after an exception.
    if (!run.Utf8)
        BO_HTML_CONVERT_TO_ANSI = true;
    ReadTranslationFlags();
    // The function object keeps the read lock to the loading of the tree; Pages() takes a lock of
    // its own later.
    const TContentsTree tree = [this] {
        ReadScope lock(run.dm.db);
        // The pages' properties are read with each page.
        return TContentsTree::Load(d, run.Translation, false);
    }();
    TPegHelpLines out(run.Utf8, AnsiCodePage());
    const QString f = GetHtmlCodesForWideString(run.FileName);
    const QString h = GetHtmlCodesForWideString(mw.fldHelpTitle);
    out.Add(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">"));
    out.Add(QStringLiteral("<!-- saved from url=(0014)about:internet -->"));
    out.Add(QStringLiteral("<HTML><HEAD><META HTTP-EQUIV=\"Htm-Help\" CONTENT=\"") + f + QStringLiteral("#Main_Contents\">"));
    // These lines belong to the head and so come before it is closed. They cover the topics that
    // are not excluded, whether or not a contents list is made.
    if (o.Keywords) {
        for (const TContentsEntry &e : tree.Nodes) {
            m_messages.NowAndThen();
            if (!e.HasRow || Excluded(e) || !IsType(e.PageType, "T"))
                continue;
            const QString k = GetHtmlCodesForWideString(run.dm.GetKeywords(e.ContextString, run.Translation ? 1 : 0));
            out.Add(QStringLiteral("<KEYWORD VALUE=\"") + k + QStringLiteral("\" TITLE=\"") + ShownTitle(e) + QStringLiteral("\" HREF=\"") +
                    run.FileName + QLatin1Char('#') + e.ContextString + QStringLiteral("\">"));
        }
    }
    out.Add(QStringLiteral("<TITLE>") + h + QStringLiteral("</TITLE></HEAD>"));
    out.Add(QStringLiteral("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\">"));
    // 3.
    const bool autoContents = o.AutoCreateContents;
    // Both branches write the Main_Contents and Contents anchors, since the head and the links at
    // the end of the pages refer to them even when no contents list is made.
    if (autoContents) {
        const TPocketPCStyle title = PocketPCStyle(mw, TPocketPCGroup::Title);
        out.Add(QStringLiteral("<!-- PegHelp --><P><A NAME=\"Main_Contents\"\"></A><A NAME=\"Contents\"></A>") + title.Prefix + h + title.Closing +
                QStringLiteral("</P>"));
    } else {
        out.Add(QStringLiteral("<!-- PegHelp --><A NAME=\"Main_Contents\"\"></A><A NAME=\"Contents\"></A>"));
    }
    // 4.
    EndOfPageLinks();
    // 5.
    if (autoContents)
        Contents(tree, out);
    // 6.
    if (!Pages(tree))
        return false;
    // 7. (The variables were replaced page by page while the pages were collected.)
    run.DeletePopupLinks(run.rvPPC);
    try {
        // An empty text item at the front would put a blank line above the first page. It is
        // removed only if something else follows it.
        if (run.rvPPC.ItemCount() > 1 && run.rvPPC.GetItem(0).IsText() && run.rvPPC.GetItem(0).Text.trimmed().isEmpty())
            run.rvPPC.DeleteItems(0, 1);
    } catch (const std::exception &) {
        // Nothing to take away.
    }
    // 8.-11.
    const QByteArray body = ExportedPages();
    if (!body.isEmpty())
        out.AddBytes(body);
    // 12.
    if (o.Index)
        Index(out);
    // 13.
    out.Add(QStringLiteral("</BODY></HTML>"));
    const QString path = run.Folder + QLatin1Char('/') + run.FileName;
    // The bitmaps the file shows are on disk before it is.
    run.BitmapsToSync.removeDuplicates();
    // A bitmap used on several pages is listed more than once; without the duplicates each is
    // synced a single time.
    SyncWrittenFiles(run.BitmapsToSync);
    out.Write(path);
    // 14.
    if (!Unattended() && o.Display)
        d.DisplayCompiledFile(path);
    // Reached only after the file was written, as Write() throws on failure. The line is in the
    // ANSI code page even when the file itself is UTF-8.
    if (o.LinkFile)
        SaveBytes(run.Folder + QLatin1Char('/') + run.BaseName + QStringLiteral(".lnk"),
                  WideToCodePage(PocketPCLinkFileLine(run.FileName), AnsiCodePage()) + "\r\n");
    LogMessage(QStringLiteral("CompilePocketPC finished: ") + path);
    return true;
}

} // namespace

bool PocketPCFontInstalled(const QString &family)
{
    // The fonts of the devices' help viewer, whatever this machine has.
    static const QSet<QString> device = {QStringLiteral("verdana"), QStringLiteral("tahoma"), QStringLiteral("arial"),
                                         QStringLiteral("courier new")};
    // Both sets hold names in lower case, so the lookup ignores case and blanks around the name.
    const QString key = family.trimmed().toLower();
    if (device.contains(key))
        return true;
    // Without a GUI application the machine's fonts cannot be listed, so only the device fonts
    // above count as installed.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Built at the first call that needs it and kept, so fonts installed while the program runs
    // are not noticed.
    static const QSet<QString> here = [] {
        QSet<QString> s;
        for (const QString &f : FontFamilyList())
            s.insert(f.toLower());
        return s;
    }();
    return here.contains(key);
}

// Builds the opening and closing HTML for one group from five project properties in a row,
// starting at the group's own number: font, size, colour, style flags and alignment. For the
// groups other than Index, a missing or unusable font, size or colour is replaced by a default
// that is also written back to the project, so the call can change project data.
TPocketPCStyle PocketPCStyle(TDataHost &host, TPocketPCGroup group, const std::function<bool(const QString &)> &fontInstalled)
{
    const int n = int(group);
    const bool index = group == TPocketPCGroup::Index;
    TPocketPCStyle s;
    QString font = LeftTrimmed(host.GetProjectProperty(n));
    if (font.isEmpty())
        font = QStringLiteral("Verdana");
    // An empty function means no check is wanted. The index keeps its stored font even when it is
    // not installed.
    if (!index && fontInstalled && !fontInstalled(font)) {
        font = QStringLiteral("Verdana");
        host.SetProjectProperty(n, font);
    }
    s.Prefix = QStringLiteral("<FONT face=\"") + font + QStringLiteral("\" size=");
    bool ok = false;
    int size = host.GetProjectProperty(n + 1).trimmed().toInt(&ok);
    // Empty or non-numeric text counts as 10.
    if (!ok) {
        size = 10;
        if (!index)
            host.SetProjectProperty(n + 1, QStringLiteral("10"));
    }
    // From point sizes to the steps of the FONT tag: 10 points become size 2, 18 points size 5.
    static const QHash<int, QString> sizes = {{8, QStringLiteral("1")},  {10, QStringLiteral("2")}, {12, QStringLiteral("3")},
                                              {14, QStringLiteral("4")}, {18, QStringLiteral("5")}, {24, QStringLiteral("6")}};
    s.Prefix += sizes.value(size);
    QString colour = LeftTrimmed(host.GetProjectProperty(n + 2));
    if (!index) {
        // A colour without a "#" is not taken as one; black is used and stored instead.
        if (!colour.contains(QLatin1Char('#'))) {
            colour = QStringLiteral("#000000");
            host.SetProjectProperty(n + 2, colour);
        }
        s.Prefix += QStringLiteral(" color=") + colour;
    } else {
        s.Prefix += QStringLiteral(" color=") + (colour.isEmpty() ? QStringLiteral("#000000") : host.GetProjectProperty(n + 2));
    }
    s.Prefix += QLatin1Char('>');
    const QString style = LeftTrimmed(host.GetProjectProperty(n + 3));
    // One flag each for bold, italic and underline: "101" gives bold and underline. Fewer than
    // three characters mean no style at all.
    if (style.size() >= 3) {
        const char *open[] = {"<B>", "<I>", "<U>"};
        const char *close[] = {"</B>", "</I>", "</U>"};
        for (int i = 0; i < 3; ++i)
            if (style[i] == QLatin1Char('1')) {
                s.Prefix += QLatin1String(open[i]);
                s.Closing += QLatin1String(close[i]);
            }
    }
    const QString align = LeftTrimmed(host.GetProjectProperty(n + 4));
    QString div;
    if (!index) {
        if (align == QLatin1String("R"))
            div = QStringLiteral("<DIV align=right>");
        else if (align == QLatin1String("C"))
            div = QStringLiteral("<DIV align=center>");
    } else if (!align.isEmpty()) {
        div = align == QLatin1String("C") ? QStringLiteral("<DIV align=center>") : QStringLiteral("<DIV align=right>");
    }
    if (!div.isEmpty()) {
        s.Prefix += div;
        s.Closing += QStringLiteral("</DIV>");
    }
    return s;
}

QString PocketPCFileName(const QString &field, bool v2002)
{
    // The field may already carry an extension; it is cut at the first dot, so "guide.htm" for
    // version 2.0 gives guide.htp and not two extensions.
    return field.section(QLatin1Char('.'), 0, 0) + (v2002 ? QStringLiteral(".htm") : QStringLiteral(".htp"));
}

QString PocketPCLinkFileLine(const QString &fileName)
{
    // The number in front is the length of the path in characters. For guide.htm the path has 9 +
    // 9 = 18, which gives 18#\windows\guide.htm.
    const QString path = QStringLiteral("\\windows\\") + fileName;
    return QString::number(path.size()) + QLatin1Char('#') + path;
}

// The entry point the registered generators call. An exception derived from std::exception does
// not reach the caller: it is logged and the result stays false, so the code after the handler,
// which resets the switch and hides the progress panel, runs for those failures as well as for a
// cancelled or finished compile.
bool CompilePocketPCOutput(TfrmCompile &dialog)
{
    // The export's ANSI switch is this compile's alone: later HTML Help and web compiles
    // must find it as it was.
    const bool convertToAnsi = BO_HTML_CONVERT_TO_ANSI;
    bool made = false;
    // Declared outside the try block, so it lasts for the whole compile and the handling of a
    // failure.
    const TfrmCompile::LookupScope lookups(dialog);
    try {
        TPocketPCCompile compile(dialog);
        made = compile.Run();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("CompilePocketPC exception: ") + What(e));
        SiMain().LogError(QStringLiteral("CompilePocketPC exception: ") + What(e));
    }
    BO_HTML_CONVERT_TO_ANSI = convertToAnsi;
    dialog.pnlProgress->setVisible(false);
    return made;
}

} // namespace qv
