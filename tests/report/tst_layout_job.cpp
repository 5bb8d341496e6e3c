// The layout pass on its worker thread: pages reach the GUI thread while the
// pass still runs, a stop is prompt and keeps nothing, an error arrives whole,
// and a headless reader takes the pages through a bounded queue.

#include "fixtures.h"
#include "worker_gate.h"

#include "platform/report/layout_job.h"
#include "platform/report/page_stream.h"
#include "platform/report/report_error.h"

#include <QSignalSpy>
#include <QTest>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <stdexcept>

using namespace kavro::report;
using fixtures::Bench;
using fixtures::Gate;
using fixtures::gateAtGroup;

namespace {

QList<QPair<QString, int>> groups(int n)
{
    QList<QPair<QString, int>> out;
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("G%1").arg(i + 1, 2, 10, QLatin1Char('0')), 1});
    return out;
}

QList<QStringList> allTexts(const Document& doc)
{
    QList<QStringList> out;
    for (int i = 0; i < doc.pageCount(); ++i)
        out.append(doc.pageTexts(i));
    return out;
}

} // namespace

class LayoutJobTest : public QObject {
    Q_OBJECT
private slots:
    void pagesArriveWhileTheLayoutStillRuns();
    void cancelStopsAtTheNextBandAndKeepsNothing();
    void workerErrorArrivesWholeOnTheJobsThread();
    void streamStaysBoundedAndGivesTheSamePages();
    void streamCarriesTheLayoutErrorAndStops();
};

void LayoutJobTest::pagesArriveWhileTheLayoutStillRuns()
{
    Bench b(groups(4), 2);
    Gate gate;
    gateAtGroup(b, "G03", gate);
    std::atomic<Qt::HANDLE> handlerThread = nullptr;
    b.report->setHandler("DetailBefore", [&] {
        ++b.calls["DetailBefore"];
        handlerThread = QThread::currentThreadId();
    });
    LayoutJob job(*b.report);
    const auto release = qScopeGuard([&] { gate.open(); }); // also when a check fails
    QSignalSpy added(&job, &LayoutJob::pageAdded);
    QSignalSpy finished(&job, &LayoutJob::finished);
    QVERIFY(job.start());
    QVERIFY(!job.start()); // one run at a time

    // Held on the third group: its first two pages are here already.
    QVERIFY(gate.arrived());
    QTRY_COMPARE(added.count(), 2);
    QVERIFY(job.running());
    QVERIFY(b.report->running());
    QCOMPARE(job.document()->pageCount(), 2);
    QVERIFY(!job.document()->finished());
    QVERIFY(job.document()->pageTexts(1).contains("Página 2 de ?"));
    QVERIFY(!b.report->document()); // nothing published before the end
    QCOMPARE(finished.count(), 0);
    QVERIFY(handlerThread != QThread::currentThreadId());

    gate.open();
    QVERIFY(finished.wait(20000) || finished.count() == 1);
    QCOMPARE(added.count(), 4);
    const auto doc = job.document();
    QVERIFY(doc->finished());
    QCOMPARE(finished.first().first().value<std::shared_ptr<Document>>(), doc);
    QCOMPARE(b.report->document(), doc);
    QVERIFY(!b.report->running());
    QVERIFY(doc->pageTexts(1).contains("Página 2 de 4"));

    // The same pages as a run on this thread lays out.
    Bench same(groups(4), 2);
    QCOMPARE(allTexts(*doc), allTexts(*same.report->run()));
}

void LayoutJobTest::cancelStopsAtTheNextBandAndKeepsNothing()
{
    Bench b(groups(20), 3);
    const auto previous = b.report->run();
    Gate gate;
    gateAtGroup(b, "G05", gate);
    LayoutJob job(*b.report);
    const auto release = qScopeGuard([&] { gate.open(); });
    QSignalSpy added(&job, &LayoutJob::pageAdded);
    QSignalSpy stopped(&job, &LayoutJob::stopped);
    QSignalSpy finished(&job, &LayoutJob::finished);
    QVERIFY(job.start());
    QVERIFY(gate.arrived());
    job.cancel();
    QVERIFY(job.cancelling());
    const auto callsAtCancel = b.calls;
    gate.open();
    QTRY_COMPARE(stopped.count(), 1);

    // The handler that was running finished its band; no further band began.
    QCOMPARE(b.calls, callsAtCancel);
    QCOMPARE(finished.count(), 0);
    QVERIFY(added.count() <= 4);
    QVERIFY(!job.running());
    QVERIFY(!job.document());
    QCOMPARE(b.report->document(), previous);
    QVERIFY(!b.report->running());

    // The next run is whole.
    b.report->setHandler("GroupHeaderBefore", [&b] { b.child.first(); });
    QVERIFY(job.start());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(job.document()->pageCount(), 20);
    QCOMPARE(stopped.count(), 1);
}

void LayoutJobTest::workerErrorArrivesWholeOnTheJobsThread()
{
    Bench b(groups(3), 1);
    b.report->setHandler("GroupHeaderBefore", [&b] {
        if (b.main.field("GRP").toString() == "G02")
            throw ReportError(QStringLiteral("ORA-01722: número inválido"));
        b.child.first();
    });
    LayoutJob job(*b.report);
    Qt::HANDLE signalThread = nullptr;
    QString message;
    QObject::connect(&job, &LayoutJob::failed, [&](const std::exception_ptr& error) {
        signalThread = QThread::currentThreadId();
        try {
            std::rethrow_exception(error);
        } catch (const ReportError& e) {
            message = e.message();
        }
    });
    QSignalSpy failed(&job, &LayoutJob::failed);
    QSignalSpy finished(&job, &LayoutJob::finished);
    QVERIFY(job.start());
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(message, QStringLiteral("ORA-01722: número inválido"));
    QCOMPARE(signalThread, QThread::currentThreadId());
    QCOMPARE(finished.count(), 0);
    QVERIFY(!job.document());
    QVERIFY(!b.report->document());
    QVERIFY(!b.report->running());
}

void LayoutJobTest::streamStaysBoundedAndGivesTheSamePages()
{
    constexpr int kCapacity = 2;
    Bench b(groups(12), 2);
    // How far the worker gets ahead of the reader: the page it lays out and
    // those waiting in the queue.
    std::atomic<int> taken = 0;
    std::atomic<int> mostAhead = 0;
    b.report->setHandler("HeaderBefore", [&] {
        const int ahead = b.report->currentPageNo() - taken;
        int most = mostAhead;
        while (ahead > most && !mostAhead.compare_exchange_weak(most, ahead)) {
        }
    });
    PageStream stream(*b.report, kCapacity);
    int pages = 0;
    while (const PagePtr page = stream.next()) {
        QCOMPARE(page->index, pages);
        ++pages;
        taken = pages;
    }
    QCOMPARE(pages, 12);
    // (+1: the reader counts a page it took a moment after taking it)
    QVERIFY2(mostAhead <= kCapacity + 2, qPrintable(QString::number(mostAhead)));
    QVERIFY(stream.document()->finished());
    QVERIFY(!b.report->running());
    Bench same(groups(12), 2);
    QCOMPARE(allTexts(*stream.document()), allTexts(*same.report->run()));
}

void LayoutJobTest::streamCarriesTheLayoutErrorAndStops()
{
    Bench b(groups(6), 1);
    b.report->setHandler("GroupHeaderBefore", [&b] {
        if (b.main.field("GRP").toString() == "G04")
            throw std::runtime_error("disco cheio");
        b.child.first();
    });
    PageStream stream(*b.report, 1);
    int pages = 0;
    try {
        while (stream.next())
            ++pages;
        QFAIL("the layout's error must come out of next()");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("disco cheio"));
    }
    QVERIFY(pages <= 3);
    QVERIFY(!b.report->running());

    // A reader that gives up stops the worker.
    Bench many(groups(50), 1);
    {
        PageStream early(*many.report, 1);
        QVERIFY(early.next());
        early.cancel();
        QVERIFY(!early.next());
    }
    QVERIFY(!many.report->running());
    QVERIFY(many.calls["GroupHeaderBefore"] < 50);
}

QTEST_MAIN(LayoutJobTest)
#include "tst_layout_job.moc"
