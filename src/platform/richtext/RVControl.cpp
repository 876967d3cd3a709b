/*
 * Keeps a control as a class name with named property values, paints it as a plain box with a
 * caption, and turns its properties into bytes and back. A value that was set hides the declared
 * default of the same name; SaveBody leaves out values equal to their default, and LoadBody lays
 * the values it reads over those already set. The registry maps class names to factories, and
 * CreateFromStream makes a control through it and loads the body. A class name without a factory
 * gives an opaque control, which receives the body bytes unparsed.
 */
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVBinary.h"
#include "platform/system/Exception.h"

#include <QPainter>

namespace qv {

namespace {
// These numbers are written into the body as type tags, so changing one would make bodies already
// stored unreadable or misread.
enum PropType : quint8 { ptBool = 1, ptInt = 2, ptDouble = 3, ptWide = 4, ptBytes = 5, ptStrings = 6 };
constexpr quint32 kMaxProperties = 100000;
} // namespace

RVControl::RVControl(QString className) : m_className(std::move(className)) {}
RVControl::~RVControl() = default;

std::unique_ptr<RVControl> RVControl::Clone() const { return std::make_unique<RVControl>(*this); }

void RVControl::DeclareProperty(const QString &name, const QVariant &defaultValue)
{
    // Declaring a name again replaces its default in place, so a name stands once in the list and
    // keeps its position.
    for (auto &d : m_declared)
        if (d.first == name) {
            d.second = defaultValue;
            return;
        }
    m_declared.emplace_back(name, defaultValue);
}

QVariant RVControl::Property(const QString &name) const
{
    auto it = m_values.find(name);
    if (it != m_values.end())
        return it->second;
    for (const auto &d : m_declared)
        if (d.first == name)
            return d.second;
    return QVariant();
}

void RVControl::SetProperty(const QString &name, const QVariant &value) { m_values[name] = value; }

bool RVControl::HasProperty(const QString &name) const
{
    if (m_values.count(name))
        return true;
    for (const auto &d : m_declared)
        if (d.first == name)
            return true;
    return false;
}

QStringList RVControl::PropertyNames() const
{
    // Declared names come first, in the order declared, then the other set names in map order.
    // SaveBody writes in this order, so the order of declaration shapes the bytes.
    QStringList names;
    for (const auto &d : m_declared)
        names << d.first;
    for (const auto &v : m_values)
        if (!names.contains(v.first))
            names << v.first;
    return names;
}

QSize RVControl::Size() const
{
    const QVariant w = Property(QStringLiteral("Width")), h = Property(QStringLiteral("Height"));
    // The clamp comes before the cast to int, so a huge stored number cannot wrap: 40000 gives
    // 32000 and -5 gives 0. A missing property gives 24 wide or 18 high.
    return QSize(w.isValid() ? int(qBound(0LL, w.toLongLong(), 32000LL)) : 24,
                 h.isValid() ? int(qBound(0LL, h.toLongLong(), 32000LL)) : 18);
}

void RVControl::Paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    const QVariant color = Property(QStringLiteral("Color"));
    // The lowest byte is red, then green, then blue: 0xFF0000 paints blue.
    painter.setBrush(color.isValid() ? QColor(int(color.toLongLong() & 0xFF), int((color.toLongLong() >> 8) & 0xFF),
                                              int((color.toLongLong() >> 16) & 0xFF))
                                     : QColor(Qt::lightGray));
    painter.setPen(Qt::darkGray);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    const QString caption = StringProp(QStringLiteral("Caption"));
    if (!caption.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter, caption);
    }
    painter.restore();
}

static bool SameValue(const QVariant &a, const QVariant &b)
{
    // QVariant's == converts between numeric types, so an int 1 equals a double 1.0. Checking the
    // type first gets such a value stored with its own type tag.
    if (a.typeId() != b.typeId())
        return false;
    return a == b;
}

QByteArray RVControl::SaveBody() const
{
    std::vector<std::pair<QString, QVariant>> stored;
    for (const QString &name : PropertyNames()) {
        auto it = m_values.find(name);
        if (it == m_values.end())
            continue;
        bool isDefault = false;
        for (const auto &d : m_declared)
            if (d.first == name && SameValue(d.second, it->second))
                isDefault = true;
        if (!isDefault)
            stored.emplace_back(name, it->second);
    }
    // The count goes before the entries, which is why they are gathered first. A single bool
    // property named "A" takes 4 + 4 + 1 + 1 + 1 = 11 bytes: count, name length, name, tag, value.
    BinaryWriter w;
    w.U32(quint32(stored.size()));
    for (const auto &[name, value] : stored) {
        w.Str(name);
        switch (value.typeId()) {
        case QMetaType::Bool: w.U8(ptBool); w.U8(value.toBool() ? 1 : 0); break;
        // Integers of every listed width are stored as 64 bits and come back from LoadBody as
        // qlonglong, whatever type was set.
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Long: case QMetaType::Short: case QMetaType::UShort:
            w.U8(ptInt); w.I64(value.toLongLong()); break;
        case QMetaType::Double: case QMetaType::Float: w.U8(ptDouble); w.F64(value.toDouble()); break;
        case QMetaType::QByteArray: w.U8(ptBytes); w.Bytes(value.toByteArray()); break;
        case QMetaType::QStringList: {
            const QStringList list = value.toStringList();
            w.U8(ptStrings);
            w.U32(quint32(list.size()));
            for (const QString &s : list)
                w.Str(s);
            break;
        }
        // A type without a tag of its own is stored as its text and loads as a QString.
        default: w.U8(ptWide); w.Str(value.toString()); break;
        }
    }
    return w.Data();
}

void RVControl::LoadBody(const QByteArray &body)
{
    BinaryReader r(body, QStringLiteral("control %1").arg(m_className));
    // Refuses a count the rest of the body cannot hold at two bytes an entry: a count of 10 needs
    // at least 20 bytes after it.
    const quint32 count = r.Count(kMaxProperties, 2);
    // Values are gathered here first, so an exception halfway through a damaged body leaves the
    // control's properties as they were. If a name occurs twice, the later value wins.
    std::map<QString, QVariant> values;
    for (quint32 i = 0; i < count; ++i) {
        const QString name = r.Str();
        switch (r.U8()) {
        case ptBool: values[name] = r.U8() != 0; break;
        case ptInt: values[name] = qlonglong(r.I64()); break;
        case ptDouble: values[name] = r.F64(); break;
        case ptWide: values[name] = r.Str(); break;
        case ptBytes: values[name] = r.Bytes(); break;
        case ptStrings: {
            QStringList list;
            // Each string takes at least the four bytes of its length, even when empty.
            const quint32 n = r.Count(kMaxProperties * 10, 4);
            for (quint32 k = 0; k < n; ++k)
                list << r.Str();
            values[name] = list;
            break;
        }
        default: r.Fail(QStringLiteral("unknown property type"));
        }
    }
    r.ExpectEnd();
    for (auto &[name, value] : values)
        m_values[name] = value;
}

bool RVControl::operator==(const RVControl &other) const
{
    // Comparing saved bodies makes a property set to its default equal to one never set.
    return m_className == other.m_className && IsOpaque() == other.IsOpaque() && SaveBody() == other.SaveBody();
}

RVOpaqueControl::RVOpaqueControl(QString className, QByteArray body)
    : RVControl(std::move(className)), m_body(std::move(body)) {}

std::unique_ptr<RVControl> RVOpaqueControl::Clone() const { return std::make_unique<RVOpaqueControl>(*this); }

void RVOpaqueControl::Paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

QStringList StandardControlClassNames()
{
    return {QStringLiteral("TCondition"), QStringLiteral("TExpandablePara"), QStringLiteral("TzelButtonPanel"),
            QStringLiteral("TzelButton"), QStringLiteral("TqvHotImage"), QStringLiteral("TElLabel"),
            QStringLiteral("TElGraphicButton"), QStringLiteral("TRzToolButton"), QStringLiteral("TLabel"),
            QStringLiteral("TEdit"), QStringLiteral("TOleContainer")};
}

RVControlRegistry::RVControlRegistry()
{
    // The name is captured by copy because the factory outlives the list this loop runs over.
    for (const QString &name : StandardControlClassNames())
        m_factories[name] = [name] { return std::make_unique<RVControl>(name); };
}

RVControlRegistry &RVControlRegistry::Instance()
{
    static RVControlRegistry registry;
    return registry;
}

void RVControlRegistry::RegisterClass(const QString &className, Factory factory)
{
    // Replaces a factory already registered under the name, a standard one included.
    m_factories[className] = std::move(factory);
}

void RVControlRegistry::UnregisterClass(const QString &className) { m_factories.erase(className); }

bool RVControlRegistry::IsRegistered(const QString &className) const { return m_factories.count(className) > 0; }

QStringList RVControlRegistry::ClassNames() const
{
    QStringList names;
    for (const auto &f : m_factories)
        names << f.first;
    return names;
}

std::unique_ptr<RVControl> RVControlRegistry::Create(const QString &className) const
{
    auto it = m_factories.find(className);
    return it == m_factories.end() ? nullptr : it->second();
}

std::unique_ptr<RVControl> RVControlRegistry::CreateFromStream(const QString &className, const QByteArray &body) const
{
    std::unique_ptr<RVControl> control = Create(className);
    if (!control)
        return std::make_unique<RVOpaqueControl>(className, body);
    // An exception from a damaged body passes on to the caller, and the unique_ptr frees the
    // half-made control.
    control->LoadBody(body);
    return control;
}

} // namespace qv
