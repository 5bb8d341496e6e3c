/*
 * Builds and paints a report's laid-out pages as compact display lists. The layout pass opens a
 * page with newPage, adds primitives that point to interned fonts, pens and strings by id, and
 * closes it with finishPage. finishPage returns the primitives together with only the table
 * entries added since the previous finished page. A document on another thread replays those
 * FinishedPage values in order with appendPage, so its ids match the builder's. Painting and
 * text-box queries only read the tables, and they resolve page number, page count and print-time
 * variables as each page is drawn.
 */
#include "platform/report/document.h"

#include "platform/report/design.h"
#include "platform/report/formats.h"
#include "platform/report/report_error.h"
#include "platform/report/units.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kavro::report {

namespace {

// Families the designs name, mapped once per font to what this system has.
QString resolveFamily(const QString& family)
{
    // A function-local static, so the installed family list is read once per process and fonts
    // installed later are not seen.
    static const QStringList installed = QFontDatabase::families();
    auto pick = [&](std::initializer_list<const char*> candidates) -> QString {
        for (const char* c : candidates) {
            const QString name = QString::fromLatin1(c);
            if (installed.contains(name, Qt::CaseInsensitive))
                return name;
        }
        return {};
    };
    // Matching trims and ignores case. Names outside these lists, or lists with none of their
    // candidates installed, return the design's family unchanged. For example, "Tahoma" on a
    // system with only DejaVu Sans becomes "DejaVu Sans".
    const QString key = family.trimmed().toLower();
    QString mapped;
    if (key == QLatin1String("arial") || key == QLatin1String("helvetica"))
        mapped = pick({"Liberation Sans", "Arimo", "DejaVu Sans"});
    else if (key == QLatin1String("ms sans serif") || key == QLatin1String("tahoma")
             || key == QLatin1String("verdana") || key == QLatin1String("segoe ui"))
        mapped = pick({"Liberation Sans", "DejaVu Sans"});
    else if (key == QLatin1String("times new roman"))
        mapped = pick({"Liberation Serif", "DejaVu Serif"});
    else if (key == QLatin1String("courier new"))
        mapped = pick({"Liberation Mono", "DejaVu Sans Mono"});
    return mapped.isEmpty() ? family : mapped;
}

// Every FontSpec field is in the key, colour included, so specs that differ only in colour get
// separate ids. Painting takes the text colour from the face. Arial 10 pt bold black gives
// "Arial|10|100|4278190080".
QString fontKey(const FontSpec& f)
{
    return QStringLiteral("%1|%2|%3%4%5|%6")
        .arg(f.family)
        .arg(f.sizePt)
        .arg(int(f.bold))
        .arg(int(f.italic))
        .arg(int(f.underline))
        .arg(f.color.rgba());
}

} // namespace

struct Document::Fonts {
    // faces and families run in parallel, indexed by font id. index maps fontKey to id. strings
    // maps a text to its string id and is emptied by shrinkToFit.
    std::vector<FontSpec> faces;
    std::vector<QString> families; // each face's family as this system has it
    QHash<QString, std::uint16_t> index;
    QHash<QString, std::uint32_t> strings;

    // Keeps faces and families in step; the caller records the id in index itself.
    void add(const FontSpec& face)
    {
        faces.push_back(face);
        families.push_back(resolveFamily(face.family));
    }

    // A new font object for every painting: a QFont caches its engine per
    // thread, so one shared between threads that paint would be written by both.
    QFont font(std::uint16_t id) const
    {
        const FontSpec& s = faces[id];
        QFont f(families[id]);
        f.setPointSizeF(s.sizePt);
        f.setBold(s.bold);
        f.setItalic(s.italic);
        f.setUnderline(s.underline);
        // Unhinted outlines keep line breaks the same on screen and paper.
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setStyleStrategy(QFont::PreferOutline);
        return f;
    }
};

Document::Document() : locale_(defaultReportLocale()), fonts_(std::make_unique<Fonts>())
{
    // String id 0 is the empty string in every document from construction. stringsSent_ starts
    // past it, so no finished page carries it, and a document built by appendPage already holds it
    // at the same id.
    strings_.append(QString());
    fonts_->strings.insert(QString(), 0);
    stringsSent_ = strings_.size(); // every document starts with it
}

Document::~Document() = default;

void Document::setPage(QSizeF sizeMm, bool landscape, const QString& documentName)
{
    pageSizeMm_ = sizeMm;
    landscape_ = landscape;
    documentName_ = documentName;
}

int Document::newPage()
{
    // The FinishedPage this returns is dropped here, so a caller that hands pages to another
    // thread must call finishPage itself before opening the next page.
    if (pageOpen_)
        finishPage();
    open_.clear();
    open_.reserve(256);
    pageOpen_ = true;
    // pageCount includes the page just opened, so this is its 0-based index.
    return pageCount() - 1;
}

PagePtr Document::finishPage()
{
    // With no page open there is nothing to hand on, and the result is null.
    if (!pageOpen_)
        return nullptr;
    open_.shrink_to_fit();
    // One immutable vector is stored both in pages_ and in the returned page, so both documents
    // share the same display list. The next line resets the moved-from open_ to a known empty
    // state.
    auto primitives = std::make_shared<const std::vector<Primitive>>(std::move(open_));
    open_ = {};
    pageOpen_ = false;
    pages_.push_back(primitives);

    auto page = std::make_shared<FinishedPage>();
    page->index = static_cast<int>(pages_.size()) - 1;
    page->primitives = std::move(primitives);
    // Only the tail added since the last finished page goes out. If fonts 0 to 2 were sent already
    // and this page added font 3, fonts holds just face 3. The Sent counters then advance to the
    // current sizes.
    page->fonts.assign(fonts_->faces.begin() + static_cast<std::ptrdiff_t>(fontsSent_), fonts_->faces.end());
    page->pens.assign(pens_.begin() + static_cast<std::ptrdiff_t>(pensSent_), pens_.end());
    page->strings = strings_.mid(stringsSent_);
    page->outline.assign(outline_.begin() + static_cast<std::ptrdiff_t>(outlineSent_), outline_.end());
    fontsSent_ = fonts_->faces.size();
    pensSent_ = pens_.size();
    stringsSent_ = strings_.size();
    outlineSent_ = outline_.size();
    return page;
}

void Document::appendPage(const FinishedPage& page)
{
    // The page must be the next index, no page may be open, and the primitives must exist;
    // otherwise the message gives 1-based numbers.
    if (pageOpen_ || page.index != pageCount() || !page.primitives)
        throw ReportError(QStringLiteral("Página %1 do relatório fora de ordem (o documento tem %2)")
                              .arg(page.index + 1)
                              .arg(pageCount()));
    // A font id is its position in faces, so appending in page order reproduces the builder's ids.
    // Registering each key in index lets fontId on this document find them.
    for (const FontSpec& f : page.fonts) {
        fonts_->index.insert(fontKey(f), static_cast<std::uint16_t>(fonts_->faces.size()));
        fonts_->add(f);
    }
    pens_.insert(pens_.end(), page.pens.begin(), page.pens.end());
    strings_.append(page.strings);
    outline_.insert(outline_.end(), page.outline.begin(), page.outline.end());
    pages_.push_back(page.primitives);
    // The counters move to the current sizes, so a later finishPage here hands on only what this
    // document adds itself.
    fontsSent_ = fonts_->faces.size();
    pensSent_ = pens_.size();
    stringsSent_ = strings_.size();
    outlineSent_ = outline_.size();
}

const std::vector<Primitive>& Document::primitives(int index) const
{
    // A negative index becomes a huge unsigned value, so it matches neither branch and throws.
    const auto i = static_cast<std::size_t>(index);
    if (index >= 0 && i < pages_.size())
        return *pages_[i];
    // The open page is reachable at the index just past the finished ones.
    if (pageOpen_ && i == pages_.size())
        return open_;
    throw ReportError(QStringLiteral("A página %1 não existe no relatório").arg(index + 1));
}

std::uint16_t Document::fontId(const FontSpec& font)
{
    const QString key = fontKey(font);
    const auto it = fonts_->index.constFind(key);
    if (it != fonts_->index.constEnd())
        return *it;
    // Ids are 16-bit, so at most 65535 faces.
    if (fonts_->faces.size() >= 0xffff)
        throw ReportError(QStringLiteral("Fontes demais no relatório"));
    const auto id = static_cast<std::uint16_t>(fonts_->faces.size());
    fonts_->add(font);
    fonts_->index.insert(key, id);
    return id;
}

std::uint16_t Document::penId(std::uint32_t rgba, float widthMm)
{
    // A linear search with exact comparison of the float width.
    for (std::size_t i = 0; i < pens_.size(); ++i)
        if (pens_[i].rgba == rgba && pens_[i].widthMm == widthMm)
            return static_cast<std::uint16_t>(i);
    pens_.push_back({rgba, widthMm});
    return static_cast<std::uint16_t>(pens_.size() - 1);
}

std::uint32_t Document::stringId(const QString& s)
{
    const auto it = fonts_->strings.constFind(s);
    if (it != fonts_->strings.constEnd())
        return *it;
    const auto id = static_cast<std::uint32_t>(strings_.size());
    strings_.append(s);
    fonts_->strings.insert(s, id);
    return id;
}

double Document::textWidthMm(std::uint16_t fontId, const QString& text) const
{
    // Measured at a large pixel size and scaled down: the advance of an
    // unhinted outline is proportional to its size, whatever the resolution.
    constexpr int kReferencePixels = 1000;
    // at() throws std::out_of_range for an id the document does not have.
    const FontSpec& s = fonts_->faces.at(fontId);
    QFont f(fonts_->families.at(fontId));
    f.setPixelSize(kReferencePixels);
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setUnderline(s.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    const QFontMetricsF metrics(f);
    double widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // An advance of 500 px at the 1000 px reference is half an em, so the width is 0.5 times
    // pointsToMm of the face's size.
    return widest / kReferencePixels * pointsToMm(s.sizePt);
}

void Document::shrinkToFit()
{
    // Closes any open page before dropping the string lookup hash.
    finishPage();
    // The lookup hash is only needed while building.
    fonts_->strings = {};
}

QString Document::resolveText(const Primitive& p, int pageIndex, const QDateTime& printTime) const
{
    const QString& s = strings_.at(static_cast<qsizetype>(p.text));
    // Only one variable bit selects a case. A combination such as 0x300 matches none and returns
    // the stored string.
    switch (p.flags & Primitive::VarMask) {
    case Primitive::VarPageNumber:
        // Page numbers print 1-based: index 2 shows "3".
        return QString::number(pageIndex + 1);
    case Primitive::VarPageCount:
        return finished_ ? QString::number(pageCount()) : QStringLiteral("?");
    case Primitive::VarPageNoDesc:
        // The format's %1 takes the page and %2 the count. For example, "Página %1 de %2" on index
        // 2 of a finished 12-page document gives "Página 3 de 12".
        return QString(s).arg(pageIndex + 1).arg(finished_ ? QString::number(pageCount()) : QStringLiteral("?"));
    case Primitive::VarPrintDateTime:
        return formatDateTime(printTime, s);
    default:
        return s;
    }
}

QStringList Document::pageTexts(int index) const
{
    QStringList out;
    // An index out of range returns an empty list instead of throwing.
    if (index < 0 || index >= pageCount())
        return out;
    for (const Primitive& p : primitives(index))
        if (p.kind == Primitive::Text)
            out.append(resolveText(p, index));
    return out;
}

std::size_t Document::memoryUsed() const
{
    // Counts the page pointer slots, each display list's capacity and the string characters. Font,
    // pen and outline tables are not included.
    std::size_t bytes = pages_.capacity() * sizeof(pages_.front()) + open_.capacity() * sizeof(Primitive);
    for (const auto& page : pages_)
        bytes += sizeof(*page) + page->capacity() * sizeof(Primitive);
    for (const QString& s : strings_)
        bytes += sizeof(QString) + static_cast<std::size_t>(s.capacity()) * sizeof(QChar);
    return bytes;
}

std::vector<QRectF> Document::textRangeBoxesMm(int index, std::size_t primitive, qsizetype from,
                                               qsizetype length) const
{
    std::vector<QRectF> boxes;
    // The result is empty for a missing page, a primitive that is not text, a non-positive length,
    // or a range that starts at or past the text's end.
    if (index < 0 || index >= pageCount() || length <= 0)
        return boxes;
    const auto& page = primitives(index);
    if (primitive >= page.size() || page[primitive].kind != Primitive::Text)
        return boxes;
    const Primitive& p = page[primitive];
    QString text = resolveText(p, index);
    // The range is clipped to the resolved text. With 10 characters, from 8 and length 5 become
    // from 8 and length 2.
    from = std::clamp<qsizetype>(from, 0, text.size());
    length = std::min(length, text.size() - from);
    if (length <= 0)
        return boxes;
    // Newlines become line separators, so QTextLayout breaks lines inside one paragraph, as
    // drawText does.
    text.replace(u'\n', QChar::LineSeparator);

    // Laid out at the PDF's resolution, where unhinted glyph advances are
    // those the screen and the printer scale from.
    constexpr int kDpi = 1200;
    // Built once and used only as a metrics device at 1200 dpi, given in dots per metre.
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(qRound(kDpi / 0.0254));
        img.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return img;
    }();
    // One device pixel is 25.4/1200, about 0.0212 mm. A 50 mm box is therefore about 2362 px wide.
    const double toMm = 25.4 / kDpi;
    const double boxW = p.w / toMm;
    const double boxH = p.h / toMm;

    QTextOption option;
    switch (p.flags & Primitive::AlignMask) {
    case Primitive::AlignCenter: option.setAlignment(Qt::AlignHCenter); break;
    case Primitive::AlignRight: option.setAlignment(Qt::AlignRight); break;
    default: option.setAlignment(Qt::AlignLeft); break;
    }
    // NoClip text is never wrapped, matching paintPage's TextDontClip path.
    if (p.flags & Primitive::NoClip)
        option.setWrapMode(QTextOption::NoWrap);
    else if (p.flags & Primitive::CharWrap)
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    else if (p.flags & Primitive::WordWrap)
        option.setWrapMode(QTextOption::WordWrap);
    else
        option.setWrapMode(QTextOption::NoWrap);

    const QFont font = fonts_->font(p.style);
    QTextLayout layout(text, font, &device);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(font, &device).leading();
    double height = 0;
    layout.beginLayout();
    // Each line is placed below the previous one with the font's leading above it, and height
    // accumulates the total.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(boxW);
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Vertical centring shifts by half the spare height, which is negative when the text is taller
    // than its box.
    const double yOff = (p.flags & Primitive::VCenter) ? (boxH - height) / 2 : 0.0;
    const qsizetype to = from + length;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qsizetype start = std::max<qsizetype>(from, line.textStart());
        const qsizetype end = std::min<qsizetype>(to, line.textStart() + line.textLength());
        if (start >= end)
            continue;
        // The smaller x and the absolute difference keep the box right even when x2 lies left of
        // x1.
        const double x1 = line.cursorToX(int(start));
        const double x2 = line.cursorToX(int(end));
        boxes.emplace_back(p.x + std::min(x1, x2) * toMm, p.y + (yOff + line.y()) * toMm,
                           std::abs(x2 - x1) * toMm, line.height() * toMm);
    }
    return boxes;
}

void Document::paintPage(int index, QPainter& painter, const QDateTime& printTime) const
{
    if (index < 0 || index >= pageCount())
        return;
    QPaintDevice* device = painter.device();
    // Without a device the scale falls back to 96 dpi, where 1 mm is about 3.78 units. At 1200 dpi
    // it is about 47.24 units.
    const int dpiX = device ? device->logicalDpiX() : 96;
    const int dpiY = device ? device->logicalDpiY() : 96;
    const double sx = dpiX / 25.4;
    const double sy = dpiY / 25.4;
    // The page's fonts, made on first use in this painting (see Fonts::font).
    std::vector<std::optional<QFont>> fonts(fonts_->faces.size());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // These track what the painter holds, to skip redundant setFont and setPen calls. Text and
    // line styles both set the painter's pen, so choosing one invalidates the other, and a
    // rectangle invalidates both.
    int currentFont = -1;
    int currentPen = -1;
    QTextOption option;
    for (const Primitive& p : primitives(index)) {
        const QRectF box(p.x * sx, p.y * sy, p.w * sx, p.h * sy);
        switch (p.kind) {
        case Primitive::Text: {
            if (currentFont != p.style) {
                currentFont = p.style;
                auto& font = fonts[p.style];
                if (!font)
                    font = fonts_->font(p.style);
                painter.setFont(*font);
                // The text colour comes from the face and replaces the painter's pen.
                painter.setPen(QColor::fromRgba(fonts_->faces[p.style].color.rgba()));
                currentPen = -1;
            }
            Qt::Alignment align = Qt::AlignLeft;
            switch (p.flags & Primitive::AlignMask) {
            case Primitive::AlignCenter: align = Qt::AlignHCenter; break;
            case Primitive::AlignRight: align = Qt::AlignRight; break;
            default: break;
            }
            align |= (p.flags & Primitive::VCenter) ? Qt::AlignVCenter : Qt::AlignTop;
            // NoClip text, such as an auto-sized box, is drawn unwrapped and may extend past its
            // box.
            if (p.flags & Primitive::NoClip) {
                painter.drawText(box, int(align) | Qt::TextDontClip,
                                 (p.flags & Primitive::VarMask) ? resolveText(p, index, printTime)
                                                                : strings_.at(static_cast<qsizetype>(p.text)));
                break;
            }
            option.setAlignment(align);
            if (p.flags & Primitive::CharWrap)
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            else if (p.flags & Primitive::WordWrap)
                option.setWrapMode(QTextOption::WordWrap);
            else
                option.setWrapMode(QTextOption::NoWrap);
            painter.drawText(box, (p.flags & Primitive::VarMask) ? resolveText(p, index, printTime)
                                                                 : strings_.at(static_cast<qsizetype>(p.text)),
                             option);
            break;
        }
        case Primitive::Line: {
            if (currentPen != p.style) {
                currentPen = p.style;
                currentFont = -1;
                const PenStyle& ps = pens_[p.style];
                // The pen width is converted from millimetres by the horizontal scale. Flat caps
                // end the stroke exactly at its endpoints.
                QPen pen(QColor::fromRgba(ps.rgba), ps.widthMm * sx);
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
            }
            // The end point is (x+w, y+h), so a horizontal line has h of 0.
            painter.drawLine(QPointF(p.x * sx, p.y * sy), QPointF((p.x + p.w) * sx, (p.y + p.h) * sy));
            break;
        }
        case Primitive::Rect: {
            currentPen = -1;
            currentFont = -1;
            if (p.flags & Primitive::Stroke) {
                const PenStyle& ps = pens_[p.style];
                QPen pen(QColor::fromRgba(ps.rgba), ps.widthMm * sx);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
            } else {
                painter.setPen(Qt::NoPen);
            }
            // For a rectangle, text holds the fill colour's rgba value itself, not a string id.
            painter.setBrush((p.flags & Primitive::Fill) ? QBrush(QColor::fromRgba(p.text)) : QBrush(Qt::NoBrush));
            painter.drawRect(box);
            break;
        }
        }
    }
    // Returns the painter to the state the caller gave it.
    painter.restore();
}

} // namespace kavro::report
