/*
 * Writes one worksheet of an xlsx workbook through libxlsxwriter in constant-memory mode, so rows
 * must arrive in ascending order. Styles are interned into integer handles, each paired with a
 * library format; handle 0 is the plain style with a null format. While cells are written, an
 * estimated width per column is recorded for fitColumns to apply. The workbook is built in a
 * scratch file beside the target. commit() closes it, gives it the target's permissions and
 * renames it into place; a writer destroyed before commit deletes the scratch file.
 */
#include "platform/xlsx/sheet_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

namespace kavro::xlsx {

namespace {

// Every XlsxError message goes through here, naming the target in native separators.
QString failure(const QString& path, const QString& why)
{
    return QStringLiteral("Não foi possível gravar a planilha '%1': %2").arg(QDir::toNativeSeparators(path), why);
}

QString lxwMessage(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

uint8_t lxwAlign(CellStyle::Align a)
{
    switch (a) {
    case CellStyle::Align::Left: return LXW_ALIGN_LEFT;
    case CellStyle::Align::Center: return LXW_ALIGN_CENTER;
    case CellStyle::Align::Right: return LXW_ALIGN_RIGHT;
    case CellStyle::Align::General: break;
    }
    return LXW_ALIGN_NONE;
}

// Characters a number takes in a format such as "#,##0.000" or "0;-0;\"-\"":
// the integer digits, their group separators, the decimals the format shows.
double numberWidth(double value, const QString& format)
{
    // Only the positive section is read; e.g. "#,##0.000" gives 3 decimals with grouping, and
    // 1234.5 has 4 digits, so width = 4 + 3.5 + 0.5 * 1 = 8.
    const QString positive = format.section(QLatin1Char(';'), 0, 0);
    const qsizetype point = positive.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(positive.mid(point + 1).count(QLatin1Char('0')));
    const bool grouped = positive.contains(QLatin1Char(','));
    const double magnitude = std::fabs(value);
    // Magnitudes below 1, zero included, count one digit, which also keeps log10 away from zero.
    const int digits = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    double width = digits + (decimals ? decimals + 0.5 : 0) + (value < 0 ? 1 : 0);
    if (grouped)
        width += 0.5 * ((digits - 1) / 3);
    return width;
}

// Characters a date takes in its format: the format's own letters, with a
// month name ("mmm") wider than its code.
double dateWidth(const QString& format)
{
    QString shown = format;
    // Quotes and backslash escapes take no room when shown, so they are dropped before counting;
    // e.g. dd/mm/yyyy counts 10.
    shown.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    return shown.size() + (shown.contains(QLatin1String("mmm")) ? 3 : 0);
}

lxw_datetime toLxw(const QDate& d, const QTime& t)
{
    lxw_datetime v{};
    v.year = d.year();
    v.month = d.month();
    v.day = d.day();
    v.hour = t.hour();
    v.min = t.minute();
    v.sec = t.second() + t.msec() / 1000.0;
    return v;
}

// What a new file gets: the permissions the process's umask leaves of
// read-write for everybody, as an ordinary save would make it.
mode_t newFileMode()
{
    // The umask can be read only by setting it, so it is set to 0 and put back at once; e.g. a
    // mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

// Estimates the widest line in characters: the narrow list is checked first (so "I" counts 0.6),
// then capitals and wide letters count 1.25 and all else 1. Bold scales by 1.08 and a positive
// size by size/11; e.g. "Mil" gives 1.25 + 0.6 + 0.6 = 2.45.
double displayWidth(const QString& text, bool bold, double fontSize)
{
    double widest = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        double w = 0;
        for (const QChar c : line) {
            if (QStringView(u"il.,;:'|!1 -/()[]tfjrI").contains(c))
                w += 0.6;
            else if (c.isUpper() || QStringView(u"mwMW%@").contains(c))
                w += 1.25;
            else
                w += 1.0;
        }
        widest = std::max(widest, w);
    }
    if (bold)
        widest *= 1.08;
    if (fontSize > 0)
        widest *= fontSize / 11.0;
    return widest;
}

struct SheetWriter::Impl {
    QString path;
    QString scratch;               // the workbook's name until it is renamed into place
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    std::vector<CellStyle> styles;  // index = handle
    std::vector<lxw_format*> formats;
    std::vector<double> widths;     // per column, characters
    // The highest row written so far; at() refuses any row before it, as constant-memory mode
    // cannot go back to a flushed row.
    int lastRow = 0;

    ~Impl()
    {
        // An unfinished workbook is dropped unwritten, its streamed rows with it.
        if (book)
            lxw_workbook_free(book);
        // A successful commit clears the scratch name, so only an unfinished or failed workbook's
        // file is removed.
        if (!scratch.isEmpty())
            QFile::remove(scratch);
    }

    // Rows and columns are reported one-based; e.g. an error at (0, 2) reads linha 1, coluna 3.
    void check(lxw_error e, int row, int col) const
    {
        if (e != LXW_NO_ERROR)
            throw XlsxError(failure(path, QStringLiteral("%1 (linha %2, coluna %3)").arg(lxwMessage(e)).arg(row + 1).arg(col + 1)));
    }

    void at(int row, int col)
    {
        // commit() nulls the book, so any write after it lands here.
        if (!book)
            throw std::logic_error("SheetWriter: written after commit");
        if (row < lastRow)
            throw std::logic_error("SheetWriter: rows must be written in ascending order");
        // Checked before lastRow moves, so a refused cell leaves the row order unchanged.
        if (row >= kMaxRows || col < 0 || col >= LXW_COL_MAX)
            throw XlsxError(failure(path, QStringLiteral("a planilha passaria do limite de %L1 linhas").arg(kMaxRows)));
        lastRow = row;
    }

    void fit(int col, double chars)
    {
        if (std::size_t(col) >= widths.size())
            widths.resize(std::size_t(col) + 1, 0);
        widths[std::size_t(col)] = std::max(widths[std::size_t(col)], chars);
    }
};

SheetWriter::SheetWriter(const QString& path, const QString& sheetName) : d(std::make_unique<Impl>())
{
    d->path = path;
    const QFileInfo target(path);
    if (target.exists() && target.isDir())
        throw XlsxError(failure(path, QStringLiteral("é uma pasta")));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw XlsxError(failure(path, QStringLiteral("a pasta não existe")));
    // The scratch name is taken in the target's folder, so that the rename at
    // the end stays on one file system (all or nothing) and an unwritable
    // folder is found before any work.
    {
        // QTemporaryFile fills in the XXXXXX and creates the file, proving the folder writable;
        // with auto-remove off, the name stays reserved for the workbook.
        QTemporaryFile reserve(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            throw XlsxError(failure(path, reserve.errorString()));
        d->scratch = reserve.fileName();
    }
    lxw_workbook_options options{};
    // Rows are streamed out as they are written instead of the sheet being kept in memory, which
    // is why rows must ascend.
    options.constant_memory = LXW_TRUE;
    const QByteArray scratch = QFile::encodeName(d->scratch);
    d->book = workbook_new_opt(scratch.constData(), &options);
    if (!d->book)
        throw XlsxError(failure(path, QStringLiteral("sem memória ou sem pasta temporária")));
    d->sheet = workbook_add_worksheet(d->book, sheetName.left(31).toUtf8().constData());
    if (!d->sheet)
        throw XlsxError(failure(path, QStringLiteral("não foi possível criar a folha '%1'").arg(sheetName)));
    d->styles.push_back(CellStyle{});
    d->formats.push_back(nullptr);
}

SheetWriter::~SheetWriter() = default;

int SheetWriter::style(const CellStyle& s)
{
    // Equal styles share one handle and one format, found by a linear search over those made so
    // far.
    const auto found = std::find(d->styles.begin(), d->styles.end(), s);
    if (found != d->styles.end())
        return int(found - d->styles.begin());
    lxw_format* f = workbook_add_format(d->book);
    if (s.bold)
        format_set_bold(f);
    if (s.fontSize > 0)
        format_set_font_size(f, s.fontSize);
    if (!s.numberFormat.isEmpty())
        format_set_num_format(f, s.numberFormat.toUtf8().constData());
    if (s.fill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, *s.fill);
    }
    if (s.align != CellStyle::Align::General)
        format_set_align(f, lxwAlign(s.align));
    if (s.verticalCenter)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (s.wrap)
        format_set_text_wrap(f);
    if (s.border)
        format_set_border(f, LXW_BORDER_THIN);
    d->styles.push_back(s);
    d->formats.push_back(f);
    return int(d->styles.size()) - 1;
}

void SheetWriter::text(int row, int col, const QString& value, int style, bool fit)
{
    d->at(row, col);
    const QByteArray utf8 = value.toUtf8();
    d->check(worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(),
                                    d->formats[std::size_t(style)]),
             row, col);
    if (fit) {
        const CellStyle& s = d->styles[std::size_t(style)];
        d->fit(col, displayWidth(value, s.bold, s.fontSize));
    }
}

void SheetWriter::number(int row, int col, double value, int style)
{
    // NaN and infinities have no cell value, so they become a blank of the same style.
    if (!std::isfinite(value)) {
        blank(row, col, style);
        return;
    }
    d->at(row, col);
    d->check(worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(col), value, d->formats[std::size_t(style)]),
             row, col);
    const CellStyle& s = d->styles[std::size_t(style)];
    d->fit(col, numberWidth(value, s.numberFormat) * (s.bold ? 1.08 : 1.0));
}

void SheetWriter::date(int row, int col, const QDate& value, int style)
{
    // A date is written as midnight of its day; an invalid date passes an invalid QDateTime and
    // ends up blank.
    dateTime(row, col, value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime(), style);
}

void SheetWriter::dateTime(int row, int col, const QDateTime& value, int style)
{
    // Excel's calendar starts in 1900; an earlier or missing date has no cell value.
    if (!value.isValid() || value.date().year() < 1900 || value.date().year() > 9999) {
        blank(row, col, style);
        return;
    }
    d->at(row, col);
    lxw_datetime v = toLxw(value.date(), value.time());
    d->check(worksheet_write_datetime(d->sheet, lxw_row_t(row), lxw_col_t(col), &v, d->formats[std::size_t(style)]),
             row, col);
    // The width depends on the format alone; e.g. dd/mmm/yyyy counts 11 + 3 = 14, and an empty
    // format counts 0.
    d->fit(col, dateWidth(d->styles[std::size_t(style)].numberFormat));
}

void SheetWriter::blank(int row, int col, int style)
{
    // at() runs even for an unstyled blank, so it still advances the row order.
    d->at(row, col);
    // A blank without a style is no cell at all.
    if (style != 0)
        d->check(worksheet_write_blank(d->sheet, lxw_row_t(row), lxw_col_t(col), d->formats[std::size_t(style)]),
                 row, col);
}

void SheetWriter::setRow(int row, double heightPt, int outlineLevel)
{
    d->at(row, 0);
    lxw_row_col_options options{};
    // Levels are clamped to 0 to 7; e.g. 9 becomes 7.
    options.level = uint8_t(std::clamp(outlineLevel, 0, 7));
    // A height of 0 or less keeps the default height while still setting the outline level.
    d->check(worksheet_set_row_opt(d->sheet, lxw_row_t(row), heightPt > 0 ? heightPt : LXW_DEF_ROW_HEIGHT, nullptr,
                                   &options),
             row, 0);
}

void SheetWriter::setOutlineSummaryAbove()
{
    // Arguments are visible, symbols below, symbols right and auto style; symbols below off puts
    // each summary row above its details.
    worksheet_outline_settings(d->sheet, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);
}

void SheetWriter::freezeRows(int rows)
{
    worksheet_freeze_panes(d->sheet, lxw_row_t(rows), 0);
}

void SheetWriter::setColumnWidth(int col, double chars)
{
    d->check(worksheet_set_column(d->sheet, lxw_col_t(col), lxw_col_t(col), chars, nullptr), 0, col);
}

// Each recorded width gets 1.5 characters and is clamped; e.g. 10 with limits 8 and 50 gives 11.5.
void SheetWriter::fitColumns(double minChars, double maxChars)
{
    // A little room for the cell's margins and the filter or outline marks.
    for (std::size_t c = 0; c < d->widths.size(); ++c)
        setColumnWidth(int(c), std::clamp(d->widths[c] + 1.5, minChars, maxChars));
}

void SheetWriter::setPrintLandscapeFitWidth(int repeatFirst, int repeatLast)
{
    constexpr uint8_t kA4 = 9;
    worksheet_set_landscape(d->sheet);
    worksheet_set_paper(d->sheet, kA4);
    worksheet_fit_to_pages(d->sheet, 1, 0);
    d->check(worksheet_repeat_rows(d->sheet, lxw_row_t(repeatFirst), lxw_row_t(repeatLast)), repeatFirst, 0);
}

void SheetWriter::setTitle(const QString& title, const QString& author)
{
    const QByteArray t = title.toUtf8();
    const QByteArray a = author.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(t.constData());
    properties.author = const_cast<char*>(a.constData());
    workbook_set_properties(d->book, &properties);
}

void SheetWriter::commit()
{
    if (!d->book)
        throw std::logic_error("SheetWriter: committed twice");
    lxw_workbook* book = d->book;
    // The book is detached before closing, so a failed close is not retried and the destructor
    // does not free it again, yet still removes the scratch file.
    d->book = nullptr;
    // Cleared so that a system error set during the close can be told from an older one.
    errno = 0;
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        const QString why = errno ? QStringLiteral("%1 (%2)").arg(lxwMessage(e), QString::fromLocal8Bit(std::strerror(errno)))
                                  : lxwMessage(e);
        throw XlsxError(failure(d->path, why));
    }
    const QByteArray from = QFile::encodeName(d->scratch);
    const QByteArray to = QFile::encodeName(QFileInfo(d->path).absoluteFilePath());
    struct stat existing {};
    // An existing target lends its permission bits to the new file; otherwise the umask decides,
    // through newFileMode.
    const mode_t mode = ::stat(to.constData(), &existing) == 0 ? (existing.st_mode & 07777) : newFileMode();
    // The rename replaces the target in one step on the same file system, so the target is either
    // the old file or the finished new one.
    if (::chmod(from.constData(), mode) != 0 || std::rename(from.constData(), to.constData()) != 0)
        throw XlsxError(failure(d->path, QString::fromLocal8Bit(std::strerror(errno))));
    // Clearing the name keeps the destructor from deleting the renamed workbook.
    d->scratch.clear();
}

} // namespace kavro::xlsx
