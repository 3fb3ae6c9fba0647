/*
 * Helpers that put sample customers and vehicles into the shared archive with plain SQL, then open
 * contracts, return vehicles and add drivers through the rental store functions. Each helper gives
 * back the new row's id, and tests chain them: the ids from cliente and veicolo go into noleggio,
 * and its id goes into restituisci and conducente. valore and impegnato read the resulting state
 * back. Every helper goes through the one database that db() returns.
 */
#pragma once

// A few customers, vehicles and contracts for the window tests of the contract list and the
// extension, written through the same store the windows use.
#include "data/database.h"
#include "data/money.h"
#include "rental/contract.h"
#include "rental/contract_store.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace campione {

inline const data::Database &db()
{
    return data::Database::shared();
}

inline qint64 cliente(const QString &nome, const QString &note = QStringLiteral("paga, sempre, puntuale"),
                      const QString &foto = QString())
{
    // Everything but name, notes and photo is fixed; the id read next belongs to this insert.
    db().run(
        QStringLiteral(
            "INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare, Nato_a, Data_Nascita, "
            "Cod_Fisc, Notes, Patente_N, Categoria, Foto) VALUES (?, 'Via Roma 1', 'Roma', '061234', "
            "'3331234567', 'Napoli', '1980-05-12', 'RSSMRA80E12H501X', ?, 'U1234567', 'B', ?)"),
        {nome, note, foto});
    return db().lastInsertId();
}

inline qint64 veicolo(const QString &marca, const QString &modello, const QString &targa)
{
    // Impegnato starts at 0, so the vehicle is free until a contract takes it.
    db().run(
        QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Cilindrata, "
                       "Km_Iniziali, Altro, Impegnato) VALUES ('Auto', ?, ?, ?, '1200', 10000, "
                       "'telaio ZFA', 0)"),
        {marca, modello, targa});
    return db().lastInsertId();
}

// An open contract: out on the 1st of March 2024 (or `giorno`), back agreed three days later.
inline qint64 noleggio(qint64 idCliente, qint64 idVeicolo, int giorno = 1)
{
    rental::Contratto c;
    c.idCliente = idCliente;
    c.idVeicolo = idVeicolo;
    c.dataUscita = QDate(2024, 3, giorno);
    c.oraUscita = QTime(9, 30);
    c.kmInizio = 10000;
    // For the default giorno 1 this is 4 March 2024 at 18:30.
    c.rientroPattuito = QDateTime(QDate(2024, 3, giorno + 3), QTime(18, 30));
    // The tariff is 45.50 for 3 days, which gives 136.50; adding the 10.00 of extras gives 146.50,
    // which is the 14650 cents of totale.
    c.tariffa = data::Money::fromCents(4550);
    c.perGiorni = 3;
    c.speseAccessorie = data::Money::fromEuros(10);
    c.totale = data::Money::fromCents(14650);
    c.modalitaPagamento = QStringLiteral("Contanti");
    c.deposito = data::Money::fromEuros(300);
    c.il = c.dataUscita;
    c.mezzo = QStringLiteral("Carta");
    c.luogoRitiro = QStringLiteral("Sede");
    c.luogoRiconsegna = QStringLiteral("Sede");
    c.serbatoio = QStringLiteral("4/4");
    // Writes through the same store function the windows call and returns its id.
    return rental::nuovoContratto(db(), c);
}

inline void restituisci(qint64 id)
{
    // Returned on 4 March at 17:00, before the 18:30 agreed for the default giorno.
    rental::consegnaVeicolo(db(), id, QDate(2024, 3, 4), QTime(17, 0), QStringLiteral("Nessun danno"));
}

inline qint64 conducente(qint64 idNoleggio, const QString &nome)
{
    rental::Conducente c;
    c.contratto = idNoleggio;
    c.cognomeNome = nome;
    c.dataNascita = QStringLiteral("02/02/1990");
    c.luogo = QStringLiteral("Milano");
    c.tipoDoc = QStringLiteral("Patente");
    c.numero = QStringLiteral("MI123");
    return rental::nuovoConducente(db(), c);
}

inline QVariant valore(const QString &sql, const QVariantList &params = {})
{
    return db().scalar(sql, params);
}

inline bool impegnato(qint64 idVeicolo)
{
    // Any non-zero Impegnato counts as taken; a null value converts to 0 and counts as free.
    return valore(QStringLiteral("SELECT Impegnato FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"),
                  {idVeicolo})
               .toInt() != 0;
}

} // namespace campione
