#pragma once

#include "platform/report/design.h"
#include "platform/report/report.h"

#include <QHash>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace kavro::report {

class Document;
class Pipeline;
class Report;

// The one layout pass: walks the main pipeline, breaks groups and pages,
// fires band handlers and records every page into a Document.
class LayoutPass {
public:
    // The control's pageFinished hears of every finished page; its cancel
    // flag, once set, makes run() leave with ReportCancelled before the next band.
    LayoutPass(Report& report, Document& document, const RunControl& control);
    ~LayoutPass();
    LayoutPass(const LayoutPass&) = delete;
    LayoutPass& operator=(const LayoutPass&) = delete;
    void run();

    // Millimetres from the current print position (the top of the band
    // being printed) down to where the page footer starts.
    double freeSpaceMm() const { return pageOpen_ ? std::max(0.0, limit_ - y_) : 0.0; }
    const Document& document() const { return doc_; }

private:
    struct OpenGroup {
        Group* group = nullptr;
        Pipeline* pipeline = nullptr;
        QVariant value;
        int firstRow = 0; // the group's opening row, which a reprinted header shows again
        bool open = false;
        int outlineLevel = 0; // outlined groups outside this one
    };

    void checkCancelled() const;
    void startPage();
    void endPage();
    void pageBreak();
    bool fits(double height) const;
    void printFixedBand(Band& band);
    void printDynamicBand(Band& band);
    void printBand(Band& band);
    void printChild(const Element& sub, double startY);
    QString outlineText(const OutlineNode& node, const Pipeline& data, const QString& fallback) const;
    int openOutlineLevels() const;
    void record(const Band& band, double top, double height);
    void recordElement(const Element& e, double top, double bandHeight);
    std::uint16_t fittedFont(const Element& e, std::uint16_t fontId, const QString& text, double widthMm);
    void printGroupFooters(int fromLevel, Pipeline& main, int lastRow);

    Report& report_;
    Document& doc_;
    const RunControl& control_;
    const PageSetup& page_;
    std::vector<OpenGroup> groups_;
    QHash<const Element*, std::uint16_t> fontIds_; // interned once per element, not per printing
    double y_ = 0;
    double bodyTop_ = 0;   // y just below the page header and reprinted group headers
    double limit_ = 0;     // y where the page footer starts
    bool pageOpen_ = false;
    bool bodyPrinted_ = false;
};

} // namespace kavro::report
