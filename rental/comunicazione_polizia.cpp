/*
 * Keeps the three police-communication callbacks, each in a function-local static created on first
 * use, so the setters run at start-up and the getters read later share one instance per callback;
 * one never set stays empty.
 */
#include "rental/comunicazione_polizia.h"

namespace rental::polizia {

namespace {

ControlloUscita &controllo()
{
    static ControlloUscita f;
    return f;
}

Comunica &invio()
{
    static Comunica f;
    return f;
}

AvvisoConsegna &avviso()
{
    static AvvisoConsegna f;
    return f;
}

} // namespace

void setControlloUscita(ControlloUscita f)
{
    controllo() = std::move(f);
}

void setComunica(Comunica f)
{
    invio() = std::move(f);
}

void setAvvisoConsegna(AvvisoConsegna f)
{
    avviso() = std::move(f);
}

const ControlloUscita &controlloUscita()
{
    return controllo();
}

const Comunica &comunica()
{
    return invio();
}

const AvvisoConsegna &avvisoConsegna()
{
    return avviso();
}

} // namespace rental::polizia
