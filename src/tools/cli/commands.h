#pragma once
// The subcommands of kavro-r213. Adding one: a line in KAVRO_R213_COMMANDS and a
// source file in this folder defining its run function.

#include <QStringList>

#include <cstdio>

namespace kavro::cli {

// Each run function gets the arguments after the subcommand name, prints its result
// on stdout and returns the process exit code; it throws std::exception for errors,
// which main() prints as one line on stderr.
using RunFunction = int (*)(const QStringList& args);

struct Command {
    const char* name;
    const char* usage;
    const char* summary;  // what it does, for --help and the man page (wrapped there)
    RunFunction run;
};

#define KAVRO_R213_COMMANDS(X)                                                                 \
    X("demo-db", "demo-db DATABASE [--scale N] [--user NAME]",                                  \
      "Builds the substitute database and fills it with deterministic demo data: a new SQLite "  \
      "file, or a new database on a PostgreSQL server (as a user that may create roles and "     \
      "databases). Refuses an existing one. Every step of --scale (default 1) adds 30 "          \
      "production days of history and widens the demo day's shipment. Prints what it built.",   \
      runDemoDb)                                                                               \
    X("lists", "lists --db DATABASE [--user NAME]",                                             \
      "Prints as JSON the companies the user may work with and the export destinations: the "    \
      "lists of the report dialog.",                                                           \
      runLists)                                                                                \
    X("data", "data --db DATABASE --company N --date DATE --destination N [--order N] [--user NAME] [--timing on]", \
      "Runs the report's statements for one selection (key sets, main query, each product's "    \
      "records) and prints their rows as JSON. --timing on adds the time of each step on "       \
      "standard error.",                                                                       \
      runData)                                                                                 \
    X("export", "export --db DATABASE --company N --date DATE --destination N [--order N] [--user NAME] [--pdf FILE | --pdfa FILE] [--xlsx FILE]", \
      "Lays the report out for one selection without a display and writes it as PDF (A4 "       \
      "landscape, the product groups as bookmarks; --pdfa: archival PDF/A-1b) and prints the "   \
      "page count, and/or as a spreadsheet (--xlsx). At least one of them. Each file is "        \
      "written beside its target and renamed at the end: a failed export leaves no file.",     \
      runExport)                                                                               \
    X("query", "query --db DATABASE [--param NAME=KIND:VALUE]... [--user NAME] [--company N] SQL", \
      "Runs one SELECT (or WITH) statement written in Oracle's dialect through a session set "   \
      "up as the report's (role, language settings, the session company of --company) and "     \
      "prints its columns, their types and its rows as one line of JSON: to check a "           \
      "statement on a file and on a server alike. Each --param binds :NAME, KIND being "        \
      "date (YYYY-MM-DD), datetime (YYYY-MM-DD HH:MM:SS), number (1.5), text or null.",         \
      runQuery)

#define KAVRO_R213_DECLARE(name, usage, summary, fn) int fn(const QStringList& args);
KAVRO_R213_COMMANDS(KAVRO_R213_DECLARE)
#undef KAVRO_R213_DECLARE

#define KAVRO_R213_ENTRY(name, usage, summary, fn) Command{name, usage, summary, fn},
inline constexpr Command kCommands[] = {KAVRO_R213_COMMANDS(KAVRO_R213_ENTRY)};
#undef KAVRO_R213_ENTRY

// --help: usage, commands, options, environment, files, exit status, examples —
// complete enough to be the man page (help2man builds it from this text).
void printHelp(FILE* out);
// The usage lines alone, for a call without a command or with an unknown one.
void printUsage(FILE* out);
// --version: "kavro-r213 VERSION" and the module it belongs to.
void printVersion(FILE* out);

} // namespace kavro::cli
