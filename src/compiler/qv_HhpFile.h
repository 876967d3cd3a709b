#pragma once
// The HTML Help project file (".hhp") that the HTML Help compiler compiles and that goes
// into a wxWidgets book. It is assembled line by line while a compile runs: the head,
// [OPTIONS] and [WINDOWS] before the pages, the start of [FILES] with two placeholders,
// one line per page from the page loop, then images, [MAP], [ALIAS], [TEXT POPUPS] and
// [MERGE FILES]. The writer takes every input explicitly (the clock and the product title
// too), so the same project always gives the same bytes.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace qv {

// One row of the Windows table as the window line needs it.
struct THhpWindow {
    QString Name, Title, ContentsFileName, IndexFileName, DefaultTopic, HHomeURL, HJump1URL, HJump1Caption,
        HJump2URL, HJump2Caption;
    int HContentsWidth = 0, Left = 0, Top = 0, Width = 0, Height = 0, HDefaultTab = 0;
    bool HOpenWithContentsClosed = false;
    // The Boolean option fields by name (HShowButtonBarAndContents, HBBack, HSVisible, ...).
    QHash<QString, bool> Flags;
    bool Flag(const char *name) const { return Flags.value(QLatin1String(name), false); }
};

// What the head and the start of [FILES] are made of.
struct THhpHeadInputs {
    QDateTime Now;
    QString ProductTitle;
    QString Base;      // output base name
    QString Ext;       // page file extension, ".htm"
    std::function<QString(int)> P; // project properties
    bool IncludeIndexTab = true;
    bool WxTarget = false;
    // Translation mode with the translation's font and language (empty: the project's).
    QString TrFontName, TrFontSize, TrFontCharset, TrLID, TrLanguage;
    // "Default topic=" + this; nullopt writes no line (every topic excluded).
    std::optional<QString> DefaultTopic;
    QString Title; // TITLE=, variables already replaced
    QStringList HhpOptions;
    std::vector<THhpWindow> Windows;
    // Window titles with their variables replaced (and HTML codes for a Unicode wx book).
    std::function<QString(const QString &)> WindowTitle;
};

struct THhpFilesInputs {
    QString Base;                  // output base name, for the text popups' files
    QString RedirectPage;          // InternalFileName of a master project with slave access; empty: none
    QStringList HhpFiles;          // the author's [FILES] lines
    bool IncludeNonscroll = false;
    bool BrowseButtons = false;
    QString LeftBrowseImage, RightBrowseImage; // file names
    QString PopupKind;             // "Html", "Text", "WinHelp", "Flyover"
    bool ExpandableParagraphs = false;
    QString ExpandHiddenImage, ExpandVisibleImage; // properties 21, 22
};

struct THhpTailInputs {
    QStringList ImageReferences; // as the HTML export collected them
    QStringList MapList, HhpMap, BookmarkMapList;
    QStringList HhpAlias, BookmarkAliasList;
    QStringList HhpTextPopups, HhpMergeFiles;
    bool HasPopups = false;
};

class THhpProjectFile {
public:
    // Steps up to [WINDOWS] and its lines. Returns whether the project is merged
    // (property 4 "Y"), which the contents and index writers need.
    bool WriteHead(const THhpHeadInputs &in);
    // The start of [FILES]: the redirect page, the author's lines, the support files and
    // the placeholders. The author's lines that a wx book must pack are returned.
    QStringList StartFiles(const THhpFilesInputs &in, bool wxTarget);
    void AddLine(const QString &line) { m_lines << line; }
    // Images (sorted without regard to case, no repeats, "Images\" left out) in place of
    // the placeholder, then the closing sections and the tidying. Returns the image lines
    // written (a wx book packs them).
    QStringList Finish(const THhpTailInputs &in, const QString &base, const QString &popupKind);
    // The popup placeholder replaced by the popup file names (or emptied).
    void ReplacePopupsPlaceholder(const QStringList &popupFiles);

    const QStringList &Lines() const { return m_lines; }
    QStringList &Lines() { return m_lines; }

    // CR LF lines in the code page, or UTF-8 with a byte-order mark. Written through a
    // temporary file and renamed into place; false when it could not be written.
    // *lossy tells whether a character did not survive the code page.
    bool Save(const QString &path, int codePage, bool utf8, bool *lossy = nullptr) const;
    QByteArray Bytes(int codePage, bool utf8, bool *lossy = nullptr) const;

    // The window line of one Windows row.
    static QString WindowLine(const THhpWindow &w, const THhpHeadInputs &in, bool merged);
    // "0x" + upper-case hexadecimal without leading zeros.
    static QString Hex(quint32 value);
    // Step 37: the value of "Compiled file" in [OPTIONS] of the saved file, read in its code page.
    static QString CompiledFileOf(const QString &path, int codePage, bool utf8);

private:
    QStringList m_lines;
};

// The lines of an option blob as the options dialog stored them: a byte-order mark (read
// as ANSI, "ÿþ") goes with everything before it; empty text or a single "?" adds nothing.
QStringList HhpBlobLines(const QByteArray &blob);
// The text of a date and time in the system's short format.
QString ShortDateTime(const QDateTime &now);
// The code page of a character-set name for 8-bit output; the ANSI code page for the default.
int CodePageOfCharsetName(const QString &charsetName);

} // namespace qv
