/*
 * Reads and writes bookings in the Prenotazione table and answers questions about vehicle
 * availability. Each change to an existing booking re-reads its state and limits its UPDATE to
 * Stato = 'attiva', so a booking changed elsewhere is refused with a Refused instead of being
 * overwritten. The save, cancel and no-show paths then raise data::Notifiche::contrattiCambiati().
 * Saving validates the fields, calls data::impegni to hold the vehicles and to check overlapping
 * commitments, and only then inserts or updates. Times pass through alMinuto before they are
 * compared or stored, and every booking query appends its WHERE to kColonne and reads rows with
 * daRiga.
 */
#include "rental/booking_store.h"

#include "data/database.h"
#include "data/format.h"
#include "data/impegni.h"
#include "data/notifiche.h"
#include "rental/contract.h"

#include <QSqlQuery>

#include <algorithm>

namespace rental {

namespace f = data::fmt;
namespace imp = data::impegni;
using data::Money;

namespace {

const QString kTitolo = QStringLiteral("Prenotazione");

// An id of 0 is stored as a typed NULL; a booking by vehicle type, for example, has a NULL
// Id_Veicolo. toLongLong() in daRiga reads that NULL back as 0.
QVariant key(qint64 id)
{
    return id == 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant::fromValue<qlonglong>(id);
}

QVariant testoONull(const QString &s)
{
    // Blank or spaces-only text is stored as NULL; any other text is stored trimmed.
    return s.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s.trimmed());
}

using data::impegni::alMinuto;

// The result columns are 0 to 22, and daRiga reads them by these positions. Column 18 is the
// registry's client name, falling back to Nominativo. The text ends with a space so that a WHERE
// can be appended directly.
const QString kColonne = QStringLiteral(
    "SELECT p.Id_Prenotazione, p.Id_Veicolo, p.Tipo_Veicolo, p.Id_Cliente, p.Nominativo, p.Telefono, p.Dal, "
    "p.Al, p.Luogo_ritiro, p.Luogo_riconsegna, p.Tariffa, p.Deposito, p.Note, p.Stato, p.Motivo, "
    "p.Id_Noleggio, p.Creata_da, p.Creata_il, COALESCE(a.Cliente, p.Nominativo), v.Marca, v.Modello, "
    "v.Targa, v.Tipo_Veicolo FROM Prenotazione p "
    "LEFT JOIN Anagrafica_Cliente a ON a.Id_Cliente = p.Id_Cliente "
    "LEFT JOIN Veicoli_anagrafica v ON v.Id_Veicolo = p.Id_Veicolo ");

Prenotazione daRiga(const QSqlQuery &q)
{
    Prenotazione p;
    p.id = q.value(0).toLongLong();
    p.idVeicolo = q.value(1).toLongLong();
    p.tipoVeicolo = q.value(2).toString();
    p.idCliente = q.value(3).toLongLong();
    p.nominativo = q.value(4).toString();
    p.telefono = q.value(5).toString();
    p.dal = f::dateTimeFromDb(q.value(6));
    p.al = f::dateTimeFromDb(q.value(7));
    p.luogoRitiro = q.value(8).toString();
    p.luogoRiconsegna = q.value(9).toString();
    p.tariffa = Money::fromUnits(q.value(10).toLongLong());
    p.deposito = Money::fromUnits(q.value(11).toLongLong());
    p.note = q.value(12).toString();
    // A state text that is not recognised reads as Attiva.
    p.stato = statoFromDb(q.value(13).toString());
    p.motivo = q.value(14).toString();
    p.idNoleggio = q.value(15).toLongLong();
    p.creataDa = q.value(16).toString();
    p.creataIl = f::dateTimeFromDb(q.value(17));
    p.cliente = q.value(18).toString();
    // For a booking with a vehicle, the description joins make, model and plate, and simplified()
    // closes the gap left by an empty part. The vehicle's registry type replaces the stored type
    // when it is not empty.
    if (p.idVeicolo != 0) {
        p.targa = q.value(21).toString();
        p.veicolo = QStringList{q.value(19).toString(), q.value(20).toString(), p.targa}
                        .join(QLatin1Char(' '))
                        .simplified();
        if (!q.value(22).toString().isEmpty())
            p.tipoVeicolo = q.value(22).toString();
    }
    return p;
}

// The checks run in order and throw the first failure, naming the box to focus. Times compare at
// the minute: an end at 10:00:30 and a start at 10:00:10 fall in the same minute, so the booking
// is refused.
void controllaCompleta(const Prenotazione &p, const QDateTime &adesso)
{
    if (p.idCliente == 0 && p.nominativo.trimmed().isEmpty())
        throw Refused(QStringLiteral("Indicare il cliente, o il nome e il telefono di chi prenota."),
                      QStringLiteral("txtNominativo"), kTitolo);
    if (p.idVeicolo == 0 && p.tipoVeicolo.trimmed().isEmpty())
        throw Refused(QStringLiteral("Indicare il veicolo o il tipo di veicolo da prenotare."),
                      QStringLiteral("cboVeicolo"), kTitolo);
    if (!p.dal.isValid() || !p.al.isValid())
        throw Refused(QStringLiteral("Indicare l'inizio e la fine della prenotazione."),
                      QStringLiteral("dtDal"), kTitolo);
    if (alMinuto(p.al) <= alMinuto(p.dal))
        throw Refused(QStringLiteral("La fine della prenotazione deve venire dopo il suo inizio."),
                      QStringLiteral("dtAl"), kTitolo);
    if (p.dal.date().year() < 1900 || p.al.date().year() > 9999)
        throw Refused(QStringLiteral("Il periodo della prenotazione non è valido."), QStringLiteral("dtDal"),
                      kTitolo);
    // A booking whose end is at or before the current minute is refused, whether it is new or
    // being edited.
    if (alMinuto(p.al) <= alMinuto(adesso))
        throw Refused(QStringLiteral("Il periodo della prenotazione è già trascorso."),
                      QStringLiteral("dtAl"), kTitolo);
    if (p.tariffa.isNegative() || p.deposito.isNegative())
        throw Refused(QStringLiteral("La tariffa e il deposito non possono essere negativi."),
                      QStringLiteral("txtTariffa"), kTitolo);
}

// The state of a booking, read inside the transaction that changes it.
std::optional<StatoPrenotazione> statoAttuale(const data::Database &db, qint64 id)
{
    // A missing row or a NULL state gives nullopt, which callers read as a booking that no longer
    // exists.
    const QVariant v =
        db.scalar(QStringLiteral("SELECT Stato FROM Prenotazione WHERE Id_Prenotazione = ?"), {key(id)});
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return statoFromDb(v.toString());
}

// This always throws; only the message depends on whether the booking is gone or only inactive.
void rifiutaNonAttiva(const std::optional<StatoPrenotazione> &s)
{
    if (!s)
        throw Refused(QStringLiteral("La prenotazione non esiste più (cancellata da un'altra postazione?)."),
                      {}, kTitolo);
    throw Refused(QStringLiteral("La prenotazione non è più attiva: ora è \"%1\".").arg(testoStato(*s)), {},
                  kTitolo);
}

} // namespace

QString statoToDb(StatoPrenotazione s)
{
    switch (s) {
    case StatoPrenotazione::Attiva:
        return QStringLiteral("attiva");
    case StatoPrenotazione::Convertita:
        return QStringLiteral("convertita");
    case StatoPrenotazione::Annullata:
        return QStringLiteral("annullata");
    case StatoPrenotazione::Mancata:
        return QStringLiteral("mancata");
    }
    // Reached only for a value outside the four enumerators.
    return QStringLiteral("attiva");
}

StatoPrenotazione statoFromDb(const QString &s)
{
    if (s == QLatin1String("convertita"))
        return StatoPrenotazione::Convertita;
    if (s == QLatin1String("annullata"))
        return StatoPrenotazione::Annullata;
    if (s == QLatin1String("mancata"))
        return StatoPrenotazione::Mancata;
    return StatoPrenotazione::Attiva;
}

QString testoStato(StatoPrenotazione s)
{
    switch (s) {
    case StatoPrenotazione::Attiva:
        return QStringLiteral("Attiva");
    case StatoPrenotazione::Convertita:
        return QStringLiteral("Convertita in contratto");
    case StatoPrenotazione::Annullata:
        return QStringLiteral("Annullata");
    case StatoPrenotazione::Mancata:
        return QStringLiteral("Mancato ritiro");
    }
    return {};
}

qint64 salvaPrenotazione(const data::Database &db, const Prenotazione &p, const QDateTime &adesso)
{
    // Validation happens before the transaction, so an incomplete booking costs no database work.
    controllaCompleta(p, adesso);
    qint64 id = p.id;
    try {
        db.transaction([&] {
            // When editing, the booking must still be active inside this same transaction.
            if (p.id != 0) {
                const auto s = statoAttuale(db, p.id);
                if (!s || *s != StatoPrenotazione::Attiva)
                    rifiutaNonAttiva(s);
            }
            if (p.idCliente != 0 &&
                db.scalar(QStringLiteral("SELECT Id_Cliente FROM Anagrafica_Cliente WHERE Id_Cliente = ?"),
                          {key(p.idCliente)})
                    .isNull())
                throw Refused(QStringLiteral("Il cliente scelto non esiste più nell'anagrafica."), {},
                              kTitolo);
            QString tipo = p.tipoVeicolo.trimmed();
            // Runs before the availability check, inside the transaction, with the vehicle id and,
            // only when no vehicle is chosen, the requested type.
            imp::bloccaVeicoli(db, p.idVeicolo, p.idVeicolo != 0 ? QString() : tipo);
            // For a booking with a vehicle, the stored type is the vehicle's registry type, not
            // the type that was typed.
            if (p.idVeicolo != 0)
                tipo = db.scalar(QStringLiteral(
                                     "SELECT Tipo_Veicolo FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"),
                                 {key(p.idVeicolo)})
                           .toString();
            imp::Richiesta r;
            r.idVeicolo = p.idVeicolo;
            r.tipo = tipo;
            r.dal = p.dal;
            r.al = p.al;
            // The booking is excluded from its own check, so that editing does not collide with
            // its old period; a new booking passes 0.
            r.escludiPrenotazione = p.id;
            const imp::Esito esito = imp::verifica(db, r, adesso);
            if (!esito.libero)
                throw Refused(esito.messaggio,
                              p.idVeicolo != 0 ? QStringLiteral("cboVeicolo") : QStringLiteral("cboTipo"),
                              kTitolo);
            // The order matches the first twelve placeholders of both statements. An insert
            // appends the creator and the creation minute, and an update appends the id.
            const QVariantList valori{key(p.idVeicolo),
                                      testoONull(tipo),
                                      key(p.idCliente),
                                      testoONull(p.nominativo),
                                      testoONull(p.telefono),
                                      f::dateTimeToDb(alMinuto(p.dal)),
                                      f::dateTimeToDb(alMinuto(p.al)),
                                      testoONull(p.luogoRitiro),
                                      testoONull(p.luogoRiconsegna),
                                      QVariant::fromValue<qlonglong>(p.tariffa.units()),
                                      QVariant::fromValue<qlonglong>(p.deposito.units()),
                                      testoONull(p.note)};
            if (p.id == 0) {
                QVariantList nuovi = valori;
                nuovi << testoONull(p.creataDa) << f::dateTimeToDb(alMinuto(adesso));
                db.run(QStringLiteral(
                           "INSERT INTO Prenotazione (Id_Veicolo, Tipo_Veicolo, Id_Cliente, Nominativo, "
                           "Telefono, Dal, Al, Luogo_ritiro, Luogo_riconsegna, Tariffa, Deposito, Note, "
                           "Stato, Creata_da, Creata_il) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "'attiva', ?, ?)"),
                       nuovi);
                // For an update, the id returned stays p.id.
                id = db.lastInsertId();
            } else {
                QVariantList cambiati = valori;
                cambiati << key(p.id);
                db.run(QStringLiteral(
                           "UPDATE Prenotazione SET Id_Veicolo = ?, Tipo_Veicolo = ?, Id_Cliente = ?, "
                           "Nominativo = ?, Telefono = ?, Dal = ?, Al = ?, Luogo_ritiro = ?, "
                           "Luogo_riconsegna = ?, Tariffa = ?, Deposito = ?, Note = ? WHERE "
                           "Id_Prenotazione = ? AND Stato = 'attiva'"),
                       cambiati);
            }
        });
    } catch (const data::EngineError &e) {
        // The server's own guard, should a check ever let two through: the same refusal, in words.
        if (imp::eSovrapposizione(e.description()))
            throw Refused(QStringLiteral("Il veicolo è già prenotato da un'altra prenotazione attiva in quel "
                                         "periodo: prenotazione non salvata."),
                          QStringLiteral("cboVeicolo"), kTitolo);
        // Engine errors other than an overlap propagate unchanged.
        throw;
    }
    // The notification is raised only after the transaction has completed. A refusal or an error
    // never reaches this line.
    data::Notifiche::contrattiCambiati();
    return id;
}

std::optional<Prenotazione> leggiPrenotazione(const data::Database &db, qint64 id)
{
    QSqlQuery q = db.run(kColonne + QStringLiteral("WHERE p.Id_Prenotazione = ?"), {key(id)});
    if (!q.next())
        return std::nullopt;
    return daRiga(q);
}

void annullaPrenotazione(const data::Database &db, qint64 id, const QString &motivo)
{
    // The reason is stored trimmed.
    if (motivo.trimmed().isEmpty())
        throw Refused(QStringLiteral("Indicare il motivo dell'annullamento."), {}, kTitolo);
    db.transaction([&] {
        const auto s = statoAttuale(db, id);
        if (!s || *s != StatoPrenotazione::Attiva)
            rifiutaNonAttiva(s);
        db.run(QStringLiteral(
                   "UPDATE Prenotazione SET Stato = 'annullata', Motivo = ? WHERE Id_Prenotazione = ? "
                   "AND Stato = 'attiva'"),
               {motivo.trimmed(), key(id)});
    });
    data::Notifiche::contrattiCambiati();
}

void segnaMancatoRitiro(const data::Database &db, qint64 id, const QDateTime &adesso)
{
    db.transaction([&] {
        // The whole booking is read because the planned pickup time is needed below.
        const auto p = leggiPrenotazione(db, id);
        if (!p || p->stato != StatoPrenotazione::Attiva)
            rifiutaNonAttiva(p ? std::optional(p->stato) : std::nullopt);
        // For example, with pickup at 09:00, 09:00:40 is still the same minute and is refused,
        // while 09:01 is accepted.
        if (alMinuto(adesso) <= alMinuto(p->dal))
            throw Refused(
                QStringLiteral("Il ritiro è previsto per il %1: il mancato ritiro si segna dopo quell'ora.")
                    .arg(f::formatDateTime(p->dal)),
                {}, kTitolo);
        db.run(
            QStringLiteral("UPDATE Prenotazione SET Stato = 'mancata' WHERE Id_Prenotazione = ? AND Stato = "
                           "'attiva'"),
            {key(id)});
    });
    data::Notifiche::contrattiCambiati();
}

QList<Prenotazione> cercaPrenotazioni(const data::Database &db, const FiltroPrenotazioni &filtro)
{
    // Overlap test: the booking starts before the filter ends and ends after it starts. With a
    // filter of 10:00 to 12:00, a booking from 08:00 to 10:00 is left out, and one to 10:01 is
    // included.
    QString sql = kColonne + QStringLiteral("WHERE p.Dal < ? AND p.Al > ?");
    QVariantList valori{f::dateTimeToDb(alMinuto(filtro.al)), f::dateTimeToDb(alMinuto(filtro.dal))};
    if (filtro.stato) {
        sql += QStringLiteral(" AND p.Stato = ?");
        valori << statoToDb(*filtro.stato);
    }
    if (!filtro.testo.trimmed().isEmpty()) {
        // Client name, plate and type are lowercased and each matched with
        // data::kLikeContainsAnyCase, so the same escaped text is bound three times.
        const QString like = QString::fromLatin1(data::kLikeContainsAnyCase);
        sql += QStringLiteral(" AND (LOWER(COALESCE(a.Cliente, p.Nominativo, '')) ") + like +
               QStringLiteral(" OR LOWER(COALESCE(v.Targa, '')) ") + like +
               QStringLiteral(" OR LOWER(COALESCE(p.Tipo_Veicolo, '')) ") + like + QStringLiteral(")");
        const QString t = data::escapeLike(filtro.testo.trimmed());
        valori << t << t << t;
    }
    sql += QStringLiteral(" ORDER BY p.Dal, p.Id_Prenotazione");
    QList<Prenotazione> out;
    QSqlQuery q = db.run(sql, valori);
    while (q.next())
        out << daRiga(q);
    return out;
}

QList<Prenotazione> ritiriTra(const data::Database &db, const QDateTime &dal, const QDateTime &al)
{
    QList<Prenotazione> out;
    // Active bookings whose pickup falls in the half-open range from dal up to, but not including,
    // al.
    QSqlQuery q =
        db.run(kColonne + QStringLiteral("WHERE p.Stato = 'attiva' AND p.Dal >= ? AND p.Dal < ? ORDER "
                                         "BY p.Dal, p.Id_Prenotazione"),
               {f::dateTimeToDb(alMinuto(dal)), f::dateTimeToDb(alMinuto(al))});
    while (q.next())
        out << daRiga(q);
    return out;
}

QList<Prenotazione> ritiriScaduti(const data::Database &db, const QDateTime &adesso, int tolleranzaMinuti)
{
    QList<Prenotazione> out;
    QSqlQuery q = db.run(kColonne + QStringLiteral("WHERE p.Stato = 'attiva' AND p.Dal < ? ORDER BY p.Dal, "
                                                   "p.Id_Prenotazione"),
                         {f::dateTimeToDb(alMinuto(adesso).addSecs(-qint64(tolleranzaMinuti) * 60))});
    while (q.next())
        out << daRiga(q);
    return out;
}

QHash<qint64, QDateTime> prossimePrenotazioni(const data::Database &db, const QDateTime &adesso)
{
    QHash<qint64, QDateTime> out;
    // For each vehicle, the earliest start among its active bookings that have not yet ended.
    // Bookings by type only are left out by the IS NOT NULL.
    QSqlQuery q =
        db.run(QStringLiteral("SELECT Id_Veicolo, MIN(Dal) FROM Prenotazione WHERE Stato = 'attiva' AND "
                              "Id_Veicolo IS NOT NULL AND Al > ? GROUP BY Id_Veicolo"),
               {f::dateTimeToDb(alMinuto(adesso))});
    while (q.next())
        out.insert(q.value(0).toLongLong(), f::dateTimeFromDb(q.value(1)));
    return out;
}

EsitoDisponibilita cercaDisponibili(const data::Database &db, const QDateTime &dal, const QDateTime &al,
                                    const QString &tipo, const QDateTime &adesso)
{
    EsitoDisponibilita esito;
    // The margin widens the read on both sides: with 30 minutes, a request from 10:00 to 12:00
    // reads commitments from 09:30 to 12:30.
    const int margine = imp::margineMinuti(db);
    const QDateTime da = alMinuto(dal);
    const QDateTime a = alMinuto(al);
    const QDateTime fine = margine > 0 ? a.addSecs(qint64(margine) * 60) : a;
    const QDateTime prima = margine > 0 ? da.addSecs(-qint64(margine) * 60) : da;

    imp::Filtro filtro;
    if (!tipo.trimmed().isEmpty())
        filtro.tipo = tipo.trimmed();
    const QList<imp::Impegno> impegni = imp::leggi(db, prima, fine, filtro, adesso);

    // Maps each vehicle id to its index in esito.veicoli, so that commitments can mark their
    // vehicle.
    QHash<qint64, int> posizione;
    QSqlQuery q =
        tipo.trimmed().isEmpty()
            ? db.run(QStringLiteral("SELECT Id_Veicolo, Tipo_Veicolo, Marca, Modello, Targa FROM "
                                    "Veicoli_anagrafica ORDER BY Tipo_Veicolo, Targa, Id_Veicolo"))
            : db.run(QStringLiteral("SELECT Id_Veicolo, Tipo_Veicolo, Marca, Modello, Targa FROM "
                                    "Veicoli_anagrafica WHERE Tipo_Veicolo = ? ORDER BY Targa, Id_Veicolo"),
                     {tipo.trimmed()});
    while (q.next()) {
        Disponibilita d;
        d.idVeicolo = q.value(0).toLongLong();
        d.tipo = q.value(1).toString();
        d.marca = q.value(2).toString();
        d.modello = q.value(3).toString();
        d.targa = q.value(4).toString();
        posizione.insert(d.idVeicolo, int(esito.veicoli.size()));
        esito.veicoli << d;
    }
    for (const imp::Impegno &i : impegni) {
        // Commitments that do not hold the vehicle, or that do not overlap once the margin is
        // added to their end, are skipped.
        if (!i.trattiene || !(i.dal < fine && i.fineConMargine(margine) > da))
            continue;
        // Commitments by type only mark no vehicle; they are listed apart.
        if (i.idVeicolo == 0) {
            esito.prenotazioniTipo << i;
            continue;
        }
        const auto it = posizione.constFind(i.idVeicolo);
        // A commitment for a vehicle outside the list, such as one of another type, is ignored.
        if (it == posizione.constEnd())
            continue;
        Disponibilita &d = esito.veicoli[*it];
        d.libero = false;
        d.impegni << i;
    }
    // The stable sort puts free vehicles first and keeps the query's order within each group.
    std::stable_sort(esito.veicoli.begin(), esito.veicoli.end(),
                     [](const Disponibilita &x, const Disponibilita &y) { return x.libero && !y.libero; });
    return esito;
}

QStringList tipiVeicolo(const data::Database &db)
{
    QStringList out;
    QSqlQuery q =
        db.run(QStringLiteral("SELECT DISTINCT Tipo_Veicolo FROM Veicoli_anagrafica WHERE Tipo_Veicolo IS "
                              "NOT NULL AND Tipo_Veicolo <> '' ORDER BY Tipo_Veicolo"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void convertiPrenotazione(const data::Database &db, qint64 idPrenotazione, qint64 idNoleggio,
                          qint64 idVeicolo)
{
    // This runs in no transaction and raises no notification. A vehicle id of 0 stores NULL. When
    // no row changes, the booking is gone or no longer active, and rifiutaNonAttiva reports which.
    const QSqlQuery q = db.run(
        QStringLiteral("UPDATE Prenotazione SET Stato = 'convertita', Id_Noleggio = ?, Id_Veicolo = ? WHERE "
                       "Id_Prenotazione = ? AND Stato = 'attiva'"),
        {key(idNoleggio), key(idVeicolo), key(idPrenotazione)});
    if (q.numRowsAffected() != 1)
        rifiutaNonAttiva(statoAttuale(db, idPrenotazione));
}

} // namespace rental
