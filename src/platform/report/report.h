#pragma once

#include "platform/report/design.h"
#include "platform/report/document.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <functional>
#include <memory>

namespace kavro::report {

class LayoutPass;
class Pipeline;

enum class DeviceType { Screen, Printer };

// A report: a design adopted for running, with its pipelines and band handlers
// bound by name. run() is the one layout pass; the devices that show or print
// its pages (viewer, printer) live in report_ui and take the report from there.
class Report : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit Report(std::shared_ptr<ReportDesign> design, QObject* parent = nullptr);
    ~Report() override;

    ReportDesign& design() { return *design_; }
    const ReportDesign& design() const { return *design_; }

    // Pipelines by the names the design uses (not owned).
    void setPipeline(const QString& name, Pipeline* pipeline);
    Pipeline* pipeline(const QString& name) const;

    // Band handlers by the names the design binds to BeforePrint/AfterPrint.
    // Running with a design naming an unbound handler is an error.
    void setHandler(const QString& name, Handler handler);
    void setHandlers(const QHash<QString, Handler>& handlers);

    // Elements and bands by name, anywhere in the report and its child
    // reports. element() throws ReportError for an unknown name.
    Element& element(const QString& name);
    Element* findElement(const QString& name);
    Band* findBand(const QString& name);

    void setLocale(const QLocale& locale) { locale_ = locale; }
    // The PDF files written of its runs (saved, printed to a file) are
    // archival, PDF/A-1b; off by default.
    void setArchivalPdf(bool archival) { archivalPdf_ = archival; }
    bool archivalPdf() const { return archivalPdf_; }
    QLocale locale() const { return locale_; }
    // The clock giving the print date and time (tests fix it): read when a
    // run starts for the pages on screen, and again when pages are printed.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    QDateTime clockTime() const { return clock_(); }

    // Told of every page as the layout pass finishes it, with the document
    // being built (its pages so far, not yet finished()) and the count of
    // finished pages; returning false stops the pass.
    using PageFinished = std::function<bool(const std::shared_ptr<Document>& document, int pagesFinished)>;

    // The layout pass: walks the pipelines, fires the handlers, records every
    // page. An error from a handler or pipeline leaves run() with that error
    // and keeps the previous document; so does a stop asked by pageFinished,
    // which leaves with ReportCancelled.
    std::shared_ptr<Document> run(const PageFinished& pageFinished = {});
    std::shared_ptr<Document> document() const { return document_; }

    // State visible to handlers during a run.
    bool running() const { return running_; }
    int currentPageNo() const { return pageNo_; } // 1-based
    // True while a group header is printed again at the top of a continuation
    // page of its group (not at the group's start).
    bool reprintingGroupHeader() const { return reprinting_; }
    // Room on the page from the top of the band being printed down to the
    // page footer, in the report's units (inches); 0 outside a run. A
    // handler asks it to know whether what follows its band prints on the
    // same page.
    double freeSpace() const;

    // The device a run of the report is meant for (the screen's viewer or
    // the printer); report_ui's print() goes by it.
    void setDeviceType(DeviceType t) { deviceType_ = t; }
    DeviceType deviceType() const { return deviceType_; }

    // Used by the field lookup of data texts.
    QVariant fieldValue(const Element& e) const;
    QString elementText(const Element& e) const;

signals:
    // A run completed; document() holds its pages.
    void documentReady();

private:
    friend class LayoutPass;
    void adopt(ReportDesign& d);
    void fire(const QString& handler);

    std::shared_ptr<ReportDesign> design_;
    QHash<QString, Pipeline*> pipelines_;   // upper-case name
    QHash<QString, Handler> handlers_;
    QHash<QString, Element*> elements_;     // upper-case name
    QHash<QString, Band*> bands_;
    QLocale locale_;
    std::function<QDateTime()> clock_;
    std::shared_ptr<Document> document_;
    const LayoutPass* pass_ = nullptr; // the layout pass while one runs
    DeviceType deviceType_ = DeviceType::Screen;
    bool archivalPdf_ = false;
    bool running_ = false;
    bool reprinting_ = false;
    int pageNo_ = 0;
};

} // namespace kavro::report
