#pragma once
// What the server engine's files still reach here for, until they include the
// front end and the Oracle value library themselves: the Julian-day
// conversions (oracle/lib/to_char.h) and the session (platform/data/session.h).
// The dialect's rewrite is gone; statements go through the front end (oracle/).

#include "platform/data/oracle/lib/to_char.h"
#include "platform/data/session.h"

namespace kavro::data::dialect {

using Session = ::kavro::data::Session;
using ::kavro::oracle::fromJulianDay;
using ::kavro::oracle::toCharDate;
using ::kavro::oracle::toCharNumber;
using ::kavro::oracle::toJulianDay;

} // namespace kavro::data::dialect
