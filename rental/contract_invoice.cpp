/*
 * Builds the invoice draft of one rental contract from its stored contract, vehicle and customer,
 * and handles the steps around the invoice editor. The editor callback lives in one function-local
 * static, which setApriFattura replaces and apriFattura and preparaFattura read. preparaFattura
 * checks for that editor first, then builds the draft with bozzaFattura, then uses the contract's
 * attachments to decide whether to ask about invoicing again. Once the editor returns a file,
 * allegaFattura attaches it to the contract. Payment text is turned into a FatturaPA code by
 * codicePagamento.
 */
#include "rental/contract_invoice.h"

#include "data/database.h"
#include "rental/contract_store.h"
#include "rental/pricing.h"

#include <QFileInfo>

#include <algorithm>

#include <utility>

namespace rental {

namespace {

// A function-local static, so the callback exists on first use whatever the order of static
// initialisation; it starts empty until setApriFattura is called.
ApriFattura &editore()
{
    static ApriFattura apri;
    return apri;
}

} // namespace

QString codicePagamento(const QString &pagamento)
{
    // simplified() trims the text and folds inner runs of blanks, so " Carta  di Credito " becomes
    // "carta di credito" before the comparisons.
    const QString t = pagamento.simplified().toLower();
    if (t == QLatin1String("contanti"))
        return QStringLiteral("MP01");
    // startsWith lets a longer text such as "carta di credito aziendale" still give MP08.
    if (t == QLatin1String("carta") || t.startsWith(QLatin1String("carta di credito")) ||
        t == QLatin1String("carta di debito") || t == QLatin1String("bancomat"))
        return QStringLiteral("MP08");
    if (t == QLatin1String("bonifico") || t == QLatin1String("bonifico bancario"))
        return QStringLiteral("MP05");
    return {};
}

QString causaleFattura(qint64 idNoleggio, const QString &targa, const QDate &dal, const QDate &al)
{
    // The first arg fills %1 with the number; the three-string arg then fills %2, %3 and %4 in
    // order.
    return QStringLiteral("Noleggio contratto n. %1, veicolo %2, dal %3 al %4")
        .arg(idNoleggio)
        .arg(targa, testoData(dal), testoData(al));
}

std::optional<BozzaFattura> bozzaFattura(const data::Database &db, qint64 idNoleggio)
{
    const auto c = leggiContratto(db, idNoleggio);
    if (!c)
        return std::nullopt;
    BozzaFattura b;
    b.idNoleggio = c->id;
    b.dal = c->dataUscita;
    // The period billed: to the agreed return, or to the actual one when the vehicle came back later.
    // A vehicle brought back early is still billed for the days agreed, so the period says so.
    b.al = c->rientroPattuito.date();
    // Agreed 05/03 and actual 07/03 gives 07/03; actual 04/03 keeps 05/03. With no valid agreed
    // return, any valid actual date is taken.
    if (c->dataRientro.isValid() && (!b.al.isValid() || c->dataRientro > b.al))
        b.al = c->dataRientro;
    QString veicolo;
    if (const auto v = leggiSchedaVeicolo(db, c->idVeicolo)) {
        b.targa = v->targa;
        veicolo = v->marcaModello.simplified();
    }
    if (const auto cl = leggiSchedaCliente(db, c->idCliente)) {
        b.cliente = cl->cliente.simplified();
        b.via = cl->via;
        b.citta = cl->citta;
        // Blanks inside are removed too, so "rss mra 80a01" becomes "RSSMRA80A01".
        b.codiceFiscale = cl->codFisc.simplified().remove(QLatin1Char(' ')).toUpper();
        b.email = cl->email;
        // The landline wins; the mobile is used only when the landline is empty.
        b.telefono = cl->telefono.isEmpty() ? cl->cellulare : cl->telefono;
    }
    b.causale = causaleFattura(b.idNoleggio, b.targa, b.dal, b.al);
    // A stored day count of 0 or less still bills one day.
    const qint64 giorni = std::max<qint64>(c->perGiorni, 1);
    b.righe.append(RigaBozza{QStringLiteral("Noleggio %1 targa %2 dal %3 al %4 (giorni %5)")
                                 .arg(veicolo, b.targa, testoData(b.dal), testoData(b.al))
                                 .arg(giorni),
                             giorni, c->tariffa});
    // The excess-kilometre charge the return put into the extras is billed on a line of its own, when
    // the contract's readings still give that charge; otherwise the extras stay one line as stored.
    // The line's text keeps to the characters the invoice format takes (no euro sign).
    data::Money spese = c->speseAccessorie;
    std::optional<RigaBozza> rigaKm;
    // The split happens only for a positive stored charge that fits inside the extras, so taking
    // it out can never leave the extras negative.
    if (c->addebitoKm && *c->addebitoKm > data::Money() && *c->addebitoKm <= spese) {
        const Eccedenza e = eccedenzaKm(c->kmPercorsi, c->franchigie.kmInclusi, c->perGiorni,
                                        c->franchigie.kmEccedenza, c->tariffa);
        // The charge is computed again from the readings and split off only when it equals the
        // stored one exactly. For example, extras 80 with a matching charge of 30 give "Spese
        // accessorie" 50 plus a km line of 30.
        if (e.ok() && e.oltre > 0 && e.addebito == *c->addebitoKm) {
            const QString perKm = c->franchigie.kmEccedenza.trimmed();
            const auto importo = data::Money::parse(perKm);
            // A percentage such as "20%" reads "20% della tariffa giornaliera"; an amount that
            // parses is written through toItalian; any other text is kept as typed.
            const QString tariffaKm = perKm.endsWith(QLatin1Char('%'))
                                          ? perKm + QStringLiteral(" della tariffa giornaliera")
                                          : (importo ? importo->toItalian() : perKm);
            rigaKm =
                RigaBozza{QStringLiteral("Km eccedenti: %1 km × %2").arg(QString::number(e.oltre), tariffaKm),
                          1, e.addebito};
            spese -= e.addebito;
        }
    }
    // Extras of exactly zero give no line. When both lines exist, the extras line comes before the
    // km line.
    if (spese != data::Money())
        b.righe.append(RigaBozza{QStringLiteral("Spese accessorie"), 1, spese});
    if (rigaKm)
        b.righe.append(*rigaKm);
    b.pagamento = c->modalitaPagamento.trimmed();
    b.modalita = codicePagamento(b.pagamento);
    b.caparra = c->caparra;
    b.deposito = c->deposito;
    return b;
}

bool contrattoFatturato(const data::Database &db, qint64 idNoleggio)
{
    const auto allegati = caricaAllegati(db, idNoleggio);
    return std::any_of(allegati.begin(), allegati.end(), [](const Allegato &a) {
        return QFileInfo(a.percorso).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
    });
}

void setApriFattura(ApriFattura apri)
{
    editore() = std::move(apri);
}

const ApriFattura &apriFattura()
{
    return editore();
}

PreparazioneFattura preparaFattura(const data::Database &db, qint64 idNoleggio)
{
    using Esito = PreparazioneFattura::Esito;
    PreparazioneFattura p;
    // Without an editor the database is not read at all.
    if (!editore()) {
        p.esito = Esito::NonDisponibile;
        p.messaggio = QStringLiteral("FATTURAZIONE NON DISPONIBILE");
        return p;
    }
    auto bozza = bozzaFattura(db, idNoleggio);
    if (!bozza) {
        p.esito = Esito::ContrattoNonTrovato;
        p.messaggio = QStringLiteral("CONTRATTO NON TROVATO");
        return p;
    }
    p.bozza = std::move(*bozza);
    // The question leaves esito at Pronta: the caller asks first and opens the editor only on Yes.
    if (contrattoFatturato(db, idNoleggio))
        p.domanda = QStringLiteral("IL CONTRATTO N. %1 E' GIA' STATO FATTURATO.\n"
                                   "VUOI EMETTERE UN'ALTRA FATTURA?")
                        .arg(idNoleggio);
    return p;
}

EsitoAllegatoFattura allegaFattura(const data::Database &db, qint64 idNoleggio, const QString &file)
{
    try {
        // Only data::EngineError is caught and turned into the message; the file itself is left
        // where the editor wrote it.
        aggiungiAllegato(db, idNoleggio, QDate::currentDate(), file);
    } catch (const data::EngineError &e) {
        return {false, QStringLiteral("FATTURA CREATA MA NON ALLEGATA AL CONTRATTO:\n%1\n%2")
                           .arg(file, e.description())};
    }
    return {true, {}};
}

} // namespace rental
