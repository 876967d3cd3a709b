#include "platform/database/Parameters.h"

#include "platform/database/DatabaseError.h"
#include "platform/database/JetSql.h"

namespace qv {

ParameterList::ParameterList(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &[name, value] : values)
        SetValue(name, value);
}

Parameter &ParameterList::ParamByName(const QString &name)
{
    if (Parameter *p = FindParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter %1 not found").arg(name));
}

Parameter *ParameterList::FindParam(const QString &name)
{
    const QString bare = name.startsWith(u':') ? name.mid(1) : name;
    for (Parameter &p : m_params)
        if (p.Name().compare(bare, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Parameter *ParameterList::FindParam(const QString &name) const
{
    return const_cast<ParameterList *>(this)->FindParam(name);
}

Parameter &ParameterList::Add(const QString &name)
{
    if (Parameter *p = FindParam(name))
        return *p;
    m_params.emplace_back(name.startsWith(u':') ? name.mid(1) : name);
    return m_params.back();
}

void ParameterList::ParseFrom(const QString &sql)
{
    m_params.clear();
    QStringList names;
    try {
        names = jetsql::ParameterNames(sql);
    } catch (const DatabaseError &) {
        // A malformed text fails with its own message when it is run.
    }
    for (const QString &n : names)
        m_params.emplace_back(n);
}

} // namespace qv
