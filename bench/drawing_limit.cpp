// The drawing limit: a bare QPdfWriter loop that draws the laid-out report's
// texts, lines and rectangles with the same fonts on the same number of pages,
// at the resolution the module's PDF device uses.

#include "bench/bench.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace kavro::bench {
namespace {

constexpr int kResolution = 1200;

// The design's families as this system has them (Arial's metric twin).
QString installedFamily(const QString& family)
{
    // Compared trimmed and lowercased, so " Arial " and "ARIAL" both match; other names, or any
    // name when Liberation Sans is not installed, come back unchanged.
    const QString key = family.trimmed().toLower();
    const bool sans = key == QLatin1String("arial") || key == QLatin1String("helvetica")
                      || key == QLatin1String("ms sans serif") || key == QLatin1String("tahoma")
                      || key == QLatin1String("verdana") || key == QLatin1String("segoe ui");
    if (sans && QFontDatabase::families().contains(QStringLiteral("Liberation Sans"), Qt::CaseInsensitive))
        return QStringLiteral("Liberation Sans");
    return family;
}

void drawOnce(const Scene& scene, const std::vector<QFont>& fonts, const QString& pdfPath)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + pdfPath.toStdString());
    QPdfWriter writer(&file);
    writer.setResolution(kResolution);
    const QSizeF size = scene.pageSizeMm;
    // The page size is given portrait and the orientation apart: a 297 × 210 mm scene becomes a
    // 210 × 297 mm page laid out landscape.
    const QPageSize pageSize(size.width() <= size.height() ? size : size.transposed(), QPageSize::Millimeter);
    // Zero margins put the scene's origin at the page corner, so x = 10 mm draws at about 472
    // dots.
    writer.setPageLayout(QPageLayout(pageSize,
                                     size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double s = kResolution / 25.4;
    QPen linePen(Qt::black, 0.2646 * s); // 0.75 pt
    linePen.setCapStyle(Qt::FlatCap);
    for (std::size_t page = 0; page < scene.pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        // Font and pen are set only when the text font index changes; lines and rectangles replace
        // the pen and reset this to -1, so the next text sets its colour again.
        int currentFont = -1;
        for (const ScenePrimitive& p : scene.pages[page]) {
            const QRectF box(p.x * s, p.y * s, p.w * s, p.h * s);
            switch (p.kind) {
            case 0: { // text
                if (p.font != currentFont) {
                    currentFont = p.font;
                    // p.font must be a valid index into both fonts and scene.fonts, which the
                    // constructor keeps the same length.
                    painter.setFont(fonts[std::size_t(p.font)]);
                    painter.setPen(QColor::fromRgba(scene.fonts[std::size_t(p.font)].rgba));
                }
                // The low two flag bits pick centre (1), right (2) or left (any other); bit 0x4
                // centres vertically, else the text sits at the top; either bit of 0x18 turns on
                // word wrap.
                int flags = (p.flags & 0x3) == 1 ? Qt::AlignHCenter : ((p.flags & 0x3) == 2 ? Qt::AlignRight : Qt::AlignLeft);
                flags |= (p.flags & 0x4) ? Qt::AlignVCenter : Qt::AlignTop;
                if (p.flags & 0x18)
                    flags |= Qt::TextWordWrap;
                painter.drawText(box, flags, p.text);
                break;
            }
            case 1: // line
                currentFont = -1;
                painter.setPen(linePen);
                // The line runs from (x, y) to (x + w, y + h), so w and h are its vector and may
                // be zero.
                painter.drawLine(QPointF(p.x * s, p.y * s), QPointF((p.x + p.w) * s, (p.y + p.h) * s));
                break;
            default: // rectangle
                currentFont = -1;
                painter.setPen(linePen);
                painter.setBrush(QColor::fromRgba(p.rgba));
                painter.drawRect(box);
                // The brush is cleared so only rectangles are filled.
                painter.setBrush(Qt::NoBrush);
                break;
            }
        }
    }
    // Ending the painter finishes the PDF while the writer and file still exist; the file,
    // declared first, is closed last.
    painter.end();
}

} // namespace

DrawingLimit::DrawingLimit(Scene scene) : scene_(std::move(scene))
{
    // Each scene font is built once here, hinting off and outline glyphs preferred, so runOnce
    // times only the drawing.
    for (const SceneFont& f : scene_.fonts) {
        QFont font(installedFamily(f.family));
        font.setPointSizeF(f.sizePt);
        font.setBold(f.bold);
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setStyleStrategy(QFont::PreferOutline);
        fonts_.push_back(font);
    }
}

Span DrawingLimit::runOnce(const QString& pdfPath)
{
    // The span covers opening the file as well as drawing and writing every page.
    const Stamp t0 = now();
    drawOnce(scene_, fonts_, pdfPath);
    return between(t0, now());
}

} // namespace kavro::bench
