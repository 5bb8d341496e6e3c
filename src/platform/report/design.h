#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kavro::report {

class Pipeline;
class Report;
struct ReportDesign;

enum class ElementKind { DataText, Label, SystemVariable, Line, Shape, SubReport };
enum class HAlign { Left, Center, Right };
// The edge of its box a line element draws.
enum class LineEdge { Top, Bottom, Left, Right };
enum class SystemVariableKind {
    PrintDateTime, // the run's date and time, in the element's display format
    PageNumber,    // "3"
    PageCount,     // "12"
    PageNoDesc     // page number with page count, "Página 3 de 12" (template in displayFormat)
};
enum class BandKind { Title, PageHeader, Detail, PageFooter, Summary, GroupHeader, GroupFooter, NoData };

// A group or sub-report that carries an outline node: the layout pass records
// one entry (text, page) each time it starts. `text` may name fields of the
// report's data as {FIELD}; empty, it is the group's break value (a
// sub-report: the element's name).
struct OutlineNode {
    bool create = false;
    QString text;
};

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double sizePt = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
};

// One element of a band. Geometry is in millimetres from the band's top-left
// corner. The public fields are the design; the inch setters below are the
// run-time interface band handlers use while the report prints.
class Element {
public:
    QString name;
    ElementKind kind = ElementKind::Label;
    double leftMm = 0, topMm = 0, widthMm = 0, heightMm = 0;
    bool visible = true;

    // Texts (data text, label, system variable).
    FontSpec font;
    HAlign alignment = HAlign::Left;
    bool verticalCenter = false;
    bool wordWrap = false;
    bool charWrap = false; // break inside a word that does not fit on a line
    // The box grows to the text (from its aligned edge) instead of clipping it;
    // no wrapping then.
    bool autoSize = false;
    // A single-line text wider than its box prints in the largest smaller
    // size that fits the box, instead of being cut at its edges.
    bool shrinkToFit = false;
    bool transparent = true;
    QColor backgroundColor = Qt::white;
    QString caption;       // label text
    QString pipeline;      // data text: pipeline name (empty: the report's own)
    QString field;         // data text: field name, any case
    QString displayFormat; // data text / system variable
    SystemVariableKind variable = SystemVariableKind::PrintDateTime;

    // Lines.
    LineEdge edge = LineEdge::Top;
    double weightPt = 0.75;
    bool parentWidth = false;  // span the band's width (from left 0)
    bool parentHeight = false; // span the band's height (from top 0)
    QColor penColor = Qt::black; // lines and shapes

    // Shapes (rectangle).
    QColor fillColor = Qt::white;
    bool filled = true;
    double penWidthPt = 0.75;

    // Sub-report: its own child report on its own pipeline.
    std::shared_ptr<ReportDesign> childReport;
    OutlineNode outline; // fields in its text read the parent report's pipeline

    // Run-time interface (inches, the report's units).
    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    void setLeft(double inches);
    void setTop(double inches);
    void setWidth(double inches);
    void setHeight(double inches);
    double left() const;  // inches
    double top() const;
    double width() const;
    double height() const;
    // Data text: read its field from another pipeline (by the name the
    // report binds it under) from the next printing on.
    void setDataPipeline(const QString& pipelineName)
    {
        pipeline = pipelineName;
        pipe_ = nullptr;
        fieldChecked_ = false;
    }
    void setParentWidth(bool on) { parentWidth = on; }
    void setParentHeight(bool on) { parentHeight = on; }
    // Label: the caption. Data text: the text it is about to print (the
    // current row's field in its display format). System variable: its
    // current text where it is known at layout time (the page number during a
    // run); page count resolves only when the page is painted.
    QString text() const;
    void setText(const QString& t) { caption = t; }

private:
    friend class Report;
    const Report* owner_ = nullptr; // set when a Report adopts the design
    Pipeline* pipe_ = nullptr;      // data text's pipeline, resolved per run
    mutable bool fieldChecked_ = false; // its field was found once this run
};

struct Band {
    QString name;
    BandKind kind = BandKind::Detail;
    double heightMm = 0;
    // Dynamic height: a sub-report in the band stretches it to the rows it
    // prints (and a sub-report with no rows shrinks it by its own height).
    bool dynamicHeight = false;
    bool visible = true;
    QString beforePrint; // handler names, bound with Report::setHandler
    QString afterPrint;
    std::vector<std::unique_ptr<Element>> elements; // drawing order
};

struct Group {
    QString name;
    QString pipeline;   // empty: the report's own
    QString breakField; // a new group whenever this field's value changes
    bool newPage = false;
    bool reprintHeader = true; // reprint the header at the top of a continuation page
    OutlineNode outline;       // fields in its text read the group's pipeline
    Band header;
    Band footer;
};

struct PageSetup {
    QString paperName = QStringLiteral("A4");
    double widthMm = 210.0; // as the page is printed (after orientation)
    double heightMm = 297.0;
    bool landscape = false;
    double marginLeftMm = 6.35, marginTopMm = 6.35, marginRightMm = 6.35, marginBottomMm = 6.35;
    QString documentName = QStringLiteral("Report");

    double printableWidthMm() const { return widthMm - marginLeftMm - marginRightMm; }
    double printableHeightMm() const { return heightMm - marginTopMm - marginBottomMm; }
};

// A report design: page setup, main pipeline, bands and groups. A child
// report (of a sub-report element) uses its pipeline, detail band and
// optionally title and summary; its page setup is the parent's.
struct ReportDesign {
    QString name;
    PageSetup page;
    QString pipeline;
    std::optional<Band> title;
    std::optional<Band> pageHeader;
    Band detail;
    std::optional<Band> pageFooter;
    std::optional<Band> summary;
    // Printed once in the body, in place of groups and details, when the main
    // pipeline has no rows.
    std::optional<Band> noData;
    std::vector<Group> groups; // outermost first
};

// Parse a design from its JSON text (format in DESIGN_FORMAT.md).
// Throws ReportError naming the offending band or element.
std::shared_ptr<ReportDesign> parseDesign(const QByteArray& json);
// Read and parse a design file (a Qt resource path works: ":/reports/x.json").
std::shared_ptr<ReportDesign> loadDesign(const QString& path);

} // namespace kavro::report
