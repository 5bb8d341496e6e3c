#pragma once
// The subcommands of kavro-r213. Adding one: a line in KAVRO_R213_COMMANDS and a
// source file in this folder defining its run function.

#include <QStringList>

namespace kavro::cli {

// Each run function gets the arguments after the subcommand name, prints its result
// on stdout and returns the process exit code; it throws std::exception for errors,
// which main() prints as one line on stderr.
using RunFunction = int (*)(const QStringList& args);

struct Command {
    const char* name;
    const char* usage;
    RunFunction run;
};

#define KAVRO_R213_COMMANDS(X)                                                                 \
    X("demo-db", "demo-db PATH [--scale N] [--user NAME]", runDemoDb)                           \
    X("lists", "lists --db PATH [--user NAME]", runLists)                                       \
    X("data", "data --db PATH --company N --date DATE --destination N [--order N] [--user NAME] [--timing on]", runData) \
    X("export", "export --db PATH --company N --date DATE --destination N [--order N] [--user NAME] [--pdf OUT | --pdfa OUT] [--xlsx OUT]", runExport) \
    X("query", "query --db PATH [--param NAME=KIND:VALUE]... [--user NAME] [--company N] SQL", runQuery)

#define KAVRO_R213_DECLARE(name, usage, fn) int fn(const QStringList& args);
KAVRO_R213_COMMANDS(KAVRO_R213_DECLARE)
#undef KAVRO_R213_DECLARE

#define KAVRO_R213_ENTRY(name, usage, fn) Command{name, usage, fn},
inline constexpr Command kCommands[] = {KAVRO_R213_COMMANDS(KAVRO_R213_ENTRY)};
#undef KAVRO_R213_ENTRY

} // namespace kavro::cli
