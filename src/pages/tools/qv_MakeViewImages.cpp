// Draws the pictures the page views show: the icons the trees number (00.png .. 56.png) and
// the default status image list with its bitmaps. Run at build time:
//   qv_make_view_images <Simple.txt> <status images folder> <icons folder>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSettings>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kIconSize = 16;

enum class Shape { Page, ClosedBook, OpenBook, Popup, Merge, Ghost, Square };

struct IconLook {
    Shape shape;
    QColor colour;
    bool locked = false;
    bool referenced = false;
};

// What each icon number stands for in the views; numbers without a meaning of their own get
// a plain coloured square, so every index still has a picture.
IconLook LookOf(int n)
{
    const QColor blue(40, 90, 170), teal(30, 130, 130), grey(130, 130, 130), violet(120, 70, 160);
    switch (n) {
    case 1: return {Shape::ClosedBook, blue};
    case 2: return {Shape::OpenBook, blue};
    case 3: return {Shape::ClosedBook, teal};
    case 4: return {Shape::OpenBook, teal};
    case 0:
    case 9: return {Shape::Page, QColor(250, 250, 250)};
    case 21: return {Shape::OpenBook, QColor(60, 150, 60)};
    case 45: return {Shape::Merge, violet};
    case 46: return {Shape::Ghost, grey};
    case 48: return {Shape::Page, QColor(250, 250, 250), true};
    case 49: return {Shape::OpenBook, blue, true};
    case 50: return {Shape::ClosedBook, blue, true};
    case 51: return {Shape::OpenBook, QColor(60, 150, 60), true};
    case 52: return {Shape::Ghost, grey, true};
    case 53: return {Shape::Popup, QColor(255, 240, 150)};
    case 54: return {Shape::Popup, QColor(255, 240, 150), true};
    case 55: return {Shape::Page, QColor(220, 235, 255), false, true};
    case 56: return {Shape::Popup, QColor(255, 240, 150), false, true};
    case 57: return {Shape::ClosedBook, blue, false, true};
    default: return {Shape::Square, QColor::fromHsv((n * 37) % 360, 120, 200)};
    }
}

void DrawPage(QPainter &p, const QColor &fill, Qt::PenStyle style = Qt::SolidLine)
{
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10.5, 1.5);
    page.lineTo(13.5, 4.5);
    page.lineTo(13.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(70, 70, 70), 1, style));
    p.setBrush(fill);
    p.drawPath(page);
    p.setPen(QColor(150, 150, 150));
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(5, y, 11, y);
}

void DrawLock(QPainter &p)
{
    p.setPen(QPen(QColor(90, 60, 0), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9.5, 6.5, 5, 5), 0, 180 * 16);
    p.setPen(QColor(90, 60, 0));
    p.setBrush(QColor(230, 170, 30));
    p.drawRect(QRectF(8.5, 9.5, 7, 6));
}

void DrawReferenced(QPainter &p)
{
    p.setPen(QPen(QColor(0, 110, 0), 1.6));
    p.drawLine(QPointF(1.5, 14.5), QPointF(6.5, 9.5));
    p.drawLine(QPointF(6.5, 9.5), QPointF(3.5, 9.5));
    p.drawLine(QPointF(6.5, 9.5), QPointF(6.5, 12.5));
}

QImage Icon(int n)
{
    QImage img(kIconSize, kIconSize, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const IconLook look = LookOf(n);
    switch (look.shape) {
    case Shape::Page: DrawPage(p, look.colour); break;
    case Shape::Ghost: DrawPage(p, QColor(240, 240, 240), Qt::DotLine); break;
    case Shape::ClosedBook:
        p.setPen(look.colour.darker(150));
        p.setBrush(look.colour);
        p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
        p.setPen(QColor(255, 255, 255, 180));
        p.drawLine(QPointF(5, 2), QPointF(5, 14));
        break;
    case Shape::OpenBook: {
        p.setPen(look.colour.darker(150));
        p.setBrush(QColor(255, 255, 255));
        QPainterPath left, right;
        left.moveTo(8, 4);
        left.quadTo(4.5, 2, 0.5, 3.5);
        left.lineTo(0.5, 13.5);
        left.quadTo(4.5, 12, 8, 14);
        left.closeSubpath();
        right.moveTo(8, 4);
        right.quadTo(11.5, 2, 15.5, 3.5);
        right.lineTo(15.5, 13.5);
        right.quadTo(11.5, 12, 8, 14);
        right.closeSubpath();
        p.drawPath(left);
        p.drawPath(right);
        p.setPen(QPen(look.colour, 2));
        p.drawLine(QPointF(8, 4), QPointF(8, 14));
        break;
    }
    case Shape::Popup: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 3, 3);
        bubble.moveTo(4, 11.5);
        bubble.lineTo(3, 15);
        bubble.lineTo(7.5, 11.5);
        p.setPen(QColor(120, 100, 20));
        p.setBrush(look.colour);
        p.drawPath(bubble.simplified());
        break;
    }
    case Shape::Merge:
        p.setPen(look.colour.darker(140));
        p.setBrush(look.colour.lighter(150));
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.setBrush(look.colour);
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
        break;
    case Shape::Square:
        p.setPen(look.colour.darker(150));
        p.setBrush(look.colour);
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
        break;
    }
    if (look.locked)
        DrawLock(p);
    if (look.referenced)
        DrawReferenced(p);
    return img;
}

// Status n: a filled disc in its own colour, with a mark for the last ("complete").
QImage StatusPicture(int n, int count, int width, int height)
{
    static const QColor colours[] = {QColor(70, 140, 230), QColor(240, 150, 40), QColor(220, 60, 60),
                                     QColor(150, 90, 200), QColor(230, 200, 40), QColor(130, 130, 130),
                                     QColor(40, 170, 170), QColor(40, 160, 60)};
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white); // bitmaps have no transparency; white is the lists' background
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = colours[(n - 1) % 8];
    p.setPen(c.darker(150));
    p.setBrush(c);
    p.drawEllipse(QRectF(1.5, 1.5, width - 3, height - 3));
    if (n == count) {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(width * 0.3, height * 0.5), QPointF(width * 0.45, height * 0.68));
        p.drawLine(QPointF(width * 0.45, height * 0.68), QPointF(width * 0.72, height * 0.32));
    }
    return img;
}

bool Fail(const QString &what)
{
    std::fprintf(stderr, "qv_make_view_images: %s\n", qPrintable(what));
    return false;
}

bool MakeStatusImages(const QString &list, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return Fail(QStringLiteral("cannot make ") + folder);
    const QString target = folder + QLatin1Char('/') + QFileInfo(list).fileName();
    QFile::remove(target);
    // Plain copy: this build step links Qt alone, and a failed copy fails the build.
    if (!QFile::copy(list, target))
        return Fail(QStringLiteral("cannot copy ") + list);
    const QSettings ini(list, QSettings::IniFormat);
    const int width = ini.value(QStringLiteral("Image Dimensions/Width"), 16).toInt();
    const int height = ini.value(QStringLiteral("Image Dimensions/Height"), 16).toInt();
    int count = 0;
    for (int n = 1; n <= 20; ++n)
        if (!ini.value(QStringLiteral("Images/%1").arg(n)).toString().trimmed().isEmpty())
            count = n;
    for (int n = 1; n <= count; ++n) {
        const QString name = ini.value(QStringLiteral("Images/%1").arg(n)).toString().trimmed();
        if (!name.isEmpty() && !StatusPicture(n, count, width, height).save(folder + QLatin1Char('/') + name, "BMP"))
            return Fail(QStringLiteral("cannot write ") + name);
    }
    return true;
}

bool MakeIcons(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return Fail(QStringLiteral("cannot make ") + folder);
    for (int n = 0; n <= 57; ++n)
        if (!Icon(n).save(folder + QStringLiteral("/%1.png").arg(n, 2, 10, QLatin1Char('0')), "PNG"))
            return Fail(QStringLiteral("cannot write icon %1").arg(n));
    return true;
}

// The translation status pictures: tr00..tr12 by StatusIndex (balls, large balls, balls with a
// star, balls with a return arrow, a question mark with the arrow) and trup00..trup07 for the
// status buttons (pale balls up, full colours pressed).
QColor StatusColour(int n)
{
    static const QColor c[] = {QColor(205, 35, 35), QColor(235, 155, 0), QColor(35, 155, 45)};
    return c[n % 3];
}

void DrawBall(QPainter &p, const QRectF &r, QColor colour)
{
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.7);
    g.setColorAt(0, colour.lighter(170));
    g.setColorAt(1, colour);
    p.setBrush(g);
    p.setPen(QPen(colour.darker(150), 0.8));
    p.drawEllipse(r);
}

void DrawReturnArrow(QPainter &p)
{
    p.setPen(QPen(QColor(30, 30, 120), 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath a;
    a.moveTo(14.5, 15);
    a.lineTo(14.5, 11);
    a.lineTo(9, 11);
    p.drawPath(a);
    QPainterPath head;
    head.moveTo(8, 11);
    head.lineTo(10.5, 8.5);
    head.lineTo(10.5, 13.5);
    head.closeSubpath();
    p.setBrush(QColor(30, 30, 120));
    p.drawPath(head);
}

QImage TrStatusPicture(int n)
{
    QImage img(kIconSize, kIconSize, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (n == 12) {
        p.setPen(QColor(40, 40, 160));
        QFont f(QStringLiteral("DejaVu Sans"), 10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 11, 13), Qt::AlignCenter, QStringLiteral("?"));
        DrawReturnArrow(p);
        return img;
    }
    const QColor colour = StatusColour(n);
    if (n >= 3 && n <= 5)
        DrawBall(p, QRectF(0.5, 0.5, 15, 15), colour);
    else if (n >= 9)
        DrawBall(p, QRectF(1, 1, 10, 10), colour);
    else
        DrawBall(p, QRectF(2.5, 2.5, 11, 11), colour);
    if (n >= 6 && n <= 8) {
        QPainterPath star;
        for (int k = 0; k < 10; ++k) {
            const double r = k % 2 ? 2.2 : 5.0, a = -M_PI / 2 + k * M_PI / 5;
            const QPointF pt(11.5 + r * std::cos(a), 4.5 + r * std::sin(a));
            k ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.setBrush(QColor(255, 230, 60));
        p.setPen(QPen(QColor(150, 110, 0), 0.6));
        p.drawPath(star);
    }
    if (n >= 9)
        DrawReturnArrow(p);
    return img;
}

QImage TrButtonPicture(int n)
{
    QImage img(kIconSize, kIconSize, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (n <= 2) {
        QColor pale = StatusColour(n);
        pale.setAlpha(110);
        DrawBall(p, QRectF(2.5, 2.5, 11, 11), pale);
    } else if (n >= 5) {
        DrawBall(p, QRectF(1.5, 1.5, 13, 13), StatusColour(n - 5));
    } else {
        DrawBall(p, QRectF(2.5, 2.5, 11, 11), QColor(190, 190, 190));
    }
    return img;
}

bool MakeTranslationPictures(const QString &folder)
{
    for (int n = 0; n <= 12; ++n)
        if (!TrStatusPicture(n).save(folder + QStringLiteral("/tr%1.png").arg(n, 2, 10, QLatin1Char('0')), "PNG"))
            return Fail(QStringLiteral("cannot write status picture %1").arg(n));
    for (int n = 0; n <= 7; ++n)
        if (!TrButtonPicture(n).save(folder + QStringLiteral("/trup%1.png").arg(n, 2, 10, QLatin1Char('0')), "PNG"))
            return Fail(QStringLiteral("cannot write status button picture %1").arg(n));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: qv_make_view_images <list.txt> <status images folder> <icons folder>\n");
        return 2;
    }
    const bool ok = MakeStatusImages(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])) &&
                    MakeIcons(QString::fromLocal8Bit(argv[3])) && MakeTranslationPictures(QString::fromLocal8Bit(argv[3]));
    return ok ? 0 : 1;
}
