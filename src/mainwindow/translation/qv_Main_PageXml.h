#pragma once
// The page as a page XML file, as the XML tab and the page XML commands build it, and the
// XML memo's loading: routines of qv_Main_PageXml.cpp that need no window.

#include "platform/richtext/RVDocument.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QsciScintilla;

namespace qv {

class RichViewEdit;

// A region on its way into a page file: hot images without their pictures, and only the text,
// paragraph and list styles its items use (as the hidden conversion editor leaves it).
RVDocument PageXmlRegion(RVDocument doc);

// The page file of two editors: root "topic" with the attributes, the two regions as children
// (nonscroll null: its element stays empty).
QByteArray PageXmlFile(const QList<QPair<QString, QString>> &attributes, const RichViewEdit *nonscroll,
                       const RichViewEdit &scroll);

// The XML tab's scratch file, made anew; raises qv::Exception when it cannot be written.
void WriteXmlViewFile(const QString &file, const QByteArray &bytes);

// Shows a file's UTF-8 text in the XML memo: the caret at the top, no undo history, folding
// off while the text goes in and on after it.
void LoadXmlMemo(QsciScintilla &memo, const QByteArray &utf8);

} // namespace qv
