#pragma once
// The panel the page objects derive from: its published properties with the panel's
// defaults (only values that differ are stored), and its drawing.

#include "platform/richtext/RVControl.h"

namespace qv {

// The panel's default colour, the system's button face.
constexpr qlonglong kClBtnFace = 0x8000000F;
constexpr qlonglong kClWhite = 0xFFFFFF;
constexpr qlonglong kClNavy = 0x800000;

class TPanelControl : public RVControl {
public:
    explicit TPanelControl(const QString &className);
    void Paint(QPainter &painter, const QRectF &rect) const override;

    QString Caption() const { return StringProp(QStringLiteral("Caption")); }
    QString Hint() const { return StringProp(QStringLiteral("Hint")); }
    qlonglong Color() const { return IntProp(QStringLiteral("Color")); }
    int Width() const { return int(IntProp(QStringLiteral("Width"))); }
    int Height() const { return int(IntProp(QStringLiteral("Height"))); }
    void SetCaption(const QString &v) { SetProperty(QStringLiteral("Caption"), v); }
    void SetHint(const QString &v) { SetProperty(QStringLiteral("Hint"), v); }
    void SetColor(qlonglong v) { SetProperty(QStringLiteral("Color"), v); }
    void SetWidth(int v) { SetProperty(QStringLiteral("Width"), qlonglong(v)); }
    void SetHeight(int v) { SetProperty(QStringLiteral("Height"), qlonglong(v)); }
    void SetBevelOuter(const QString &v) { SetProperty(QStringLiteral("BevelOuter"), v); }

protected:
    // The panel's own face: background, bevels and, when asked, its caption.
    void PaintPanel(QPainter &painter, bool withCaption) const;
};

} // namespace qv
