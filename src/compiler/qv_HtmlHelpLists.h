#pragma once
// What the HTML Help contents and index writers share: the working line buffer and how it
// is saved (CR LF lines in the code page of the character set, or UTF-8 with a byte-order
// mark), the conversions of names, the page properties of an entry and the contents tree
// with the records its nesting rules look at.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

class TfrmCompile;

// Character set n and code page cp of the contents and index files.
struct THtmlListEncoding {
    int CharsetNumber = 0; // n
    int CodePage = 0;      // cp: 0 for the ANSI code page
    bool Utf8 = false;     // a Unicode wxWidgets book
    // The code page the file is written in.
    int FileCodePage() const;
};
THtmlListEncoding HtmlListEncoding(const QString &charsetName, bool utf8);

// A title or keyword as the 8-bit file can hold it: unchanged when the ANSI code page
// holds it, else through cp with "?" for what cp lacks; lost (when given) is set when a
// character became "?" and left alone otherwise.
QString ToListCodePage(const QString &text, const THtmlListEncoding &enc, bool *lost = nullptr);
// The Bulgarian, Russian and Polish translations keep their letters through their own
// tables; false for any other language (text unchanged).
bool ConvertByLanguage(const QString &lid, QString &text, const THtmlListEncoding &enc);

// Lines written through a temporary file in the same folder; false when nothing was saved.
// lossy tells whether characters were lost, in the writing or before it (lostBefore: the
// writer's own conversions lost some); a loss is logged with ListLossText.
bool SaveListLines(const QStringList &lines, const QString &fileName, const THtmlListEncoding &enc, bool *lossy = nullptr,
                   bool lostBefore = false);
// "Some characters of <file> are not in code page <cp> and were written as "?"".
QString ListLossText(const QString &fileName, int codePage);
// The loss told to the author as a compile warning (a warning box, logged in unattended runs).
void WarnListCharactersLost(const QString &fileName, int codePage);
// A saved list file read back: UTF-8 after a byte-order mark, else the code page.
QStringList ReadListLines(const QString &fileName, int codePage, bool *utf8 = nullptr);

// "<UL>" and "</UL>" in the lines, letter case ignored.
int CountOpenLists(const QStringList &lines);
int CountCloseLists(const QStringList &lines);

// A page's numbered properties from its stored Properties blob (empty when unreadable).
QStringList PagePropertyItems(const QByteArray &blob);

// One node of the contents tree with the record the writers read.
struct TContentsEntry {
    int Id = 0;
    int Parent = -1;           // index of the parent node; kRoot for a top-level node
    std::vector<int> Children; // indexes, in order
    int Level = 0;
    bool HasRow = false;       // the Topics row exists
    bool Revised = false;      // the condition flag
    bool ExcludeHtmlHelp = false, ExcludeWxWidgets = false;
    bool ExcludeWebsiteHelp = false, ExcludePocketPC = false, ExcludePDF = false, ExcludeRTF = false,
         ExcludePrintable = false;
    QString PageType, Title, ContextString;
    int ImageIndex = 0, HelpID = 0;
    QStringList Properties;
    // Translation: the TranslatedTopics row.
    bool HasTrRow = false;
    bool TrExcludeHtmlHelp = false, TrExcludeWxWidgets = false;
    bool TrExcludeWebsiteHelp = false, TrExcludePocketPC = false, TrExcludePDF = false, TrExcludeRTF = false,
         TrExcludePrintable = false;
    QString TrTitle, TrContextString;
};

class TContentsTree {
public:
    static constexpr int kRoot = -1; // the invisible root: children, no record
    static constexpr int kNil = -2;  // above the root
    // The main window's contents tree in display order, with the Topics rows; with
    // translation also the rows of the current language. Without properties the entries'
    // Properties stay empty (an output that reads none need not read every page's).
    static TContentsTree Load(TfrmCompile &dialog, bool translation, bool properties = true);
    std::vector<TContentsEntry> Nodes;
    std::vector<int> RootChildren;

    const std::vector<int> &ChildrenOf(int node) const { return node == kRoot ? RootChildren : Nodes[size_t(node)].Children; }
    int ParentOf(int node) const { return node == kRoot ? kNil : Nodes[size_t(node)].Parent; }
};

} // namespace qv
