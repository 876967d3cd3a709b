#pragma once
// The child parts page markers are drawn from: an arrow shape, a label and a small picture.
// They are rebuilt by the code that dresses a marker and are never stored with it.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

namespace qv {

// Colours are colour numbers (0x00BBGGRR).
QColor ColorOfNumber(qlonglong color);

// The arrow behind a marker's label.
struct TjvXShape {
    enum TShapeType { stRectangle, stFatArrowRight, stFatArrowLeft };
    TShapeType Shape = stRectangle;
    int Left = 0, Top = 0, Width = 65, Height = 65;
    qlonglong BrushColor = 0xFFFFFF;
    bool byUser = false;
    void Paint(QPainter &painter) const;
};

// The marker's label: one line of text in the markers' font.
struct TElLabelPart {
    QString Caption;
    QString Hint;
    int Left = 0, Top = 0;
    qlonglong FontColor = 0; // black
    bool Transparent = false;
    static QFont MarkerFont();
    int Width() const;
    int Height() const;
    void Paint(QPainter &painter) const;
};

// The include/exclude picture of a condition marker.
struct TImagePart {
    int Left = 0, Top = 0, Width = 105, Height = 105;
    bool AutoSize = false, Transparent = false;
    QImage Picture; // null: nothing shown
    void Paint(QPainter &painter) const;
};

} // namespace qv
