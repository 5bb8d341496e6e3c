#pragma once

namespace kavro::lookup {

// How a lookup shows itself: a bare grid, or a grid under a search bar.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

} // namespace kavro::lookup
