#pragma once

#include <QString>

namespace data {
class Database;
}

namespace police {

// The desk's settings for the police platform that are not secret, kept in the archive so that every
// desk of the business shares them: the web service's root address, the user name the Questura gave,
// the desk's identifier and phone as registered with the platform. The password and the API key are
// never among them (see credenziali.h).
struct ImpostazioniCargos
{
    QString indirizzo; // ends with "/"
    QString utente;
    QString agenziaId;
    QString telefono;
};

// The platform's published address, used until the options say otherwise.
QString indirizzoPredefinito();

ImpostazioniCargos leggiImpostazioni(const data::Database &db);
// Saved in one transaction; the address gets its final "/" when missing, and an empty one goes back
// to the published address.
void salvaImpostazioni(const data::Database &db, const ImpostazioniCargos &i);

} // namespace police
