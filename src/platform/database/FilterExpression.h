#pragma once
// Filter expressions of datasets, parsed once and evaluated per row on the client:
//   DefaultStyle=False     ( ParentID=0)     Title LIKE 'A*' AND (Level >= 2 OR Done <> 0)
// Internal to the layer.

#include <QString>
#include <functional>
#include <memory>

namespace qv {
class Field;
}

namespace qv::detail {

struct FilterNode;

class FilterExpression {
public:
    // Throws DatabaseError for a syntax error or an unknown field (resolve returns nullptr).
    FilterExpression(const QString &text, const std::function<Field *(const QString &)> &resolve);
    ~FilterExpression();
    // Reads the fields through their dataset's current evaluation row.
    bool Matches() const;

private:
    std::unique_ptr<FilterNode> m_root;
};

} // namespace qv::detail
