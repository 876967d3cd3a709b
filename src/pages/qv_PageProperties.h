#pragma once
// Page property documents: a page's numbered properties as stored in its Properties field
// (UTF-16LE, CR LF between items; old projects hold a rich-text document instead), and the
// translated page's TranslationProperties memo.

#include "data/qv_PropertyStore.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace qv {

inline constexpr int I_MAX_PAGE_PROPERTY_COUNT = 33;

// The items of an old rich-text property document; throws when it cannot be read.
using RvfItemsReader = std::function<QStringList(const QByteArray &rvf)>;

struct PagePropertiesLoad {
    bool Legacy = false;     // the blob was not the text form
    bool Completed = false;  // the list was short and got padded
    QString Error;           // a legacy blob that could not be read either
};

// Reads a Properties blob into the store (unmodified afterwards unless completed). A blob
// whose first item is not exactly "N", "Y" or "Yes" is read by rvfItems.
PagePropertiesLoad LoadPagePropertyBlob(TPropertyStore &store, const QByteArray &blob, const RvfItemsReader &rvfItems,
                                        TPropertyStore::PageStoreFill fill);

// Pads a list of 32 items or fewer to 33: items that exist are kept; the new ones are "N"
// for 0-4, empty for 5-7 and the filler after. True (and modified) when it padded.
bool CompletePageProperties(TPropertyStore &store, TPropertyStore::PageStoreFill fill);

// The stored form of a topic's properties with item 29 set to its ID; with cutToMax a list
// longer than 33 items is cut to 33 (stored without byte-order mark, *cut set).
QByteArray TopicPropertiesBlob(TPropertyStore &store, int topicId, bool cutToMax, bool *cut = nullptr);

// Translated-page properties from and to the memo text; every character is kept.
// Returns true when the list was rebuilt or grown (grown lists are marked modified).
bool LoadTranslationPropertyText(TPropertyStore &store, const QString &memo);
QString TranslationPropertyText(const TPropertyStore &store);

// The items of an old rich-text property document, one per paragraph.
QStringList RvfPropertyItems(const QByteArray &rvf);

// A project colour property: its value, or def when it is no number or 0 (*rewrite set).
int ProjectColorValue(const QString &value, int def, bool *rewrite);

} // namespace qv
