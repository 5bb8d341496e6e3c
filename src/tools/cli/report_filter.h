#pragma once
// The report filter the data and export commands share: read from the command line
// and checked against the lists the dialog offers.

#include "reports/pre_embarque/pre_embarque_data.h"
#include "tools/cli/args.h"

#include <QString>
#include <QStringList>

namespace kavro::cli {

struct ReportFilter {
    QString dbPath;
    QString user;
    qint64 company = 0;
    qint64 destination = 0;
    qint64 order = 0;
    pre_embarque::Filtro filtro;
    // What the dialog's lists show for the company and the destination
    // (none for destination 0, every destination): filled by checkAgainstLists.
    QString companyName;
    QString destinationName;
};

// The options every report command takes, for Args' list of known options.
QStringList reportFilterOptions();

// Reads --db, --company, --date, --destination, --order and --user; throws on a missing
// or malformed one.
ReportFilter readReportFilter(const Args& args);

// The dialog only offers the companies the user may work with and the export
// destinations; the tool refuses the same (destination 0 still means every one)
// and keeps the names the lists show.
void checkAgainstLists(pre_embarque::PreEmbarqueData& data, ReportFilter& f);

} // namespace kavro::cli
