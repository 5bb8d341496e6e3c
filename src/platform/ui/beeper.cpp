/*
 * Sends every rejected-keystroke beep through one replaceable function, falling back to
 * QApplication::beep when it is empty; BeepCounter swaps in a counting function and puts the
 * previous one back when destroyed.
 */
#include "platform/ui/beeper.h"

#include <QApplication>

#include <utility>

namespace kavro::ui {
namespace {

std::function<void()>& current()
{
    static std::function<void()> beeper;
    return beeper;
}

} // namespace

void beep()
{
    if (current())
        current()();
    else
        QApplication::beep();
}

std::function<void()> setBeeper(std::function<void()> beeper)
{
    return std::exchange(current(), std::move(beeper));
}

BeepCounter::BeepCounter() : previous_(setBeeper([this] { ++count_; })) {}

BeepCounter::~BeepCounter()
{
    setBeeper(std::move(previous_));
}

} // namespace kavro::ui
