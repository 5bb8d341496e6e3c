/*
 * Draws the toolbar icons in code with QPainter. Each public function hands a drawing lambda to
 * glyph. glyph paints it twice onto transparent pixmaps: once as is, and once with greyed set, so
 * that every colour passed through tone comes out grey. The two pixmaps become the Normal and
 * Disabled modes of one QIcon. Brushes set to plain white skip tone and stay white in both modes.
 * The four page-navigation icons share triangleGlyph and differ only in direction and an end bar.
 */
#include "forms/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace kavro::forms {
namespace {

// One image drawn twice: in its colours, and greyed for the disabled state.
QIcon glyph(QSize size, const std::function<void(QPainter&, bool greyed)>& draw)
{
    QIcon icon;
    for (const bool greyed : {false, true}) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // With antialiasing off, whole-pixel coordinates give hard edges, and the small shapes
        // stay crisp.
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(p, greyed);
        p.end();
        icon.addPixmap(pixmap, greyed ? QIcon::Disabled : QIcon::Normal);
    }
    return icon;
}

QColor tone(const QColor& c, bool greyed)
{
    if (!greyed)
        return c;
    // Greyed colours fall between 128 and 213 (128 + 255/3): black becomes 128 and white 213, so
    // the disabled image is lighter and flatter than the normal one.
    const int g = 128 + qGray(c.rgb()) / 3;
    return QColor(g, g, g);
}

QIcon triangleGlyph(bool pointsLeft, bool bar)
{
    return glyph(QSize(16, 15), [=](QPainter& p, bool greyed) {
        const QColor ink = tone(Qt::black, greyed);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // The triangle spans rows 2 to 12 with its tip on row 7. When pointing left, the base is
        // at x 10 and the tip at x 4; when pointing right, the base is at 5 and the tip at 11.
        const int tipX = pointsLeft ? 4 : 11;
        const int baseX = pointsLeft ? 10 : 5;
        const QPoint tri[3] = {{baseX, 2}, {baseX, 12}, {tipX, 7}};
        // With a bar, the triangle moves one column away from it: pointing left, the tip lands on
        // x 5 and the bar fills x 2 to 3, leaving column 4 free; pointing right, the mirror image
        // holds.
        const int shift = bar ? (pointsLeft ? 1 : -1) : 0;
        QPolygon poly;
        for (const QPoint& pt : tri)
            poly << pt + QPoint(shift, 0);
        p.drawPolygon(poly);
        if (bar)
            p.drawRect(pointsLeft ? 2 : 12, 2, 2, 11);
    });
}

} // namespace

QIcon DoorGlyph()
{
    return glyph(QSize(14, 20), [](QPainter& p, bool greyed) {
        p.setPen(tone(QColor(0x40, 0x20, 0x00), greyed));
        p.setBrush(tone(QColor(0xA0, 0x60, 0x20), greyed));
        p.drawRect(1, 1, 8, 18);                                 // door frame
        p.setBrush(tone(QColor(0xC0, 0x80, 0x40), greyed));
        // The leaf starts at x 9, on the frame's outline, so the open door appears hinged to the
        // frame.
        p.drawPolygon(QPolygon({{9, 1}, {13, 3}, {13, 19}, {9, 18}})); // open leaf
        p.setPen(tone(QColor(0x00, 0x00, 0x80), greyed));
        p.setBrush(tone(QColor(0x00, 0x00, 0x80), greyed));
        p.drawEllipse(4, 4, 3, 3);                               // head
        p.drawLine(5, 7, 5, 12);                                 // body
        p.drawLine(5, 9, 8, 10);                                 // arm
        p.drawLine(5, 12, 3, 16);                                // legs, walking
        p.drawLine(5, 12, 8, 16);
    });
}

QIcon PrinterGlyph()
{
    return glyph(QSize(16, 16), [](QPainter& p, bool greyed) {
        p.setPen(tone(Qt::black, greyed));
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 6);                                  // sheet
        p.setBrush(tone(QColor(0xC0, 0xC0, 0xC0), greyed));
        p.drawRect(1, 7, 14, 6);                                 // body
        p.setBrush(Qt::white);
        p.drawRect(4, 11, 8, 4);                                 // paper out
        p.setPen(tone(QColor(0x00, 0x80, 0x00), greyed));
        p.drawPoint(13, 9);                                      // lamp
    });
}

QIcon PdfGlyph()
{
    return glyph(QSize(16, 16), [](QPainter& p, bool greyed) {
        p.setPen(tone(Qt::black, greyed));
        p.setBrush(Qt::white);
        // The sheet's top-right corner is cut from (10,0) to (14,4); the polyline below draws the
        // fold over that cut.
        p.drawPolygon(QPolygon({{2, 0}, {10, 0}, {14, 4}, {14, 15}, {2, 15}})); // sheet
        p.drawPolyline(QPolygon({{10, 0}, {10, 4}, {14, 4}}));                  // folded corner
        p.setPen(Qt::NoPen);
        p.setBrush(tone(QColor(0xC0, 0x00, 0x00), greyed));
        // The band is drawn with no pen and starts at x 0, so it sticks out two pixels past the
        // sheet's left edge.
        p.drawRect(0, 7, 13, 5);                                                // band
        p.setPen(Qt::white);
        for (const int x : {2, 6, 10})                                          // its lettering
            p.drawLine(x, 9, x + 1, 9);
        p.setPen(tone(QColor(0x80, 0x80, 0x80), greyed));
        p.drawLine(4, 3, 8, 3);                                                 // text lines
        p.drawLine(4, 13, 11, 13);
    });
}

QIcon IndexGlyph()
{
    return glyph(QSize(16, 16), [](QPainter& p, bool greyed) {
        const QColor bullet = tone(QColor(0x00, 0x00, 0x80), greyed);
        const QColor line = tone(Qt::black, greyed);
        // Each row is a 2x2 bullet at x 1 + indent and a line from x 5 + indent that is 10 -
        // indent wide, so every line ends at x 14 whatever its indent.
        const struct { int y, indent; } rows[] = {{1, 0}, {5, 4}, {9, 4}, {13, 0}};
        for (const auto& r : rows) {
            p.fillRect(1 + r.indent, r.y, 2, 2, bullet);
            p.fillRect(5 + r.indent, r.y, 10 - r.indent, 2, line);
        }
    });
}

QIcon SheetGlyph()
{
    return glyph(QSize(16, 16), [](QPainter& p, bool greyed) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 14, 14);
        p.setBrush(tone(QColor(0x1D, 0x6F, 0x42), greyed));
        p.drawRect(1, 1, 14, 4);                                   // heading row
        p.setPen(tone(QColor(0x80, 0x80, 0x80), greyed));
        for (const int y : {8, 11})                                // rows
            p.drawLine(1, y, 14, y);
        for (const int x : {6, 10})                                // columns
            p.drawLine(x, 5, x, 14);
        p.setPen(tone(Qt::black, greyed));
        p.setBrush(Qt::NoBrush);
        // With a 1-pixel pen, a 13 by 13 rectangle is outlined over x and y 1 to 14, the same area
        // the 14 by 14 fill covered.
        p.drawRect(1, 1, 13, 13);                                  // frame
    });
}

// First and last page show a bar beside the triangle; prior and next show the triangle alone.
QIcon FirstPageGlyph() { return triangleGlyph(true, true); }
QIcon PriorPageGlyph() { return triangleGlyph(true, false); }
QIcon NextPageGlyph() { return triangleGlyph(false, false); }
QIcon LastPageGlyph() { return triangleGlyph(false, true); }

} // namespace kavro::forms
