#pragma once

#include <QByteArray>
#include <QStringList>

// Connection parameters of the stand-in host: the text block DBSyncXE receives.
struct HostParams {
    QByteArray block;    // Latin-1, CR LF line ends
    double empresa = 0;  // company the session starts with (shown in the window)
};

// Reads --params FILE (the block as it stands) or --server/--user/--password/--company
// (a password may also come from $KAVRO_HOST_PASSWORD, to keep it off the command line).
// Returns false with a message in error for an unreadable file or an unknown option.
bool parseHostParams(const QStringList& arguments, HostParams& out, QString& libraryPath, QString& error);
