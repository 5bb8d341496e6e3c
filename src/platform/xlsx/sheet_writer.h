#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kavro::xlsx {

// A sheet that could not be written; the message says which file and why.
class XlsxError : public std::runtime_error {
public:
    explicit XlsxError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// How a cell looks. Number formats are Excel's codes ("#,##0.000",
// "dd/mm/yyyy"): the program that opens the file shows them with the
// separators of its own language.
struct CellStyle {
    enum class Align { General, Left, Center, Right };
    bool bold = false;
    double fontSize = 0;                 // points; 0: the workbook's default
    QString numberFormat;                // empty: General
    std::optional<unsigned> fill;        // background, 0xRRGGBB
    Align align = Align::General;
    bool verticalCenter = false;
    bool wrap = false;
    bool border = false;                 // a thin rule around the cell

    // Built up as CellStyle().withBold().withFormat("0"): copies with one more setting.
    CellStyle withBold() const { CellStyle s = *this; s.bold = true; return s; }
    CellStyle withSize(double points) const { CellStyle s = *this; s.fontSize = points; return s; }
    CellStyle withFormat(const QString& format) const { CellStyle s = *this; s.numberFormat = format; return s; }
    CellStyle withFill(unsigned rgb) const { CellStyle s = *this; s.fill = rgb; return s; }
    CellStyle withAlign(Align a) const { CellStyle s = *this; s.align = a; return s; }
    CellStyle withVerticalCenter() const { CellStyle s = *this; s.verticalCenter = true; return s; }
    CellStyle withWrap() const { CellStyle s = *this; s.wrap = true; return s; }
    CellStyle withBorder() const { CellStyle s = *this; s.border = true; return s; }

    bool operator==(const CellStyle&) const = default;
};

// Writes one worksheet of an .xlsx workbook. Rows go in ascending order (the
// sheet is streamed to a scratch file as it grows, so a large one costs
// little memory); nothing appears under `path` until commit(), which writes
// the workbook beside it under a temporary name and renames it into place. A
// writer destroyed without commit() leaves no file, and an existing file at
// `path` untouched.
class SheetWriter {
public:
    // Throws XlsxError when the target's folder cannot take the file.
    SheetWriter(const QString& path, const QString& sheetName);
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // A style's handle for the write calls (0 is the default style).
    int style(const CellStyle& style);

    // Cells; row and column 0-based. `fit` false keeps the cell out of the
    // column widths fitColumns() sets (a long title that may run over the
    // empty cells beside it).
    void text(int row, int col, const QString& value, int style = 0, bool fit = true);
    void number(int row, int col, double value, int style = 0);
    void date(int row, int col, const QDate& value, int style);
    void dateTime(int row, int col, const QDateTime& value, int style);
    void blank(int row, int col, int style);

    // Row height in points (0: the default) and outline level (0: none; 1..7
    // group the row under the nearest row above with a lower level).
    void setRow(int row, double heightPt, int outlineLevel = 0);
    // Outline buttons on the group's summary row above its rows (Excel's
    // default puts them below).
    void setOutlineSummaryAbove();
    // The first `rows` rows stay in view while scrolling.
    void freezeRows(int rows);
    // Each column used as wide as its widest fitted cell, within
    // [minChars, maxChars] characters of the default font.
    void fitColumns(double minChars = 4, double maxChars = 60);
    void setColumnWidth(int col, double chars);
    // Printing: A4 landscape, as wide as one page, rows [first, last] repeated
    // at the top of every printed page.
    void setPrintLandscapeFitWidth(int repeatFirst, int repeatLast);
    // Document properties.
    void setTitle(const QString& title, const QString& author);

    // Writes and renames the file into place; throws XlsxError on failure,
    // leaving no file behind.
    void commit();

    // The rows an .xlsx sheet can hold.
    static constexpr int kMaxRows = 1048576;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The display width of a text in characters of the default font (a digit is
// one), for column widths: narrow and wide letters weigh less and more.
double displayWidth(const QString& text, bool bold = false, double fontSize = 0);

} // namespace kavro::xlsx
