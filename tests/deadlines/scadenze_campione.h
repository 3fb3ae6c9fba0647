#pragma once

// Customers, vehicles and contracts written straight into the archive, with exactly the agreed
// return, state and actual return each test needs.
#include "data/database.h"
#include "data/format.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace campione {

inline const data::Database &db()
{
    return data::Database::shared();
}

inline qint64 cliente(const QString &nome)
{
    db().run(
        QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Telefono, Cellulare, Data_Nascita) "
                       "VALUES (?, 'Via Roma 1', '061234', '3331234567', '1980-05-12')"),
        {nome});
    return db().lastInsertId();
}

inline qint64 veicolo(const QString &targa, const QString &marca = QStringLiteral("Fiat"),
                      const QString &modello = QStringLiteral("Panda"))
{
    db().run(QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa) "
                            "VALUES ('Auto', ?, ?, ?)"),
             {marca, modello, targa});
    return db().lastInsertId();
}

// A contract out three days before its agreed return; `restituitoIl` valid = returned on that day.
inline qint64 contratto(qint64 idCliente, qint64 idVeicolo, const QDateTime &rientro,
                        const QDate &restituitoIl = QDate())
{
    const bool restituito = restituitoIl.isValid();
    db().run(
        QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, "
                       "Ora_Uscita, Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, "
                       "Ora_Rientro_effettivo, Per_Giorni, Uscita, Consegnata) "
                       "VALUES (?, ?, ?, '09:30', ?, ?, ?, 3, 0, ?)"),
        {idVeicolo, idCliente, data::fmt::dateToDb(rientro.date().addDays(-3)),
         data::fmt::dateTimeToDb(rientro),
         restituito ? data::fmt::dateToDb(restituitoIl) : QVariant(data::fmt::zeroDateIso()),
         restituito ? QStringLiteral("17:00") : QStringLiteral("00:00"), data::fmt::yesNo(restituito)});
    return db().lastInsertId();
}

// A booking written as the booking window leaves it: of vehicle `idVeicolo` (0: of type `tipo`),
// for customer `idCliente` (0: the walk-in `nominativo` and `telefono`), from `dal` to `al`.
inline qint64 prenotazione(qint64 idVeicolo, qint64 idCliente, const QDateTime &dal, const QDateTime &al,
                           const QString &stato = QStringLiteral("attiva"),
                           const QString &nominativo = QString(), const QString &telefono = QString(),
                           const QString &tipo = QStringLiteral("Auto"))
{
    db().run(QStringLiteral("INSERT INTO Prenotazione (Id_Veicolo, Tipo_Veicolo, Id_Cliente, Nominativo, "
                            "Telefono, Dal, Al, Stato) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {idVeicolo != 0 ? QVariant(idVeicolo) : QVariant(), tipo,
              idCliente != 0 ? QVariant(idCliente) : QVariant(), nominativo, telefono,
              data::fmt::dateTimeToDb(dal), data::fmt::dateTimeToDb(al), stato});
    return db().lastInsertId();
}

inline void svuota()
{
    db().run(QStringLiteral("DELETE FROM Prenotazione"));
    db().run(QStringLiteral("DELETE FROM Noleggio_Veicolo"));
    db().run(QStringLiteral("DELETE FROM Veicoli_anagrafica"));
    db().run(QStringLiteral("DELETE FROM Anagrafica_Cliente"));
}

} // namespace campione
