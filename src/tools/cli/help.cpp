// kavro-r213 --help and --version. The help text is also the tool's man page
// (help2man reads it at build time), so it says everything a user needs.

#include "tools/cli/commands.h"

#include <QString>
#include <QStringList>

namespace kavro::cli {

namespace {

// This is the first paragraph after the usage lines in --help. Its lines are wrapped by hand,
// unlike the command summaries, which wrapped() breaks at print time.
constexpr const char* kDescription =
    "Command-line tool of the R213 report module of the KAVRO suite for beef-packing\n"
    "plants (\"R213 - Relatório Controle Pré Embarque\", the pre-shipment control of\n"
    "fresh beef exported to a destination). It builds a demo database, prints the\n"
    "report dialog's lists and the report's data as JSON, and exports the report as\n"
    "PDF, archival PDF (PDF/A-1b) or spreadsheet (.xlsx). It never needs a display.\n";

// Everything after the command list, printed as it stands. Each section is a heading line ending
// in a colon followed by indented lines, the layout help2man turns into man page sections, so a
// new section should keep that form.
constexpr const char* kAfterCommands =
    "\n"
    "Options:\n"
    "  --db DATABASE     the database: a SQLite file, or a PostgreSQL server as\n"
    "                    postgresql://[user@]host[:port]/dbname (a socket folder as\n"
    "                    ?host=/folder); see DATABASE below\n"
    "  --company N       the company's code (CODIGO_EMPRESA); it must be one the user\n"
    "                    may work with (see \"lists\"); query: the session company\n"
    "                    (default 0)\n"
    "  --date DATE       the invoicing date, dd/mm/yyyy or yyyy-mm-dd\n"
    "  --destination N   the export destination's code; 0 selects every destination\n"
    "  --order N         the order's number; 0, the default, selects every order\n"
    "  --user NAME       the suite's user the report is run for, and on a server the\n"
    "                    login (default KAVRO_DEMO; demo-db: the demo user it permits)\n"
    "  --pdf FILE        export: where the report goes as PDF\n"
    "  --pdfa FILE       export: the same as archival PDF (PDF/A-1b), instead of --pdf\n"
    "  --xlsx FILE       export: the report as a spreadsheet (Excel .xlsx): numbers as\n"
    "                    numbers, dates as dates, one row group per product\n"
    "  --scale N         demo-db: size of the demo data, 1 or more (default 1: about\n"
    "                    100 thousand cartons and a 13-page demo report)\n"
    "  --timing on       data: the time of each step on standard error\n"
    "  --param NAME=KIND:VALUE  query: binds :NAME; KIND is date (YYYY-MM-DD),\n"
    "                    datetime (YYYY-MM-DD HH:MM:SS), number (1.5), text or null\n"
    "                    (no value); repeat it for each parameter\n"
    "  -h, --help        display this help and exit\n"
    "  -V, --version     output version information and exit\n"
    "\n"
    "Database:\n"
    "  A SQLite DATABASE is a file path (sqlite:PATH is also understood). On a\n"
    "  PostgreSQL server the suite's schemas hold the data (schema.sql and\n"
    "  postgres.sql under /usr/share/kavro-r213 build them; demo-db does it itself);\n"
    "  the login's password comes from libpq's own places (PGPASSFILE, ~/.pgpass or\n"
    "  PGPASSWORD), never from the command line.\n"
    "\n"
    "Environment:\n"
    "  KAVRO_ROLE_PASSWORD  the password of the suite's database role KAVRO_USER,\n"
    "                    which every session enables; demo-db stores its salted hash\n"
    "                    (without it, a random password nobody knows)\n"
    "  KAVRO_USER_PASSWORD  demo-db on a server: the password of the login it creates\n"
    "  KAVRO_SETTINGS    the module's settings file, instead of\n"
    "                    $XDG_CONFIG_HOME/kavro/r213.ini (~/.config/kavro/r213.ini)\n"
    "  PGPASSFILE, PGPASSWORD  libpq's password file and password for a server\n"
    "  QT_QPA_PLATFORM   Qt's platform; offscreen unless set\n"
    "\n"
    "Files:\n"
    "  ~/.config/kavro/r213.ini  the module's settings (INI): [Database] RolePassword;\n"
    "                    the environment wins over it\n"
    "  /usr/share/kavro-r213/schema.sql, postgres.sql  the substitute database's\n"
    "                    tables and the server's routines and role\n"
    "\n"
    "Exit status:\n"
    "  0 on success; 1 on an error, reported as one line on standard error,\n"
    "  \"kavro-r213 COMMAND: message\" (a failed export leaves no PDF); 2 when the\n"
    "  command is missing or unknown.\n"
    "\n"
    "Examples:\n"
    "  kavro-r213 demo-db demo.db\n"
    "  kavro-r213 lists --db demo.db\n"
    "  kavro-r213 export --db demo.db --company 1 --date 04/03/2026 --destination 2 \\\n"
    "      --pdf r213.pdf\n"
    "  PGPASSFILE=~/.pgpass kavro-r213 data --db postgresql://dbhost/kavro \\\n"
    "      --company 1 --date 2026-03-04 --destination 0 --user clerk\n"
    "  kavro-r213 query --db demo.db --param c=number:7 \\\n"
    "      \"select razao_social from kavro_fis.empresa where codigo_empresa = :c\"\n";

// Words of `text` in lines of at most `width` characters, each after `indent`.
QString wrapped(const QString& text, int indent, int width)
{
    QString out;
    QString line;
    // Splitting on single spaces with SkipEmptyParts drops runs of spaces. A newline in the text
    // is not a split point and would stay inside a word.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A line is flushed when the next word and its separating space would exceed width minus
        // indent; width 80 and indent 12 leave 68 characters. The non-empty test puts a single
        // word longer than that on a line of its own instead of writing an empty line.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width - indent) {
            out += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // This flushes the last partial line; empty text gives an empty result.
    if (!line.isEmpty())
        out += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
    return out;
}

void put(FILE* out, const QString& text)
{
    // Converts to UTF-8 so the accented letters of the description print as written.
    std::fputs(text.toUtf8().constData(), out);
}

} // namespace

void printUsage(FILE* out)
{
    QString text;
    // The first command gets the "Usage:" label and each later one "  or:". Both prefixes are
    // seven characters long, so the usage texts line up.
    for (const Command& c : kCommands)
        text += QString::fromLatin1(text.isEmpty() ? "Usage: kavro-r213 " : "  or:  kavro-r213 ") + QString::fromUtf8(c.usage)
                + QLatin1Char('\n');
    // Help and version close the list, after every command.
    text += QStringLiteral("  or:  kavro-r213 --help | --version\n");
    put(out, text);
}

void printHelp(FILE* out)
{
    printUsage(out);
    // One blank line comes before the description and one before the Commands heading.
    QString text = QStringLiteral("\n") + QString::fromUtf8(kDescription) + QStringLiteral("\nCommands:\n");
    // A command's name, then its paragraph beside it: the term and description
    // help2man turns into a tagged paragraph.
    constexpr int kIndent = 12;
    for (const Command& c : kCommands) {
        const QString name = QStringLiteral("  ") + QString::fromUtf8(c.name);
        const QString paragraph = wrapped(QString::fromUtf8(c.summary), kIndent, 80);
        // A name short enough to leave two spaces before column 12 (at most 10 characters with its
        // two leading spaces) shares the paragraph's first line. The name is padded to 12 and that
        // line's own 12-space indent is cut off, so "  lists" (7) is padded to 12. A longer name
        // goes on its own line above the indented paragraph.
        text += name.size() + 2 <= kIndent ? name.leftJustified(kIndent) + paragraph.mid(kIndent)
                                           : name + QLatin1Char('\n') + paragraph;
    }
    text += QString::fromUtf8(kAfterCommands);
    put(out, text);
}

void printVersion(FILE* out)
{
    // Both lines print the same KAVRO_R213_VERSION text, so the tool's version and the library's
    // version shown here always match.
    std::fprintf(out, "kavro-r213 %s\n", KAVRO_R213_VERSION);
    std::fprintf(out, "Command-line tool of the KAVRO R213 report module (libkavro_r213.so %s).\n", KAVRO_R213_VERSION);
}

} // namespace kavro::cli
