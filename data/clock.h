#pragma once

#include <QDateTime>

#include <functional>

// The program's idea of "now" (the calendar's today, a memo's minute, a booking's pickup time gone by):
// the computer's clock, or a fixed one in tests so that any time of day can be checked.
namespace data::clock {

QDateTime adesso();
// Tests: every later adesso() asks `now`; an empty function goes back to the computer's clock.
void imposta(std::function<QDateTime()> now);

} // namespace data::clock
