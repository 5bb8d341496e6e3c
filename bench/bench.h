#pragma once
// kavro-bench: the R213 report's cost at growing database sizes, held against
// the limits of its database (plain SQLite) and of its output (bare QPdfWriter).

#include "bench/clock.h"

#include <QDate>
#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kavro::data {
class Connection;
class Query;
}

namespace kavro::report {
class Document;
struct ReportDesign;
}

namespace kavro::bench {

// The report request every scale runs: the demo database's fixed filter.
struct Filter {
    std::int64_t company = 1;
    QDate date{2026, 3, 4};
    std::int64_t destination = 2;
    std::int64_t order = 0;
    QString user = QStringLiteral("KAVRO_DEMO");
};

// One laid-out report as plain drawing commands: what the drawing limit draws.
struct SceneFont {
    QString family;
    double sizePt = 10;
    bool bold = false, italic = false, underline = false;
    quint32 rgba = 0xff000000;
};

struct ScenePrimitive {
    quint8 kind = 0;   // report::Primitive::Kind
    quint16 flags = 0; // report::Primitive flags
    qint32 font = 0;   // index into Scene::fonts (texts)
    float x = 0, y = 0, w = 0, h = 0;
    quint32 rgba = 0;  // rectangle fill
    QString text;      // resolved as painted
};

struct Scene {
    QSizeF pageSizeMm;
    bool landscape = false;
    std::vector<SceneFont> fonts;
    std::vector<std::vector<ScenePrimitive>> pages;
    int texts = 0, lines = 0, rects = 0;
    int unmatchedFonts = 0; // text primitives whose font was not found in the design
};

// Takes the primitives of every page. Interns the design's fonts in the
// document to learn their ids, so call it after the document has been written.
Scene captureScene(report::Document& document, const report::ReportDesign& design);

// The phases of one report run.
struct Phases {
    Span keySet1, keySet2, main, records, layout, pdf, total;

    void keepBest(const Phases& o);
    static Phases worst();
    QJsonObject json(bool cpu) const;
};

// The report shown in the module's preview window (offscreen): from the call
// that opens the window to the first painted page and to the last laid-out
// page, against the headless layout (records queries and layout pass) of the
// same report in the same process.
struct PreviewTimes {
    Span firstPage, lastPage, headless;
    int pages = 0;

    void keepBest(const PreviewTimes& o);
    static PreviewTimes worst();
    QJsonObject json() const;
};

// The module's own path: the report-data unit, the report with its band
// handlers, the PDF device; records queries timed inside the layout pass.
class ReportRunner {
public:
    ReportRunner(const QString& dbPath, const Filter& filter);
    ~ReportRunner();
    Phases runOnce(const QString& pdfPath);
    // The same request shown in the preview window, then laid out headless.
    PreviewTimes previewOnce();
    // What the last run produced.
    QJsonObject facts() const;
    Scene scene();
    // The front end's cost per statement, and how often this session
    // compiled and ran each (front_end_cost.cpp).
    QJsonArray frontEnd(int reps) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The data limit: the six statements in plain SQLite through the C API.
class DataLimit {
public:
    DataLimit(const QString& dbPath, const Filter& filter);
    ~DataLimit();
    // Key sets, main query and records queries; the list queries apart.
    Phases runOnce();
    // The key-2 block with its EXISTS as written, for comparison.
    Span runKeySet2WithExists();
    QJsonObject facts() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The drawing limit: a bare QPdfWriter loop over a scene.
class DrawingLimit {
public:
    explicit DrawingLimit(Scene scene);
    Span runOnce(const QString& pdfPath);

private:
    Scene scene_;
    std::vector<QFont> fonts_;
};

// A copy of a demo database holding one company's plant only; with
// marketProducts >= 0, of the export-market catalogue (codes from 20000) only the
// first marketProducts products, with their cartons, order items and empty orders.
void writeCompanyDatabase(const QString& source, const QString& target, std::int64_t company,
                          int marketProducts = -1);

// Outline nodes, PDF bookmarks and text search on the report (outline_search.cpp).
QJsonObject measureOutlineSearch(const QString& dbPath, const Filter& filter, int reps, const QString& workDir);

// One PDF export as `kavro-r213 export --pdf` runs it, drawn in `parts` (0:
// as the module chooses): wall and CPU time of the whole, of its PDF writing,
// and the process's peak resident memory (export_run.cpp).
QJsonObject exportOnce(const QString& dbPath, const Filter& filter, const QString& pdfPath, int parts);

// The spreadsheet's cost beside the PDF's and the archival PDF's (sheet_export.cpp).
QJsonObject measureSheet(const QString& dbPath, const Filter& filter, int reps, const QString& workDir);

// The server column (server_run.cpp): loads demo files into a server, then
// times the data part through the server engine against plain PostgreSQL and
// against the embedded file.
void loadServer(const QString& file, const QString& url, const QString& user);
int runServer(const QStringList& files, const QStringList& urls, const QString& user, const QString& admin, int reps,
              const QString& out);

// The session the module's tool opens: the demo file, its user, the session's
// language settings.
std::unique_ptr<data::Connection> openSession(const QString& path, const QString& user);

// Parse, analysis and print of each named statement against the file's
// catalog (best of reps, microseconds), with its compile and run counts.
QJsonArray frontEndCost(data::Connection& connection, const std::vector<std::pair<QString, data::Query*>>& statements,
                        int reps);

// Row counts that describe a database's size.
QJsonObject describeDatabase(const QString& dbPath);

} // namespace kavro::bench
