#pragma once

namespace kavro::integration {

// Kind of value a field of an EcoTrace JSON message carries.
enum class TJSONTipoCampo : int {
    tpString = 0,
    tpNumeric = 1,
    tpInteger = 2,
    tpBoolean = 3,
    tpDate = 4,
    tpDateTime = 5,
    tpMoney = 6,
};

} // namespace kavro::integration
