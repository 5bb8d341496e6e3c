#pragma once

#include <exception>

namespace kavro::ui {

// The framework's silent abort: ends a user action without any message.
// The handler guard swallows it; every other error reaches the error box.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Ends the running user action silently.
[[noreturn]] void abortSilently();

} // namespace kavro::ui
