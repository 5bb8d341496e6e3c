// The file and the server on random statements: for a time budget, random
// well-typed statements (generator.h) run on both engines through
// `kavro-r213 query`'s code, each in a session set up as the report's; every
// statement must give the same JSON on both, or raise on both. The seed is
// printed so that a run can be repeated (KAVRO_DIFF_SEED, KAVRO_DIFF_COUNT);
// KAVRO_DIFF_SHOW sets how many disagreements are printed (25).

#include "generator.h"
#include "oracle_fixture.h"

#include "tools/cli/query_json.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <exception>

namespace {

struct Outcome {
    QString json;
    QString error;
};

// Query errors and a NAME=KIND:VALUE parameter that fails to parse both end up as the engine
// raising, since parsing happens inside the same try block.
Outcome run(kavro::data::Connection& c, const QString& sql, const QStringList& params)
{
    try {
        std::vector<kavro::cli::QueryParamValue> values;
        for (const QString& p : params)
            values.push_back(kavro::cli::parseQueryParam(p));
        return {kavro::cli::queryJson(c, sql, values), {}};
    } catch (const std::exception& e) {
        // simplified() puts the message on one line for the report, and an empty message is
        // replaced with a placeholder, so an empty error still means only that the statement ran.
        const QString why = QString::fromUtf8(e.what()).simplified();
        return {{}, why.isEmpty() ? QStringLiteral("(an error without a message)") : why};
    }
}

// Returns the fallback when the variable is unset or not a whole number; for example,
// KAVRO_DIFF_COUNT=abc gives -1.
qint64 setting(const char* name, qint64 fallback)
{
    bool ok = false;
    const qint64 v = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? v : fallback;
}

} // namespace

class TestDifferential : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    oracletest::Sessions m_engines;

private slots:
    void initTestCase()
    {
        try {
            m_engines = oracletest::openSessions(m_dir);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void fileAndServerAgreeOnRandomStatements()
    {
        // Shifting the 64 random bits right by one keeps the seed within qint64, so the printed
        // value read back through KAVRO_DIFF_SEED gives the same seed.
        const quint64 seed = quint64(setting("KAVRO_DIFF_SEED", qint64(QRandomGenerator::system()->generate64() >> 1)));
        // The build sets its default budget; KAVRO_DIFF_SECONDS overrides it.
        const qint64 budgetMs = setting("KAVRO_DIFF_SECONDS", setting("KAVRO_DIFF_DEFAULT_SECONDS", 60)) * 1000;
        // A count of -1 means the time budget decides; any count of zero or more runs exactly that
        // many statements, however long they take.
        const qint64 count = setting("KAVRO_DIFF_COUNT", -1);
        qInfo("seed %llu (KAVRO_DIFF_SEED=%llu repeats this run)", static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(seed));
        difftest::Generator generator(seed);
        QElapsedTimer clock;
        clock.start();
        qint64 statements = 0, bothRan = 0, bothRaised = 0, disagreed = 0;
        QStringList shown;
        const qint64 showLimit = setting("KAVRO_DIFF_SHOW", 25);
        while (count >= 0 ? statements < count : clock.elapsed() < budgetMs) {
            QString sql = generator.statement();
            ++statements;
            // Both engines read the same parameter list, which stays fixed until the next
            // statement() call replaces it.
            const Outcome file = run(*m_engines.file, sql, generator.parameters());
            const Outcome server = run(*m_engines.server, sql, generator.parameters());
            // The bindings are prefixed only after both runs, so the engines get the bare SQL and
            // the printed line shows what was bound.
            if (!generator.parameters().isEmpty())
                sql = u'{' + generator.parameters().join(QStringLiteral(", ")) + QStringLiteral("} ") + sql;
            // Raising on both counts as agreement whatever the two messages say; running alike
            // needs byte-identical JSON.
            if (!file.error.isEmpty() && !server.error.isEmpty()) {
                ++bothRaised;
            } else if (file.error.isEmpty() && server.error.isEmpty() && file.json == server.json) {
                ++bothRan;
            } else {
                ++disagreed;
                // Only the first showLimit disagreements are kept for printing, but all of them
                // are counted and make the test fail.
                if (shown.size() < showLimit)
                    shown << QStringLiteral("#%1 %2\n   file:   %3\n   server: %4")
                                 .arg(statements)
                                 .arg(sql, file.error.isEmpty() ? file.json : u'!' + file.error,
                                      server.error.isEmpty() ? server.json : u'!' + server.error);
            }
        }
        for (const QString& s : shown)
            qInfo("%s", qPrintable(s));
        qInfo("%lld statements in %.1f s (seed %llu): %lld ran alike, %lld raised on both, %lld disagreed",
              statements, double(clock.elapsed()) / 1000.0, static_cast<unsigned long long>(seed), bothRan,
              bothRaised, disagreed);
        QVERIFY2(disagreed == 0, qPrintable(QStringLiteral("%1 of %2 statements disagree (seed %3)")
                                                .arg(disagreed)
                                                .arg(statements)
                                                .arg(seed)));
    }
};

QTEST_GUILESS_MAIN(TestDifferential)
#include "tst_differential.moc"
