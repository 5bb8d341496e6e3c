#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <exception>
#include <memory>

namespace kavro::report {

class Document;
class PrintDialogProvider;
class Report;

enum class ZoomSetting { WholePage, PageWidth, Percentage };

// The screen device: shows the pages of a report, one at a time, with page
// navigation, zoom and a scroll box. Printing from here prints the pages
// already laid out.
class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // The report this viewer lays out and shows (not owned); its last
    // document, when it has one, shows at once.
    void setReport(Report* report);
    Report* report() const;
    // Shows an already laid-out document directly.
    void setDocument(std::shared_ptr<Document> document);
    std::shared_ptr<Document> document() const;

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // 1-based; a number outside the pages goes to the nearest page.
    void gotoPage(int pageNo);
    int absolutePageNo() const; // 1-based, 0 when empty
    int pageCount() const;

    QString status() const;

    // Marks every occurrence of `text` on the shown page (case- and
    // accent-insensitive, as TextSearch finds it); an empty text marks none.
    void setHighlightText(const QString& text);
    QString highlightText() const;

    ZoomSetting zoomSetting() const;
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const; // effective zoom
    // Selects ZoomSetting::Percentage.
    void setZoomPercentage(int percent);

    // Look.
    void setDeadSpace(int pixels);
    int deadSpace() const;
    void setPageColor(const QColor& c);
    void setBackgroundColor(const QColor& c);

    // Scroll box: positions, line increments and ranges (range = the whole
    // scrollable extent, content size in pixels; the furthest position is the
    // range minus the client extent). Setting a position clips it.
    int verticalPosition() const;
    void setVerticalPosition(int pos);
    int verticalIncrement() const;
    int verticalRange() const;
    int clientHeight() const;
    int horizontalPosition() const;
    void setHorizontalPosition(int pos);
    int horizontalIncrement() const;
    int horizontalRange() const;
    int clientWidth() const;

    // The print dialog and cancel box print() uses (default: the standard ones).
    void setPrintDialogProvider(std::shared_ptr<PrintDialogProvider> dialogs);
    std::shared_ptr<PrintDialogProvider> printDialogProvider() const;

    // Prints the shown pages through the print dialog provider. Returns false
    // when nothing was printed (no pages, a report still being generated, or
    // cancelled).
    bool print();

    // Starts laying the report out on a worker thread (see LayoutJob) and
    // returns at once: the pages show as they arrive, the first one as soon
    // as it exists, the status naming the page being generated; the page
    // count on them reads "?" until the last page. stopGeneration() or hiding
    // the viewer stops it: nothing of it is kept and the previous document
    // shows again. generationFinished() tells the end; an error of the layout
    // pass (a band handler's, a query's) comes with generationFailed().
    // False when there is no report or a generation runs already.
    bool generate();
    void stopGeneration();
    bool generating() const;
    // True once a stop was asked for and the worker has not ended yet.
    bool stopping() const;

signals:
    void pageChanged();
    void statusChanged();
    // generate() began; the pages laid out so far number pageCount (sent
    // for the first page, then a few times a second, not for every page);
    // the generation ended, complete or not; it ended on an error (right
    // after generationFinished(false)).
    void generationStarted();
    void pagesAdded(int pageCount);
    void generationFinished(bool complete);
    void generationFailed(const std::exception_ptr& error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void documentArrived(std::shared_ptr<Document> document);
    void showPageCountStatus();
    void pageArrived(int pageCount);
    void generationEnded(bool complete, const std::exception_ptr& error);
    void setStatus(const QString& text);
    void updateGeometry_();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kavro::report
