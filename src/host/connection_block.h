#pragma once

#include <QStringList>

namespace kavro::data {
class ParamList;
}

namespace kavro::host {

// The host's connection text block as lines: Latin-1 bytes, lines ended by CR, LF or
// CR LF; a null pointer is an empty text.
QStringList connectionBlockLines(const char* dados);

// Writes the block's "SERVER NAME", "USER NAME", "PASSWORD" and "DEFAULT COMPANY" into
// a connection's Database, User_Name, Password and "DEFAULT COMPANY" entries, in that
// order. Names match without regard to case, the first line of a name wins, values are
// taken verbatim; an empty or missing value removes the entry.
void applyConnectionBlock(const data::ParamList& block, data::ParamList& connection);

} // namespace kavro::host
