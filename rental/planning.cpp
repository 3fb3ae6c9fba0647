/*
 * Builds the fleet planning. Positions are fractional days counted from primoGiorno. componi turns
 * contracts, bookings and maintenance into bars clipped to the window, then lays out rows per
 * vehicle type: a heading, bookings with no vehicle packed onto "Da assegnare" lines, then that
 * type's vehicles. leggi reads a window from the database and composes it. scorri moves the window
 * by whole weeks, reading only the newly exposed days when it can and reusing the commitments
 * already held. barraIn, rigaVeicolo and the position helpers answer a view's hit tests and
 * conversions on the result.
 */
#include "rental/planning.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace rental::planning {

namespace imp = data::impegni;

namespace {

// Milliseconds in a day, used to turn a time of day into a fraction of a day.
constexpr double kMsGiorno = 86400000.0;

// Case-insensitive first, so "auto" and "Auto" sit together on either engine's collation.
bool primaDi(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Equal ignoring case falls back to a case-sensitive comparison, so the order stays total. For
    // example, "Auto" sorts before "auto".
    return c != 0 ? c < 0 : a < b;
}

std::optional<Tipo> tipoDi(const imp::Impegno &i)
{
    switch (i.genere) {
    case imp::Genere::Contratto:
        if (i.stato == QLatin1String("aperto"))
            return i.inRitardo ? Tipo::ContrattoInRitardo : Tipo::ContrattoAperto;
        return Tipo::ContrattoChiuso;
    case imp::Genere::Prenotazione:
        if (i.stato == QLatin1String("attiva"))
            return Tipo::PrenotazioneAttiva;
        if (i.stato == QLatin1String("convertita"))
            return Tipo::PrenotazioneConvertita;
        if (i.stato == QLatin1String("mancata"))
            return Tipo::MancatoRitiro;
        // An unknown booking state also lands here and is dropped in componi.
        return std::nullopt; // cancelled: held nothing, shown nowhere
    case imp::Genere::Manutenzione:
        return Tipo::Manutenzione;
    }
    return std::nullopt;
}

// Painting order within a row: what no longer holds the vehicle underneath, what holds it on top,
// the bookings that can be dragged topmost.
int livello(Tipo t)
{
    switch (t) {
    case Tipo::ContrattoChiuso:
    case Tipo::PrenotazioneConvertita:
    case Tipo::MancatoRitiro:
        return 0;
    case Tipo::Manutenzione:
        return 1;
    case Tipo::ContrattoAperto:
    case Tipo::ContrattoInRitardo:
        return 2;
    case Tipo::PrenotazioneAttiva:
        return 3;
    }
    return 0;
}

void ordinaBarre(QList<Barra> &barre)
{
    // Stable sort, so bars with the same level and start keep their input order.
    std::stable_sort(barre.begin(), barre.end(), [](const Barra &a, const Barra &b) {
        const int la = livello(a.tipo), lb = livello(b.tipo);
        return la != lb ? la < lb : a.inizio < b.inizio;
    });
}

} // namespace

QString testoTipo(Tipo t)
{
    switch (t) {
    case Tipo::ContrattoAperto:
        return QStringLiteral("Contratto aperto");
    case Tipo::ContrattoChiuso:
        return QStringLiteral("Contratto chiuso");
    case Tipo::ContrattoInRitardo:
        return QStringLiteral("Contratto in ritardo");
    case Tipo::PrenotazioneAttiva:
        return QStringLiteral("Prenotazione");
    case Tipo::PrenotazioneConvertita:
        return QStringLiteral("Prenotazione convertita");
    case Tipo::MancatoRitiro:
        return QStringLiteral("Mancato ritiro");
    case Tipo::Manutenzione:
        return QStringLiteral("Manutenzione");
    }
    return {};
}

QList<Tipo> tipiInLegenda()
{
    // This is the legend's order, independent of the enum's declaration order.
    return {Tipo::ContrattoAperto,    Tipo::ContrattoInRitardo,     Tipo::ContrattoChiuso,
            Tipo::PrenotazioneAttiva, Tipo::PrenotazioneConvertita, Tipo::MancatoRitiro,
            Tipo::Manutenzione};
}

QString Riga::testo() const
{
    switch (genere) {
    case Genere::Intestazione:
        return tipo.isEmpty() ? QStringLiteral("(senza tipo)") : tipo;
    case Genere::DaAssegnare:
        return QStringLiteral("Da assegnare");
    case Genere::Veicolo:
        // The plate is joined to the make and model with two spaces.
        return modello.isEmpty() ? targa : targa + QStringLiteral("  ") + modello;
    }
    return {};
}

QDateTime Planning::dal() const
{
    return QDateTime(primoGiorno, QTime(0, 0));
}

QDateTime Planning::al() const
{
    return QDateTime(primoGiorno.addDays(giorni), QTime(0, 0));
}

double Planning::posizione(const QDateTime &t) const
{
    // Whole days plus the fraction of the day. For example, two days after primoGiorno at 18:00
    // gives 2 + 0.75 = 2.75. Times before the window give negative values.
    return double(primoGiorno.daysTo(t.date())) + t.time().msecsSinceStartOfDay() / kMsGiorno;
}

QDateTime Planning::momento(double p) const
{
    const double giorno = std::floor(p);
    // Rounds to the minute. For example, p = 2.9999 gives 1439.856 minutes, rounded to 1440, which
    // rolls over to midnight of day 3.
    int minuti = int(std::lround((p - giorno) * 1440.0));
    QDate d = primoGiorno.addDays(qint64(giorno));
    if (minuti >= 1440) {
        d = d.addDays(1);
        minuti = 0;
    }
    return QDateTime(d, QTime(0, 0).addSecs(minuti * 60));
}

double Planning::posizioneAdesso() const
{
    if (!adesso.isValid())
        return -1;
    const double p = posizione(adesso);
    // Returns -1 when no time is set or "now" falls outside the window, so no marker is drawn.
    return p >= 0 && p <= giorni ? p : -1;
}

int Planning::barraIn(int riga, double p) const
{
    if (riga < 0 || riga >= righe.size())
        return -1;
    const QList<Barra> &barre = righe.at(riga).barre;
    // Searches from last to first, because later bars are painted on top. The bar is half-open, so
    // a click exactly at its end belongs to the next bar.
    for (int i = int(barre.size()) - 1; i >= 0; --i)
        if (barre.at(i).inizio <= p && p < barre.at(i).fine)
            return i;
    return -1;
}

int Planning::rigaVeicolo(qint64 idVeicolo) const
{
    for (int i = 0; i < righe.size(); ++i)
        if (righe.at(i).genere == Riga::Genere::Veicolo && righe.at(i).idVeicolo == idVeicolo)
            return i;
    return -1;
}

Planning componi(const QDate &primoGiorno, int settimane, const QList<VeicoloPlanning> &veicoli,
                 const QList<imp::Impegno> &impegni, const QDateTime &adesso)
{
    Planning p;
    p.primoGiorno = primoGiorno;
    // The window is always a whole number of weeks, clamped to the allowed range.
    p.giorni = std::clamp(settimane, kSettimaneMin, kSettimaneMax) * 7;
    p.adesso = adesso;
    p.flotta = veicoli;
    p.impegni = impegni;

    // The bars, each on its vehicle or on its type's list of bookings still to assign.
    QHash<qint64, QList<Barra>> perVeicolo;
    QMap<QString, QList<Barra>> daAssegnare;
    for (const imp::Impegno &i : impegni) {
        const std::optional<Tipo> tipo = tipoDi(i);
        if (!tipo || !i.dal.isValid() || !i.al.isValid())
            continue;
        const double inizio = p.posizione(i.dal), fine = p.posizione(i.al);
        // Drops bars that lie entirely outside the window or have no length. For example, with
        // giorni 14, a bar from -1.5 to 0.5 is kept as 0 to 0.5 and marked tagliataPrima.
        if (fine <= 0 || inizio >= p.giorni || fine <= inizio)
            continue;
        Barra b;
        b.inizio = std::max(0.0, inizio);
        b.fine = std::min(double(p.giorni), fine);
        b.tagliataPrima = inizio < 0;
        b.tagliataDopo = fine > p.giorni;
        b.tipo = *tipo;
        b.etichetta = i.chi.trimmed();
        if (b.etichetta.isEmpty() && *tipo == Tipo::Manutenzione)
            b.etichetta = QStringLiteral("Manutenzione");
        b.impegno = i;
        // A commitment with no vehicle is grouped under its trimmed type name.
        if (i.idVeicolo != 0)
            perVeicolo[i.idVeicolo] << b;
        else
            daAssegnare[i.tipoVeicolo.trimmed()] << b;
    }

    QList<VeicoloPlanning> flotta = veicoli;
    // Sorted by type, then plate, then id, so each type's vehicles are contiguous in the same
    // order that tipi uses.
    std::stable_sort(flotta.begin(), flotta.end(), [](const VeicoloPlanning &a, const VeicoloPlanning &b) {
        if (a.tipo != b.tipo)
            return primaDi(a.tipo, b.tipo);
        if (a.targa != b.targa)
            return primaDi(a.targa, b.targa);
        return a.id < b.id;
    });
    QStringList tipi;
    for (const VeicoloPlanning &v : std::as_const(flotta))
        if (tipi.isEmpty() || tipi.constLast() != v.tipo)
            tipi << v.tipo;
    for (auto it = daAssegnare.cbegin(); it != daAssegnare.cend(); ++it)
        if (!tipi.contains(it.key()))
            tipi << it.key();
    std::stable_sort(tipi.begin(), tipi.end(), primaDi);

    // Index into the sorted fleet, carried across types. This works only because tipi and flotta
    // share the primaDi order.
    qsizetype prossimo = 0;
    for (const QString &tipo : std::as_const(tipi)) {
        Riga intestazione;
        intestazione.genere = Riga::Genere::Intestazione;
        intestazione.tipo = tipo;
        p.righe << intestazione;

        // Bookings of the type, packed on as few lines as keep them from covering each other.
        QList<Barra> prenotazioni = daAssegnare.value(tipo);
        std::stable_sort(prenotazioni.begin(), prenotazioni.end(),
                         [](const Barra &a, const Barra &b) { return a.inizio < b.inizio; });
        QList<Riga> linee;
        for (const Barra &b : std::as_const(prenotazioni)) {
            auto libera = std::find_if(linee.begin(), linee.end(),
                                       [&b](const Riga &r) { return r.barre.constLast().fine <= b.inizio; });
            if (libera == linee.end()) {
                Riga r;
                r.genere = Riga::Genere::DaAssegnare;
                r.tipo = tipo;
                linee << r;
                libera = linee.end() - 1;
            }
            libera->barre << b;
        }
        p.righe += linee;

        for (; prossimo < flotta.size() && flotta.at(prossimo).tipo == tipo; ++prossimo) {
            const VeicoloPlanning &v = flotta.at(prossimo);
            Riga r;
            r.genere = Riga::Genere::Veicolo;
            r.tipo = tipo;
            r.idVeicolo = v.id;
            r.targa = v.targa;
            r.modello = QStringList{v.marca.trimmed(), v.modello.trimmed()}.join(QLatin1Char(' ')).trimmed();
            // Bars of vehicles that are not in veicoli get no row.
            r.barre = perVeicolo.value(v.id);
            ordinaBarre(r.barre);
            p.righe << r;
        }
    }
    return p;
}

Planning leggi(const data::Database &db, const QDate &primoGiorno, int settimane, const QDateTime &adesso)
{
    const int giorni = std::clamp(settimane, kSettimaneMin, kSettimaneMax) * 7;
    imp::Filtro filtro;
    // Closed contracts and past bookings are read too, so history appears in the window.
    filtro.storici = true;
    const QList<imp::Impegno> impegni =
        imp::leggi(db, QDateTime(primoGiorno, QTime(0, 0)),
                   QDateTime(primoGiorno.addDays(giorni), QTime(0, 0)), filtro, adesso);
    return componi(primoGiorno, settimane, veicoliPlanning(db), impegni, adesso);
}

Planning scorri(const data::Database &db, const Planning &attuale, int settimane, const QDateTime &adesso)
{
    const int giorni = attuale.giorni;
    const QDate primo = attuale.primoGiorno.addDays(qint64(settimane) * 7);
    // The planning is read in full when there is no real shift, when the shift covers the whole
    // window, or when the saved time differs from adesso at minute precision. Otherwise the
    // commitments held could not be reused against the saved time.
    if (settimane == 0 || std::abs(settimane) * 7 >= giorni || !attuale.adesso.isValid() ||
        imp::alMinuto(attuale.adesso) != imp::alMinuto(adesso))
        return leggi(db, primo, giorni / 7, adesso);

    const QDateTime dal(primo, QTime(0, 0)), al(primo.addDays(giorni), QTime(0, 0));
    imp::Filtro filtro;
    filtro.storici = true;
    // Only the days that come into view are read, at the saved time. For example, with giorni 28
    // and settimane +1, that is the seven days after the old al().
    QList<imp::Impegno> impegni = settimane > 0 ? imp::leggi(db, attuale.al(), al, filtro, attuale.adesso)
                                                : imp::leggi(db, dal, attuale.dal(), filtro, attuale.adesso);
    // What reaches into the new days was read again just now; the rest still in view comes from before.
    QSet<QPair<int, qint64>> letti;
    // Keys pair genere with id, so a contract and a booking that share a number stay distinct.
    for (const imp::Impegno &i : std::as_const(impegni))
        letti.insert({int(i.genere), i.id});
    for (const imp::Impegno &i : attuale.impegni)
        if (i.dal < al && i.al > dal && !letti.contains({int(i.genere), i.id}))
            impegni << i;
    std::stable_sort(impegni.begin(), impegni.end(),
                     [](const imp::Impegno &x, const imp::Impegno &y) { return x.dal < y.dal; });
    // Reuses the fleet and the time already loaded; the vehicles are not read again.
    return componi(primo, giorni / 7, attuale.flotta, impegni, attuale.adesso);
}

QDate lunediDi(const QDate &d)
{
    // dayOfWeek runs from 1 (Monday) to 7, so a Sunday moves back six days.
    return d.addDays(1 - d.dayOfWeek());
}

} // namespace rental::planning
