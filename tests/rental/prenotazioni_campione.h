#pragma once

// Customers, vehicles of two types and bookings for the window tests of the bookings, written
// straight into the archive or through the booking store the windows use; the bookings' clock fixed.
#include "data/clock.h"
#include "data/database.h"
#include "data/format.h"
#include "rental/booking_store.h"
#include "ui/flexgrid.h"

#include <QDateTime>
#include <QString>
#include <QTest>

namespace prenotazioni_campione {

inline const data::Database &db()
{
    return data::Database::shared();
}

inline qint64 cliente(const QString &nome, const QString &cellulare = QStringLiteral("3331234567"))
{
    db().run(
        QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare) VALUES "
                       "(?, 'Via Roma 1', 'Bari', '080123', ?)"),
        {nome, cellulare});
    return db().lastInsertId();
}

inline qint64 veicolo(const QString &tipo, const QString &marca, const QString &modello, const QString &targa)
{
    db().run(
        QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Km_Iniziali, "
                       "Impegnato) VALUES (?, ?, ?, ?, 15000, 0)"),
        {tipo, marca, modello, targa});
    return db().lastInsertId();
}

// A booking written by the store, as another desk would.
inline qint64 prenota(qint64 idVeicolo, const QString &tipo, qint64 idCliente, const QString &nominativo,
                      const QDateTime &dal, const QDateTime &al, const QDateTime &adesso)
{
    rental::Prenotazione p;
    p.idVeicolo = idVeicolo;
    p.tipoVeicolo = tipo;
    p.idCliente = idCliente;
    p.nominativo = nominativo;
    p.dal = dal;
    p.al = al;
    p.creataDa = QStringLiteral("BANCO2");
    return rental::salvaPrenotazione(db(), p, adesso);
}

inline int conta(const QString &tabella)
{
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabella).toInt();
}

inline QDateTime dt(int giorno, int ora, int minuti = 0)
{
    return QDateTime(QDate(2030, 1, giorno), QTime(ora, minuti));
}

// A double click on a grid row as the mouse makes it: press, release, the double click, release.
inline void doppioClic(ui::FlexGrid *g, int riga, int colonna)
{
    const QPoint p = g->visualRect(g->grid()->index(riga - 1, colonna)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, p);
}

// The bookings' clock stays where a test put it until the test ends.
struct OrologioFisso
{
    explicit OrologioFisso(const QDateTime &t) { imposta(t); }
    ~OrologioFisso() { data::clock::imposta({}); }
    void imposta(const QDateTime &t)
    {
        adesso = t;
        data::clock::imposta([this] { return adesso; });
    }
    QDateTime adesso;
};

} // namespace prenotazioni_campione
