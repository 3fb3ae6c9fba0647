#pragma once

#include "calendar/week.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace data {
class Database;
}

// Every statement of the weekly calendar on Agenda, and its read of the bookings to be picked up.
namespace calendar::agenda {

// The entries from `monday` to the following Monday, both included, by day and hour (ricerca_tutto).
QList<Entry> settimana(const data::Database &db, const QDate &monday);

// The active bookings picked up from `monday` to the following Monday, both included, by pickup, as
// entries beside Agenda's (ritiro set, indice the booking's key): the customer (the registry's, else
// the walk-in name), the hour of the pickup, and "prenotazione n. N" with the vehicle ("Marca Modello
// Targa", or its type for a booking of a type) as the details.
QList<Entry> ritiri(const data::Database &db, const QDate &monday);

// The reason of the first entry of a day at an hour ("HH:MM", to the minute) for the hover tip;
// nothing when there is none.
std::optional<QString> motivo(const data::Database &db, const QDate &day, const QString &hour);

// Deletes the entries of a day at an hour ("HH:MM", to the minute), each in a transaction of its own
// (Cancella_Selezione); a delete that fails is skipped. Returns how many went.
int cancellaAllOra(const data::Database &db, const QDate &day, const QString &hour);
// cancella_singolo.
void cancellaSingolo(const data::Database &db, qint64 idAgenda);

// The reasons already used, Null included as an empty text, in order (filtra_descrizione).
QStringList motivi(const data::Database &db);

// A hand-made entry (Nuovo_Appuntamento): no contract. Its own transaction; throws on failure.
qint64 nuovoAppuntamento(const data::Database &db, const QDate &day, const QString &hour,
                         const QString &dettaglio, const QString &motivo);

} // namespace calendar::agenda
