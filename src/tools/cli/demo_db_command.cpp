// kavro-r213 demo-db PATH [--scale N] [--user NAME]

#include "tools/cli/args.h"
#include "tools/cli/commands.h"
#include "tools/demo_db/demo_db.h"
#include "tools/demo_db/demo_db_postgres.h"

#include "platform/data/engines/postgres/postgres_engine.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <stdexcept>

namespace kavro::cli {

int runDemoDb(const QStringList& argList)
{
    const Args args(argList, {QStringLiteral("scale"), QStringLiteral("user")});
    // Exactly one positional word is accepted, the file path or server URL; none or several stop
    // here.
    if (args.positional().size() != 1)
        throw std::runtime_error("expected one database path");

    tools::DemoDbOptions opt;
    opt.path = args.positional().first();
    // When --scale is absent the scale is 1; a malformed value throws inside integer().
    opt.scale = int(args.integer(QStringLiteral("scale"), 1));
    // Without --user the user already set in the options struct stays.
    opt.user = args.value(QStringLiteral("user"), opt.user);
    const bool server = data::isPostgresDatabase(opt.path);
    // Only a file path gets this existence test; a server URL goes on to the build without one
    // here.
    if (!server && QFile::exists(opt.path))
        throw std::runtime_error(opt.path.toStdString() + " already exists; remove it or choose another path");
    // An unset variable and an empty one both count as no password; the warning is printed and the
    // build still runs.
    opt.rolePassword = qEnvironmentVariable("KAVRO_ROLE_PASSWORD");
    if (opt.rolePassword.isEmpty())
        std::fprintf(stderr, "kavro-r213 demo-db: warning: KAVRO_ROLE_PASSWORD is not set; the role "
                             "KAVRO_USER gets a random password nobody knows\n");

    // The timer covers the build; the elapsed milliseconds are divided by 1000 and printed with
    // one decimal.
    QElapsedTimer timer;
    timer.start();
    if (server && qEnvironmentVariableIsEmpty("KAVRO_USER_PASSWORD"))
        std::fprintf(stderr, "kavro-r213 demo-db: warning: KAVRO_USER_PASSWORD is not set; a new login role "
                             "for the user gets no password and cannot log in\n");
    const tools::DemoDbStats s = server ? tools::buildDemoServerDatabase(opt) : tools::buildDemoDatabase(opt);
    // For a server, the printed name is the parsed URL's shown form rather than the text given on
    // the command line.
    std::printf("%s: %lld cartons (%lld shipped), %lld orders, %lld slaughter records, "
                "%d production days; built in %.1f s\n",
                (server ? data::parsePostgresUrl(opt.path).shown : opt.path).toUtf8().constData(),
                static_cast<long long>(s.cartons),
                static_cast<long long>(s.shippedCartons), static_cast<long long>(s.orders),
                static_cast<long long>(s.slaughterRecords), s.productionDays,
                double(timer.elapsed()) / 1000.0);
    return 0;
}

} // namespace kavro::cli
