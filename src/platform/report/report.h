#pragma once

#include "platform/report/design.h"
#include "platform/report/document.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kavro::report {

class LayoutJob;
class LayoutPass;
class Pipeline;
class PageStream;

enum class DeviceType { Screen, Printer };

// How one layout pass goes.
struct RunControl {
    // Told of every page as it is finished, on the thread running the pass.
    std::function<void(const PagePtr& page)> pageFinished;
    // Checked before every band: once set, the pass leaves with ReportCancelled.
    const std::atomic<bool>* cancel = nullptr;
    // The print date and time on the pages (default: the clock's, read as
    // the pass starts).
    std::optional<QDateTime> printTime;
};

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

    // The layout pass: walks the pipelines, fires the handlers, records every
    // page. An error from a handler or pipeline leaves run() with that error
    // and keeps the previous document; so does a stop through the control's
    // cancel flag, which leaves with ReportCancelled. A completed run becomes
    // document() and sends documentReady.
    std::shared_ptr<Document> run(const RunControl& control = {});
    std::shared_ptr<Document> document() const { return document_; }

    // An empty document with this report's paper, locale and print time, as
    // a run starts one (for documents built from finished pages elsewhere).
    std::shared_ptr<Document> newDocument(const QDateTime& printTime) const;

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
    friend class LayoutJob;
    friend class LayoutPass;
    friend class PageStream;
    // The pass itself, for any thread: it touches nothing of the report that
    // another thread reads (document() stays as it is, no signal is sent),
    // while the report, its pipelines and whatever its handlers use belong
    // to the pass until it returns.
    std::shared_ptr<Document> layOut(const RunControl& control);
    // A completed run's pages become document() (on the report's own thread).
    void publish(std::shared_ptr<Document> document);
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
    std::atomic<bool> running_ = false;
    bool reprinting_ = false;
    int pageNo_ = 0;
};

} // namespace kavro::report
