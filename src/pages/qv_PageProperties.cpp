#include "pages/qv_PageProperties.h"

#include "platform/richtext/RichViewEdit.h"

namespace qv {

PagePropertiesLoad LoadPagePropertyBlob(TPropertyStore &store, const QByteArray &blob, const RvfItemsReader &rvfItems,
                                        TPropertyStore::PageStoreFill fill)
{
    PagePropertiesLoad result;
    store.Clear();
    if (!blob.isEmpty()) {
        store.LoadFromUtf16(blob);
        store.RepairLineBreakGlyphs();
        if (!store.IsTextPageStore()) {
            result.Legacy = true;
            store.Clear();
            try {
                if (rvfItems)
                    store.SetItems(rvfItems(blob));
            } catch (const std::exception &e) {
                store.Clear();
                result.Error = QString::fromUtf8(e.what());
            }
            store.RepairLineBreakGlyphs();
        }
    }
    store.SetModified(false);
    result.Completed = CompletePageProperties(store, fill);
    return result;
}

bool CompletePageProperties(TPropertyStore &store, TPropertyStore::PageStoreFill fill)
{
    if (store.Count() >= I_MAX_PAGE_PROPERTY_COUNT)
        return false;
    const QString filler = fill == TPropertyStore::PageStoreFill::Blanks ? QStringLiteral(" ") : QString();
    for (int i = store.Count(); i < I_MAX_PAGE_PROPERTY_COUNT; ++i)
        store.Append(i <= 4 ? QStringLiteral("N") : i <= 7 ? QString() : filler);
    store.SetModified(true);
    return true;
}

QByteArray TopicPropertiesBlob(TPropertyStore &store, int topicId, bool cutToMax, bool *cut)
{
    store.Set(29, QString::number(topicId));
    if (cut)
        *cut = false;
    if (!cutToMax)
        return store.ToUtf16(false);
    return store.PageStoreBlob(cut);
}

bool LoadTranslationPropertyText(TPropertyStore &store, const QString &memo)
{
    QString text = memo;
    // Every line ends with a break, the last one too: that break opens no item.
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    store.SetItems(memo.isEmpty() ? QStringList() : TPropertyStore::SplitItems(text));
    store.SetModified(false);
    const bool grow = store.Count() < 100;
    const bool changed = store.NormaliseTranslationPageStore();
    // A rebuilt over-long list is not a change of the author's.
    store.SetModified(changed && grow);
    return changed;
}

QString TranslationPropertyText(const TPropertyStore &store)
{
    QString text;
    for (const QString &item : store.Items())
        text += item + QStringLiteral("\r\n");
    return text;
}

int ProjectColorValue(const QString &value, int def, bool *rewrite)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    *rewrite = !ok || v == 0;
    return *rewrite ? def : v;
}

QStringList RvfPropertyItems(const QByteArray &rvf)
{
    RichViewEdit editor;
    editor.LoadRVF(rvf);
    QStringList items;
    for (int i = 0; i < editor.ItemCount(); ++i) {
        if (editor.IsParaStart(i) || items.isEmpty())
            items.append(editor.GetItemText(i));
        else
            items.last() += editor.GetItemText(i);
    }
    return items;
}

} // namespace qv
