/*
 * Checks through scoped test doubles what guarded does with a handler. It returns true when the
 * handler returns and false when it throws. An ordinary exception's message is shown once as an
 * error box, and abortSilently ends the handler with no box. RecordingMessageBoxes and BeepCounter
 * each take over while they live and hand back to the one they replaced when destroyed; the last
 * two tests check this by nesting them.
 */
#include "platform/ui/beeper.h"
#include "platform/ui/guard.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/silent_abort.h"

#include <QtTest>

#include <stdexcept>

using namespace kavro::ui;

class TestGuard : public QObject {
    Q_OBJECT
private slots:
    void ordinaryErrorShowsItsMessageInTheErrorBox();
    void silentAbortShowsNothing();
    void completedHandlerReportsSuccess();
    void recordingBoxesRestoreThePreviousOnes();
    void beepCounterCountsAndRestores();
};

void TestGuard::ordinaryErrorShowsItsMessageInTheErrorBox()
{
    RecordingMessageBoxes boxes;
    QWidget owner;
    const bool done = guarded(&owner, [] { throw std::runtime_error("ORA-00942: tabela não existe"); });
    QVERIFY(!done);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].kind, ShownMessage::Error);
    QCOMPARE(boxes.shown[0].text, QStringLiteral("ORA-00942: tabela não existe"));
}

void TestGuard::silentAbortShowsNothing()
{
    RecordingMessageBoxes boxes;
    bool after = false;
    // The flag stays false because abortSilently leaves the handler before the following statement
    // runs.
    QVERIFY(!guarded(nullptr, [&] { abortSilently(); after = true; }));
    QVERIFY(!after);
    QVERIFY(boxes.shown.isEmpty());
}

void TestGuard::completedHandlerReportsSuccess()
{
    RecordingMessageBoxes boxes;
    int runs = 0;
    QVERIFY(guarded(nullptr, [&] { ++runs; }));
    QCOMPARE(runs, 1);
    QVERIFY(boxes.shown.isEmpty());
}

void TestGuard::recordingBoxesRestoreThePreviousOnes()
{
    RecordingMessageBoxes outer;
    {
        RecordingMessageBoxes inner;
        QCOMPARE(&messageBoxes(), static_cast<MessageBoxes*>(&inner));
    }
    QCOMPARE(&messageBoxes(), static_cast<MessageBoxes*>(&outer));
}

void TestGuard::beepCounterCountsAndRestores()
{
    BeepCounter outer;
    {
        BeepCounter inner;
        // Beeps made while inner lives go to inner only, so outer later counts just the one beep
        // made after inner is gone.
        beep();
        beep();
        QCOMPARE(inner.count(), 2);
    }
    beep();
    QCOMPARE(outer.count(), 1);
}

QTEST_MAIN(TestGuard)
#include "tst_guard.moc"
