#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace data {
class Database;
}

namespace police {

// One contract as the communications window lists it, with what the platform answered last.
struct VoceInvio
{
    qint64 idNoleggio = 0;
    QDate uscita;
    QString cliente;
    QString targa;
    QString stato; // "inviato", "rifiutato", or empty when never sent
    bool daRinviare = false;
    QString transazione;
    QString messaggio;
    QString inviatoIl; // "yyyy-MM-dd HH:mm"
    QString operatore;
};

enum class Elenco {
    DaComunicare, // never sent, refused, or changed after it was sent
    Inviate,      // sent and not changed since
    Rifiutate,    // refused by the platform
};

// The platform's answer for one contract, to be kept with it.
struct EsitoInvio
{
    qint64 idNoleggio = 0;
    bool accettato = false;
    QString transazione; // when accepted
    QString messaggio;   // when refused: the platform's words
};

// Keeps the answers of one sending, all or none: an accepted contract gets its transaction id and
// loses the mark of a change to send again; a refused one keeps the platform's message (and the
// receipt of an earlier sending, if it had one). The time is the program's clock.
void registraEsiti(const data::Database &db, const QList<EsitoInvio> &esiti, const QString &operatore);

// The contracts of one list, the latest exit first.
QList<VoceInvio> elencoInvii(const data::Database &db, Elenco elenco);
// The contracts sent on `giorno`, in the order they were sent: the day's register.
QList<VoceInvio> inviatiIl(const data::Database &db, const QDate &giorno);
// What the archive holds for one contract (stato empty when it was never sent).
VoceInvio statoInvio(const data::Database &db, qint64 idNoleggio);

// True when the contract's communication is done: sent, accepted and not changed since.
inline bool comunicato(const VoceInvio &v)
{
    return v.stato == QLatin1String("inviato") && !v.daRinviare;
}

} // namespace police
