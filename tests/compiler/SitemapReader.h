#pragma once
// The objects of a sitemap file (.hhc, .hhk) or a page, read with gumbo as an HTML reader
// reads them: each OBJECT with the name and value of its PARAM elements.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include <gumbo.h>

namespace qv::test {

struct ParsedObject {
    QList<std::pair<QString, QString>> Params;
    // The values of the params of that name, in order.
    QStringList Values(const QString &name) const
    {
        QStringList v;
        for (const auto &[n, value] : Params)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                v << value;
        return v;
    }
};

inline void CollectObjects(const GumboNode *node, QList<ParsedObject> &out)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboElement &e = node->v.element;
    if (e.tag == GUMBO_TAG_OBJECT) {
        ParsedObject o;
        for (unsigned i = 0; i < e.children.length; ++i) {
            const auto *c = static_cast<const GumboNode *>(e.children.data[i]);
            if (c->type != GUMBO_NODE_ELEMENT || c->v.element.tag != GUMBO_TAG_PARAM)
                continue;
            const GumboAttribute *name = gumbo_get_attribute(&c->v.element.attributes, "name");
            const GumboAttribute *value = gumbo_get_attribute(&c->v.element.attributes, "value");
            o.Params.append({name ? QString::fromUtf8(name->value) : QString(), value ? QString::fromUtf8(value->value) : QString()});
        }
        out << o;
    }
    for (unsigned i = 0; i < e.children.length; ++i)
        CollectObjects(static_cast<const GumboNode *>(e.children.data[i]), out);
}

// text: the file decoded to UTF-8.
inline QList<ParsedObject> SitemapObjects(const QByteArray &text)
{
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, text.constData(), size_t(text.size()));
    QList<ParsedObject> objects;
    CollectObjects(output->root, objects);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return objects;
}

// The sitemap entries (type "text/sitemap") whose first Name is name.
inline QList<ParsedObject> EntriesNamed(const QList<ParsedObject> &objects, const QString &name)
{
    QList<ParsedObject> found;
    for (const ParsedObject &o : objects)
        if (o.Values(QStringLiteral("Name")).value(0) == name)
            found << o;
    return found;
}

} // namespace qv::test
