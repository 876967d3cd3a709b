/*
 * Strips a bracketed foundry tag from the end of font family names and builds from the results a
 * sorted list without repeats, which can take the place of a font combo box's own names.
 */
#include "platform/richtext/FontFamilies.h"

#include <QFontComboBox>
#include <QFontDatabase>
#include <QStringListModel>
#include <QSet>
#include <algorithm>

namespace qv {

QString PlainFontFamily(const QString &family)
{
    QString name = family.trimmed();
    if (name.endsWith(u']')) {
        const qsizetype open = name.lastIndexOf(u'[');
        // A name that is only a bracketed word is left as it is.
        if (open > 0)
            name = name.left(open).trimmed();
    }
    return name;
}

QStringList PlainFontFamilies(const QStringList &families)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &f : families) {
        const QString name = PlainFontFamily(f);
        // Case-folded keys make "Arial" and "ARIAL" one family; the spelling met first is kept.
        if (name.isEmpty() || seen.contains(name.toCaseFolded()))
            continue;
        seen.insert(name.toCaseFolded());
        out << name;
    }
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

QStringList FontFamilyList() { return PlainFontFamilies(QFontDatabase::families()); }

void UsePlainFontFamilies(QFontComboBox &box)
{
    // A box whose model is not a string list model keeps the names it has.
    if (auto *families = qobject_cast<QStringListModel *>(box.model()))
        families->setStringList(FontFamilyList());
}

} // namespace qv
