/*
 * adesso() answers from the function imposta() last stored, or from the system clock while that
 * function is empty.
 */
#include "data/clock.h"

namespace data::clock {

namespace {
std::function<QDateTime()> &orologio()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime adesso()
{
    return orologio() ? orologio()() : QDateTime::currentDateTime();
}

void imposta(std::function<QDateTime()> now)
{
    orologio() = std::move(now);
}

} // namespace data::clock
