#pragma once

#include <QDateTime>

#include <functional>

// The calendar's and the reminder's idea of "now": the computer's clock, or a fixed one in tests so
// that today's marks and a memo's minute can be checked at any time of day.
namespace calendar::clock {

QDateTime adesso();
// Tests: every later adesso() asks `now`; an empty function goes back to the computer's clock.
void imposta(std::function<QDateTime()> now);

} // namespace calendar::clock
