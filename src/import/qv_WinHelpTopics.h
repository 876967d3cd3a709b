#pragma once
// WinHelp topic files (.rtf) into the pages of a new project: the file is cleaned and split
// into its header (font, colour, style and list tables) and body, the body cut into pages at
// "\page", each page's "\keepn" title paragraphs become its non-scrolling region, its
// footnotes give title, context string, keywords and browse sequence, and it is stored as a
// topic or a popup with header + text + "}" in Rtf/RtfNonscroll (the project migration makes
// page documents of them). RTF is handled as 8-bit text.

#include "import/qv_WinHelpFootnotes.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace qv {

class DataSet;
class Tdm;
class TfrmProgress;

struct TRtfSplit {
    QByteArray Header, Body;
};
// Bookmarks, revision marks and CR LF line ends removed; the header ends after the font,
// colour, style and list tables.
TRtfSplit WinHelpImportPreprocessRtf2(const QByteArray &file);

struct TPageData {
    QByteArray Scroll;    // header + text + "}"
    QByteArray Nonscroll; // header + region + "}", empty without a region
    bool Region = false;
    TFootnotes Footnotes;
    bool Cancelled = false;
};

// Cuts one page (the text up to and including its "\page") into its regions and footnotes.
// `carried` is the region flag one page hands the next page of the same file; `codePage` is
// the file's (0: the ANSI code page), in which escaped letters of footnotes are read.
TPageData WinHelpGetPageData(QByteArray page, const QByteArray &header, bool &carried,
                             const std::function<bool()> &cancelled = {}, const std::function<void()> &idle = {},
                             int codePage = 0);

// The plain text of an RTF fragment (a title or keywords that carry formatting).
QString GetRtfTitle(const QByteArray &fragment, int codePage);

class TWinHelpTopicReader {
public:
    // hpjPath: the project file whose folder resolves the topic files' names.
    TWinHelpTopicReader(Tdm &dm, QString hpjPath);
    ~TWinHelpTopicReader();

    const bool *Cancel = nullptr;        // the progress box's CancelPressed
    TfrmProgress *Progress = nullptr;    // hidden before a message, shows the status
    std::function<void()> Idle;          // lets pending messages run between pages
    int TopicSequence = 0;               // Sequence of the next topic stored
    int CodePage = 0;                    // 0: the file's \ansicpg, else AnsiCodePage

    // One line of [FILES]; false when the file is missing, the import was cancelled or an
    // error stopped it (pages stored so far stay).
    bool ImportRtfFile(const QString &filesLine);
    // The same on the file's bytes.
    bool ImportRtfBytes(const QByteArray &file);
    // Cuts one page (the text up to and including its "\page") into its regions; the region
    // flag carries over to the next page of the same file.
    TPageData GetPageData(QByteArray page, const QByteArray &header, int codePage = 0);

    // The file a [FILES] line names: as given when it exists, else in the project file's
    // folder ("\" separates folders, names match without regard to case). Empty when none.
    QString ResolveTopicFile(const QString &filesLine) const;

    int TopicsStored = 0, PopupsStored = 0;

private:
    void StorePage(const TPageData &page, int codePage);
    void Status(const QString &text);
    qint64 NextNumber(bool popup);

    Tdm &m_dm;
    QString m_hpj;
    bool m_carried = false;
    // While one file is read (its pages in one journal, so no other author changes the
    // project meanwhile): the rows the pages are appended to, whether the Project row the
    // data module holds is as stored, and the status texts, each made once for the file.
    std::unique_ptr<DataSet> m_topicRows, m_popupRows;
    bool m_projectRowRead = false;
    QString m_topicText, m_popupText;
};

} // namespace qv
