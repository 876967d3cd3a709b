#pragma once
// An embedded object of a Windows program pasted into a page. Such objects cannot be run
// here: the control keeps its stored body byte for byte, so the page saves exactly what
// it loaded, and draws a placeholder of the object's size.

#include "platform/richtext/RVControl.h"

#include <functional>

namespace qv {

class TOleContainer : public RVControl {
public:
    TOleContainer();
    std::unique_ptr<RVControl> Clone() const override { return std::make_unique<TOleContainer>(*this); }
    QByteArray SaveBody() const override;
    void LoadBody(const QByteArray &body) override;
    void Paint(QPainter &painter, const QRectF &rect) const override;
    // A stored body that is not in the property form stays opaque to the outputs, as an
    // unregistered control's would.
    bool IsOpaque() const override { return m_unreadable; }

    // Run time only.
    std::function<void(TOleContainer *)> OnActivate, OnDeactivate, OnResize;
    // Whether the object is open (activated and not yet closed).
    bool Active = false;
    // Closes the object; its data stays as it was, since nothing here can change it.
    void Close() { Active = false; }

private:
    QByteArray m_body; // as stored; empty for a container made here
    bool m_unreadable = false;
};

} // namespace qv
