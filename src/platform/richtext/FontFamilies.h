#pragma once
// Font family names as the author and the outputs name them. Qt's font list writes
// "Family [Foundry]" when two foundries make fonts of one family; such a tag is no part of
// the family's name: a style, a setting or an output that kept it would name a font no
// browser, word processor or PDF reader knows.

#include <QString>
#include <QStringList>

class QFontComboBox;

namespace qv {

// The family without a trailing foundry tag ("Nimbus Sans [urw]" -> "Nimbus Sans"), trimmed.
QString PlainFontFamily(const QString &family);
// The families, each once by its plain name, in case-insensitive order.
QStringList PlainFontFamilies(const QStringList &families);
// The installed families so.
QStringList FontFamilyList();
// A font combo box that lists FontFamilyList() in place of Qt's tagged names.
void UsePlainFontFamilies(QFontComboBox &box);

} // namespace qv
