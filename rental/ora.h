#pragma once

#include <QDateTime>

#include <functional>

// The bookings' idea of "now" (a pickup time passed, a period already over): the computer's clock,
// or a fixed one in tests so that a no-show can be checked before and after its pickup time.
namespace rental::ora {

QDateTime adesso();
// Tests: every later adesso() asks `now`; an empty function goes back to the computer's clock.
void imposta(std::function<QDateTime()> now);

} // namespace rental::ora
