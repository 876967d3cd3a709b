#pragma once
// The change log of one cascade run: a rich-text document of one-line paragraphs in two
// text styles of its own sheet, areas separated by blue horizontal lines. It is stored as
// RVF in the revision row, where the revisions dialog shows it.

#include "platform/richtext/RVDocument.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace qv {

class TCascadeChangeLog {
public:
    // Headings, summaries and the first line (Arial, black) and the lines of each deletion,
    // change and addition found (Arial bold, white on red).
    static constexpr int kPlainStyle = 11;
    static constexpr int kAlertStyle = 12;

    TCascadeChangeLog();

    void Clear();
    void Line(const QString &text) { Add(text, kPlainStyle); }
    void Alert(const QString &text) { Add(text, kAlertStyle); }
    void Add(const QString &text, int styleNo);
    void BlueLine();

    // The document as the revision row stores it (unused styles dropped).
    QByteArray SaveRVF() const;
    const RVDocument &Document() const { return m_doc; }
    // The text lines in order, horizontal lines left out.
    QStringList Lines() const;

    // The sheet of the hidden log editor (rvsLog).
    static std::shared_ptr<RVStyle> MakeLogSheet();

private:
    RVDocument m_doc;
};

} // namespace qv
