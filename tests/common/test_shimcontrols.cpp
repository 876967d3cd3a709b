// The bordered edit and the controls that exist so that form designs load.

#include "common/RWElGraphicButton.h"
#include "common/RWElLabel.h"
#include "common/TntRwEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QMetaProperty>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Paints the edit into an image and takes the leftmost pixel at half height, which lies on the
// left border. This checks what is drawn, not just the stored colour.
QColor BorderPixel(TTntRwEdit &e) { return e.grab().toImage().pixelColor(0, e.height() / 2); }

TEST(BorderedEdit, BorderFollowsTheMouseUnlessFocused)
{
    QWidget w;
    // A second widget that can take the focus comes first in the window, so the edit under test
    // need not hold it at the start.
    auto *other = new QLineEdit(&w);
    auto *e = new TTntRwEdit(&w);
    auto *layout = new QVBoxLayout(&w);
    layout->addWidget(other);
    layout->addWidget(e);
    w.show();
    const QColor normal(48, 159, 214), focused(0, 51, 204);
    EXPECT_EQ(e->BorderColorActive(), TTntRwEdit::kDefaultBorderColor);
    EXPECT_EQ(BorderPixel(*e), normal);
    EXPECT_EQ(e->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_TRUE(e->text().isEmpty());

    // The hover colour is the same as the focused one, so entering and leaving switch between two
    // colours only.
    e->MouseEnter();
    EXPECT_EQ(BorderPixel(*e), focused);
    e->MouseLeave();
    EXPECT_EQ(BorderPixel(*e), normal);

    // Setting the colour while the mouse is over the box shows at once.
    e->MouseEnter();
    // The value holds red in its lowest byte: 0x0000FF is drawn as (255, 0, 0), not as blue.
    e->SetBorderColor(0x0000FF);
    EXPECT_EQ(BorderPixel(*e), QColor(255, 0, 0));
    // The default goes back in because the focus checks below compare with the default colours.
    e->SetBorderColor(TTntRwEdit::kDefaultBorderColor);

    // Focused: the mouse leaving keeps the focused colour; tabbing in selects nothing.
    e->setText(QStringLiteral("kept as it is"));
    e->setCursorPosition(4);
    // The event is sent straight to the edit, so its focus handler runs even where the platform
    // does not activate the window.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(e, &in);
    EXPECT_FALSE(e->hasSelectedText());
    EXPECT_EQ(e->BorderColorActive(), TTntRwEdit::kDefaultBorderColorFocused);
    QApplication::setActiveWindow(&w);
    e->setFocus();
    // Real focus depends on the window system, so this part is checked only when the edit has got
    // it.
    if (e->hasFocus()) {
        e->MouseLeave();
        EXPECT_EQ(BorderPixel(*e), focused);
    }
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(e, &out);
    EXPECT_EQ(e->BorderColorActive(), TTntRwEdit::kDefaultBorderColor);
}

TEST(BorderedEdit, BackgroundRingLiesInsideTheBorder)
{
    TTntRwEdit e;
    e.resize(120, 24);
    const QImage img = e.grab().toImage();
    // In a 120 by 24 box the columns run from 0 to 119 and the rows from 0 to 23. Column 1 is thus
    // just inside the left border, while column 119 and row 23 are the right and bottom borders.
    EXPECT_EQ(img.pixelColor(1, 12), e.palette().color(QPalette::Base));
    EXPECT_EQ(img.pixelColor(119, 12), QColor(48, 159, 214));
    EXPECT_EQ(img.pixelColor(60, 23), QColor(48, 159, 214));
}

TEST(ShimControls, GraphicButtonStoresEveryValueAndDrawsNoneOfThem)
{
    TElGraphicButton b;
    b.resize(24, 24);
    // Taken before any value is set; the comparison at the end shows that neither the properties
    // nor the glyph change the drawing.
    const QImage before = b.grab().toImage();
    const QMetaObject *mo = b.metaObject();
    int own = 0;
    // Counting from propertyOffset leaves out the properties inherited from the base classes.
    // Adding or dropping a declared property means changing the number below.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        ++own;
    EXPECT_EQ(own, 71);

    // setProperty returns true only for a declared property that accepts the value. An unknown
    // name would become a dynamic property and give false, so a misspelt one is caught here.
    EXPECT_TRUE(b.setProperty("TextDrawType", QVariant::fromValue(TElGraphicButton::TElTextDrawType::tdtRaised)));
    EXPECT_TRUE(b.setProperty("PopupPlace", QVariant::fromValue(TElGraphicButton::TPopupPlace::ppRight)));
    EXPECT_TRUE(b.setProperty("Caption", QStringLiteral("Hello")));
    EXPECT_TRUE(b.setProperty("ImageIndex", 34));
    EXPECT_TRUE(b.setProperty("Flat", true));
    EXPECT_TRUE(b.setProperty("Color", 0x00FF00u));
    EXPECT_EQ(b.TextDrawType, TElGraphicButton::TElTextDrawType::tdtRaised);
    EXPECT_EQ(b.PopupPlace, TElGraphicButton::TPopupPlace::ppRight);
    EXPECT_EQ(b.ImageIndex, 34);
    EXPECT_EQ(b.Caption, QStringLiteral("Hello"));

    QPixmap glyph(8, 8);
    b.SetGlyph(&glyph);
    EXPECT_EQ(b.Glyph(), &glyph) << "the bitmap itself, not a copy";
    EXPECT_EQ(b.grab().toImage(), before);

    TElLabel label(QStringLiteral("Project Folder:"));
    EXPECT_EQ(label.text(), QStringLiteral("Project Folder:"));
}

} // namespace
