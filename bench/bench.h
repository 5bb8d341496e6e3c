#pragma once
// kavro-bench: the R213 report's cost at growing database sizes, held against
// the limits of its database (plain SQLite) and of its output (bare QPdfWriter).

#include <QDate>
#include <QJsonObject>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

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
void saveScene(const Scene& scene, const QString& path);
Scene loadScene(const QString& path);

// Child process "report": the module's own path, best of `reps` runs.
QJsonObject measureReport(const QString& dbPath, const Filter& filter, int reps, const QString& pdfPath,
                          const QString& scenePath);

// Child process "limits": the six statements in plain SQLite, and the scene
// drawn by a bare QPdfWriter loop, best of `reps` runs each.
QJsonObject measureDataLimit(const QString& dbPath, const Filter& filter, int reps);
QJsonObject measureDrawingLimit(const Scene& scene, int reps, const QString& pdfPath);

// A copy of a demo database holding one company's plant only.
void writeCompanyDatabase(const QString& source, const QString& target, std::int64_t company);

// Row counts that describe a database's size.
QJsonObject describeDatabase(const QString& dbPath);

} // namespace kavro::bench
