#pragma once

#include "platform/report/design.h"

#include <QDateTime>
#include <QLocale>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace kavro::report {

// One drawing primitive of a laid-out page. Geometry in millimetres from the
// paper's top-left corner, as floats: a primitive is 28 bytes.
struct Primitive {
    enum Kind : std::uint8_t { Text, Line, Rect };
    // Text flags.
    enum : std::uint16_t {
        AlignLeft = 0x0, AlignCenter = 0x1, AlignRight = 0x2, AlignMask = 0x3,
        VCenter = 0x4, WordWrap = 0x8, CharWrap = 0x10, Opaque = 0x20, NoClip = 0x40,
        // The text is a variable resolved when the page is painted; `text`
        // then holds the format string.
        VarPageNumber = 0x100, VarPageCount = 0x200, VarPageNoDesc = 0x400,
        VarPrintDateTime = 0x800, VarMask = 0xF00,
        // Rect: filled / stroked.
        Fill = 0x1000, Stroke = 0x2000
    };
    Kind kind = Text;
    std::uint16_t flags = 0;
    std::uint16_t style = 0; // Text: font id. Line/Rect: pen id.
    std::uint32_t text = 0;  // Text: string id. Rect: brush colour id.
    float x = 0, y = 0, w = 0, h = 0; // Line: from (x,y) to (x+w,y+h); pen width from style.
};

static_assert(sizeof(Primitive) <= 28, "a page's display list must stay compact");

// Interned drawing styles shared by every page of a document.
struct PenStyle {
    std::uint32_t rgba = 0xff000000;
    float widthMm = 0;
};

// One node of the report's outline: a group or a records list, where it starts.
struct OutlineEntry {
    QString title;
    int page = 0;  // 0-based
    int level = 0; // 0: top level; a node follows its parent in the list
};

// A page as the layout pass finishes it, ready to cross to another thread: its
// display list and what the page added to the document's tables (fonts, pens,
// strings) and outline. Immutable once made: the thread that shows or writes
// the pages builds its own document from them with Document::appendPage().
struct FinishedPage {
    int index = 0; // 0-based
    std::shared_ptr<const std::vector<Primitive>> primitives;
    std::vector<FontSpec> fonts; // first used on this page; their ids follow the document's
    std::vector<PenStyle> pens;
    QStringList strings;
    std::vector<OutlineEntry> outline;
};
using PagePtr = std::shared_ptr<const FinishedPage>;

// A laid-out report: every page as a compact display list, fonts and pens
// interned in tables and strings shared. Painting resolves the page count and
// print time, so the same pages serve the screen, the printer and PDF.
//
// A document belongs to one thread at a time. Finished pages are immutable
// and shared, so a document built by appendPage() on another thread holds the
// very same display lists, and painting never writes to the document: two
// threads may paint one finished document at once.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The pages, the one being laid out included.
    int pageCount() const { return static_cast<int>(pages_.size()) + (pageOpen_ ? 1 : 0); }
    // False while the layout pass is still adding pages: the page count
    // variables then print "?" instead of a total that is not known yet.
    bool finished() const { return finished_; }
    void setFinished(bool finished) { finished_ = finished; }
    QSizeF pageSizeMm() const { return pageSizeMm_; }
    bool landscape() const { return landscape_; }
    QString documentName() const { return documentName_; }
    QDateTime printDateTime() const { return printDateTime_; }
    void setPrintDateTime(const QDateTime& t) { printDateTime_ = t; }
    QLocale locale() const { return locale_; }
    // Its PDF files (saved, printed to a file) are archival: PDF/A-1b.
    bool archivalPdf() const { return archivalPdf_; }
    void setArchivalPdf(bool archival) { archivalPdf_ = archival; }

    // Draws page `index` (0-based) in the painter's current coordinates,
    // scaled by the paint device's resolution: one millimetre of paper is
    // dpi/25.4 device units. The viewer adds its zoom as a painter transform.
    // The print date and time is the document's own (that of its run).
    void paintPage(int index, QPainter& painter) const { paintPage(index, painter, printDateTime_); }
    // The same with the print date and time of a later printing of the pages.
    void paintPage(int index, QPainter& painter, const QDateTime& printTime) const;

    // The texts of a page in drawing order, variables resolved (for checks
    // and tools that want the words without painting).
    QStringList pageTexts(int index) const;
    // The primitives of a page, and the text one of them shows there.
    const std::vector<Primitive>& primitives(int index) const;
    QString text(const Primitive& p, int pageIndex) const { return resolveText(p, pageIndex); }
    // The shared string table a text primitive's `text` indexes (a variable's
    // entry is its format, not what the page shows).
    const QStringList& strings() const { return strings_; }
    // Boxes, in millimetres on the paper, covering characters [from, from +
    // length) of the text primitive `primitive` of page `index`, laid out as
    // paintPage lays the text out (one box per line the range touches).
    std::vector<QRectF> textRangeBoxesMm(int index, std::size_t primitive, qsizetype from, qsizetype length) const;
    // Bytes held by the display lists and the string table.
    std::size_t memoryUsed() const;

    // The outline nodes in the order the layout pass met them (page order).
    const std::vector<OutlineEntry>& outline() const { return outline_; }

    // --- building (used by the layout pass) ---
    void setPage(QSizeF sizeMm, bool landscape, const QString& documentName);
    void setLocale(const QLocale& l) { locale_ = l; }
    // Opens a new page (finishing the open one); its index.
    int newPage();
    // Closes the open page: what it and the tables gained since the previous
    // finished page, for the threads that show or write the pages.
    PagePtr finishPage();
    std::uint16_t fontId(const FontSpec& font);
    std::uint16_t penId(std::uint32_t rgba, float widthMm);
    std::uint32_t stringId(const QString& s);
    // Width of the widest line of text in one of the document's fonts, in
    // millimetres, as painting draws it (unhinted outlines scale with size).
    double textWidthMm(std::uint16_t fontId, const QString& text) const;
    void add(const Primitive& p) { open_.push_back(p); }
    void addOutlineEntry(OutlineEntry e) { outline_.push_back(std::move(e)); }
    void shrinkToFit();

    // --- building from finished pages (on the thread that shows or writes
    // them); the pages must come in order, each once.
    void appendPage(const FinishedPage& page);

private:
    struct Fonts;
    QString resolveText(const Primitive& p, int pageIndex) const { return resolveText(p, pageIndex, printDateTime_); }
    QString resolveText(const Primitive& p, int pageIndex, const QDateTime& printTime) const;

    QSizeF pageSizeMm_{210, 297};
    bool landscape_ = false;
    bool finished_ = true;
    bool archivalPdf_ = false;
    QString documentName_;
    QDateTime printDateTime_;
    QLocale locale_;
    // Finished pages; the open one (between newPage() and finishPage()) is open_.
    std::vector<std::shared_ptr<const std::vector<Primitive>>> pages_;
    std::vector<Primitive> open_;
    bool pageOpen_ = false;
    std::vector<OutlineEntry> outline_;
    std::vector<PenStyle> pens_;
    QStringList strings_;
    std::unique_ptr<Fonts> fonts_; // font specs and their families, string index
    // How much of each table the finished pages handed on already.
    std::size_t fontsSent_ = 0, pensSent_ = 0, outlineSent_ = 0;
    qsizetype stringsSent_ = 0;
};

} // namespace kavro::report
