#pragma once
// Documents built in code for the rich-text tests.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qv {
class RichViewEdit;
}

namespace qv::test {

// A registered control class with declared defaults, as the system's own classes have.
class TestButton : public RVControl {
public:
    static inline const QString kClass = QStringLiteral("TTestButton");
    TestButton() : RVControl(kClass)
    {
        DeclareProperty(QStringLiteral("Caption"), QString());
        DeclareProperty(QStringLiteral("Width"), qlonglong(75));
        DeclareProperty(QStringLiteral("Height"), qlonglong(25));
        DeclareProperty(QStringLiteral("Macro"), QByteArray());
        DeclareProperty(QStringLiteral("Flat"), false);
    }
    std::unique_ptr<RVControl> Clone() const override { return std::make_unique<TestButton>(*this); }
    static void Register();
};

// How many times Undo can be called, counted by undoing and redoing everything.
int UndoSteps(qv::RichViewEdit &ed);

// A small PNG of the given colour.
QByteArray PngBytes(int w, int h, QRgb color);
// The body an unregistered class might have stored: arbitrary bytes.
QByteArray ForeignBody();

// Every item kind: text in several styles with tags and a checkpoint, a line break inside
// a paragraph, tab, list marker, horizontal line, page break, picture, hot picture, two
// controls of registered classes and one of an unknown class, and a 3x3 table with a merged
// cell and a picture in a cell.
RVDocument MakeFullDocument();

} // namespace qv::test
