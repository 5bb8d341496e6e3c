#pragma once
// A session's national-language settings as the value functions need them.

#include <string>

namespace kavro::oracle {

// NLS_DATE_FORMAT and NLS_NUMERIC_CHARACTERS of one session. The defaults are
// Oracle's for a session that sets nothing (territory AMERICA); session()
// gives what KAVRO.SET_NLS_PARAMETERS sets for this module's sessions.
//
// Month and day names, AM/PM, AD/BC and spelled numbers are always in
// AMERICAN (English): NLS_DATE_LANGUAGE is Oracle's default, and the suite's
// session set-up changes only the date format and the numeric characters.
struct Nls {
    std::string dateFormat = "DD-MON-RR";
    char32_t decimal = U'.';
    char32_t group = U',';
    std::string currency = "$";      // L (NLS_CURRENCY)
    std::string isoCurrency = "USD"; // C (NLS_ISO_CURRENCY)

    static Nls session()
    {
        Nls n;
        n.dateFormat = "DD/MM/RR";
        n.decimal = U',';
        n.group = U'.';
        return n;
    }
};

} // namespace kavro::oracle
