/*
 * Runs the three lookup test classes under one QApplication and returns the total of their failure
 * counts, so zero means every test passed.
 */
#include <QApplication>
#include <QTest>

int runPredicadoTest(int argc, char** argv);
int runSingleLookupTest(int argc, char** argv);
int runMultiLookupTest(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    // qExec returns the number of failed tests of one class, and every class receives the same
    // arguments.
    failed += runPredicadoTest(argc, argv);
    failed += runSingleLookupTest(argc, argv);
    failed += runMultiLookupTest(argc, argv);
    return failed;
}
