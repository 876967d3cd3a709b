#pragma once
// Controls placed in the text flow of page documents (condition markers, buttons, hot
// images, anchors, ...). A control is stored as its class name and the published properties
// that differ from the class's defaults; loading builds the registered class and assigns
// them. A class nobody registered survives as an opaque control whose stored body is written
// back byte for byte.

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace qv {

// What the editor tells its owner about an embedded control (the stored action numbers).
enum RVControlAction : int {
    rvcaAfterRVFLoad = 0,
    rvcaDestroy = 1,
    rvcaMoveToUndoList = 2,
    rvcaMoveFromUndoList = 3,
    rvcaDestroyInUndoList = 4,
    rvcaBeforeRVFSave = 5,
    rvcaAfterRVFSave = 6,
};

// A published property value: bool, integer (qlonglong), double, wide text (QString),
// 8-bit text or binary data (QByteArray), or a string list (QStringList).
class RVControl {
public:
    explicit RVControl(QString className);
    virtual ~RVControl();
    RVControl(const RVControl &) = default;
    RVControl &operator=(const RVControl &) = default;

    const QString &ClassName() const { return m_className; }
    // Whether the class was registered when this control was built; an opaque control keeps
    // its stored body instead of properties.
    virtual bool IsOpaque() const { return false; }
    virtual std::unique_ptr<RVControl> Clone() const;

    // Property access by name. Reading a property never set gives its declared default
    // (an invalid QVariant when none was declared).
    QVariant Property(const QString &name) const;
    void SetProperty(const QString &name, const QVariant &value);
    bool HasProperty(const QString &name) const;
    QString StringProp(const QString &name) const { return Property(name).toString(); }
    qlonglong IntProp(const QString &name) const { return Property(name).toLongLong(); }
    bool BoolProp(const QString &name) const { return Property(name).toBool(); }
    // Names of the declared properties in declaration order, then of other set ones by name.
    QStringList PropertyNames() const;

    // Size in pixels: the Width and Height properties.
    virtual QSize Size() const;
    // Draws the control into the rectangle the editor gives it.
    virtual void Paint(QPainter &painter, const QRectF &rect) const;

    // The stored body: every property that differs from its default, in PropertyNames order.
    virtual QByteArray SaveBody() const;
    // Assigns the stored properties; raises qv::Exception on damaged data.
    virtual void LoadBody(const QByteArray &body);

    bool operator==(const RVControl &other) const;

protected:
    // Declares a published property and its default; call in the constructor.
    void DeclareProperty(const QString &name, const QVariant &defaultValue);

private:
    QString m_className;
    std::vector<std::pair<QString, QVariant>> m_declared; // name, default
    std::map<QString, QVariant> m_values;
};

// A control of a class not registered: class name and stored body only.
class RVOpaqueControl : public RVControl {
public:
    RVOpaqueControl(QString className, QByteArray body);
    bool IsOpaque() const override { return true; }
    std::unique_ptr<RVControl> Clone() const override;
    QByteArray SaveBody() const override { return m_body; }
    void LoadBody(const QByteArray &body) override { m_body = body; }
    QSize Size() const override { return QSize(24, 18); }
    void Paint(QPainter &painter, const QRectF &rect) const override;

private:
    QByteArray m_body;
};

// Control classes by name. The platform registers a plain property-bag class for every
// control name page documents hold; the subsystems that own a class register their own
// factory under the same name, which replaces it.
class RVControlRegistry {
public:
    using Factory = std::function<std::unique_ptr<RVControl>()>;
    static RVControlRegistry &Instance();

    void RegisterClass(const QString &className, Factory factory);
    void UnregisterClass(const QString &className);
    bool IsRegistered(const QString &className) const;
    QStringList ClassNames() const;
    // A new control of the class, or nullptr when it is not registered.
    std::unique_ptr<RVControl> Create(const QString &className) const;
    // Builds a stored control: the registered class with its body assigned, or an opaque
    // control. A registered class that rejects the body raises qv::Exception.
    std::unique_ptr<RVControl> CreateFromStream(const QString &className, const QByteArray &body) const;

private:
    RVControlRegistry();
    std::map<QString, Factory> m_factories;
};

// Class names of the controls the system places in documents.
QStringList StandardControlClassNames();

} // namespace qv
