/*
 * Keeps and lists the platform's answer for each rental contract in cargos_invii, one row per
 * contract keyed by Id_Noleggio. registraEsiti upserts the answers of one sending. elencoInvii and
 * inviatiIl share one SELECT and add only their own WHERE and ORDER BY, and leggi maps its columns
 * by position into VoceInvio. statoInvio reads one contract's answer row on its own.
 */
#include "police/cargos_invii_store.h"

#include "data/clock.h"
#include "data/database.h"

#include <QSqlQuery>

namespace police {

namespace {

// The engine's zero date stands for "no date".
QDate giorno(const QVariant &v)
{
    // Only the first ten characters are read, so a value stored with a time part still gives its
    // day.
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d == QDate(1899, 12, 30) ? QDate() : d;
}

// The LEFT JOINs keep every contract, even one with no customer, vehicle or answer row; those
// columns then read as empty, so a contract never sent has an empty stato. The column order must
// match the indexes used by leggi.
const QString kSelezione = QStringLiteral(
    "SELECT n.Id_Noleggio, n.Data_Uscita, c.Cliente, v.Targa, i.Stato, i.Da_rinviare, i.Transazione, "
    "i.Messaggio, i.Inviato_il, i.Operatore FROM Noleggio_Veicolo n LEFT JOIN Anagrafica_Cliente c ON "
    "c.Id_Cliente = n.Id_relazione_cliente LEFT JOIN Veicoli_anagrafica v ON v.Id_Veicolo = "
    "n.Id_Rel_Noleggio LEFT JOIN cargos_invii i ON i.Id_Noleggio = n.Id_Noleggio ");

QList<VoceInvio> leggi(QSqlQuery &q)
{
    QList<VoceInvio> out;
    while (q.next()) {
        VoceInvio v;
        v.idNoleggio = q.value(0).toLongLong();
        v.uscita = giorno(q.value(1));
        v.cliente = q.value(2).toString().simplified();
        v.targa = q.value(3).toString().simplified();
        v.stato = q.value(4).toString();
        v.daRinviare = q.value(5).toLongLong() != 0;
        v.transazione = q.value(6).toString();
        v.messaggio = q.value(7).toString();
        v.inviatoIl = q.value(8).toString();
        v.operatore = q.value(9).toString();
        out << v;
    }
    return out;
}

} // namespace

void registraEsiti(const data::Database &db, const QList<EsitoInvio> &esiti, const QString &operatore)
{
    // All answers of one call share one timestamp, to the minute.
    const QString adesso = data::clock::adesso().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    db.transaction([&] {
        for (const EsitoInvio &e : esiti) {
            // An accepted answer overwrites the whole row, clearing Messaggio and Da_rinviare. A
            // refusal updates only state, time, operator and message, so an existing row keeps its
            // Da_rinviare mark, while a new row starts at 0.
            if (e.accettato)
                db.run(
                    QStringLiteral(
                        "INSERT INTO cargos_invii (Id_Noleggio, Stato, Transazione, Inviato_il, Operatore, "
                        "Messaggio, Da_rinviare) VALUES (?, 'inviato', ?, ?, ?, NULL, 0) ON CONFLICT "
                        "(Id_Noleggio) DO UPDATE SET Stato = excluded.Stato, Transazione = "
                        "excluded.Transazione, Inviato_il = excluded.Inviato_il, Operatore = "
                        "excluded.Operatore, Messaggio = NULL, Da_rinviare = 0"),
                    {e.idNoleggio, e.transazione, adesso, operatore});
            else
                db.run(
                    QStringLiteral(
                        "INSERT INTO cargos_invii (Id_Noleggio, Stato, Transazione, Inviato_il, Operatore, "
                        "Messaggio, Da_rinviare) VALUES (?, 'rifiutato', NULL, ?, ?, ?, 0) ON CONFLICT "
                        "(Id_Noleggio) DO UPDATE SET Stato = excluded.Stato, Inviato_il = "
                        "excluded.Inviato_il, Operatore = excluded.Operatore, Messaggio = "
                        "excluded.Messaggio"),
                    {e.idNoleggio, adesso, operatore, e.messaggio});
        }
    });
}

QList<VoceInvio> elencoInvii(const data::Database &db, Elenco elenco)
{
    QString dove;
    switch (elenco) {
    // COALESCE reads a missing answer row as unmarked. A contract with no row, a refused one, or
    // one marked to send again counts as still to communicate.
    case Elenco::DaComunicare:
        dove = QStringLiteral("WHERE i.Id_Noleggio IS NULL OR COALESCE(i.Da_rinviare, 0) <> 0 OR i.Stato = "
                              "'rifiutato' ");
        break;
    case Elenco::Inviate:
        dove = QStringLiteral("WHERE i.Stato = 'inviato' AND COALESCE(i.Da_rinviare, 0) = 0 ");
        break;
    case Elenco::Rifiutate:
        dove = QStringLiteral("WHERE i.Stato = 'rifiutato' ");
        break;
    }
    auto q = db.run(kSelezione + dove + QStringLiteral("ORDER BY n.Data_Uscita DESC, n.Id_Noleggio DESC"));
    return leggi(q);
}

QList<VoceInvio> inviatiIl(const data::Database &db, const QDate &giorno)
{
    const QString formato = QStringLiteral("yyyy-MM-dd");
    // The day is matched as a text range on Inviato_il, from that day up to the next. This works
    // because the value is stored as "yyyy-MM-dd HH:mm", which sorts like time.
    auto q = db.run(kSelezione + QStringLiteral("WHERE i.Stato = 'inviato' AND i.Inviato_il >= ? AND "
                                                "i.Inviato_il < ? ORDER BY i.Inviato_il, n.Id_Noleggio"),
                    {giorno.toString(formato), giorno.addDays(1).toString(formato)});
    return leggi(q);
}

VoceInvio statoInvio(const data::Database &db, qint64 idNoleggio)
{
    auto q = db.run(QStringLiteral("SELECT Stato, Da_rinviare, Transazione, Messaggio, Inviato_il, Operatore "
                                   "FROM cargos_invii WHERE Id_Noleggio = ?"),
                    {idNoleggio});
    VoceInvio v;
    v.idNoleggio = idNoleggio;
    // With no row, the defaults stay: empty stato and not marked.
    if (q.next()) {
        v.stato = q.value(0).toString();
        v.daRinviare = q.value(1).toLongLong() != 0;
        v.transazione = q.value(2).toString();
        v.messaggio = q.value(3).toString();
        v.inviatoIl = q.value(4).toString();
        v.operatore = q.value(5).toString();
    }
    return v;
}

} // namespace police
