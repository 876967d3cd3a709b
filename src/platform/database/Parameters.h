#pragma once
// Named parameters (":X" in the statement) with their values. Values are always bound,
// never spliced into the SQL text.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qv {

class Parameter {
public:
    explicit Parameter(QString name) : m_name(std::move(name)) {}
    const QString &Name() const { return m_name; }
    const QVariant &Value() const { return m_value; }
    void SetValue(const QVariant &v) { m_value = v; m_assigned = true; }
    // An explicit NULL (as opposed to a value never given).
    void SetNull() { m_value = QVariant(); m_assigned = true; }
    bool Assigned() const { return m_assigned; }

private:
    QString m_name;
    QVariant m_value;
    bool m_assigned = false;
};

class ParameterList {
public:
    ParameterList() = default;
    ParameterList(std::initializer_list<std::pair<QString, QVariant>> values);

    int Count() const { return int(m_params.size()); }
    Parameter &operator[](int i) { return m_params.at(size_t(i)); }
    const Parameter &operator[](int i) const { return m_params.at(size_t(i)); }

    // Names compare without regard to case. ParamByName throws for a name the list lacks.
    Parameter &ParamByName(const QString &name);
    Parameter *FindParam(const QString &name);
    const Parameter *FindParam(const QString &name) const;
    Parameter &Add(const QString &name); // the existing one when the name is there
    void SetValue(const QString &name, const QVariant &v) { Add(name).SetValue(v); }
    void Clear() { m_params.clear(); }

    // Replaces the list by the parameters of a statement, keeping nothing.
    void ParseFrom(const QString &sql);

private:
    std::vector<Parameter> m_params;
};

} // namespace qv
