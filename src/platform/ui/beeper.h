#pragma once

#include <functional>

namespace kavro::ui {

// The beep of a rejected keystroke. QApplication::beep unless a test replaces it.
void beep();

// Installs a replacement; an empty function restores QApplication::beep.
// Returns the replacement that was in force.
std::function<void()> setBeeper(std::function<void()> beeper);

// Counts beeps while it lives (tests).
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    int count() const { return count_; }
    void reset() { count_ = 0; }

private:
    int count_ = 0;
    std::function<void()> previous_;
};

} // namespace kavro::ui
