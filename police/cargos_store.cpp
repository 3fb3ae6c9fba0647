/*
 * Builds the police record of one rental contract from the archive. leggiRecordContratto reads the
 * contract joined with its vehicle and customer, the business's first row and the contract's first
 * additional driver, then turns each text into a Codice through the coding-table lookups. Dates
 * and hours are read as Italian wall-clock time, so the record's instants do not depend on the
 * machine's zone. Place texts go through codiceLuogo and types through codiceTipo or
 * codiceDocumento. A text that matches no code is kept in Codice::origine rather than dropped, so
 * the later check can name it.
 */
#include "police/cargos_store.h"

#include "data/database.h"
#include "police/cargos_tabelle_store.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeZone>

namespace police {

namespace {

// Built once on first use and shared by every conversion; the zone id makes the offset follow
// Italian daylight saving day by day, so a summer instant gets UTC+2 and a winter one UTC+1.
const QTimeZone &zonaItaliana()
{
    static const QTimeZone roma(QByteArrayLiteral("Europe/Rome"));
    return roma;
}

// The engine's zero date stands for "no date".
QDate giorno(const QVariant &v)
{
    // Only the first ten characters are parsed, so a date-time text of the form yyyy-MM-dd
    // hh:mm:ss still gives its day; an empty or unparsable value gives an invalid date.
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    if (!d.isValid() || d == QDate(1899, 12, 30))
        return {};
    return d;
}

QTime ora(const QString &testo)
{
    // Accepts "9:30", "09.30" or "14:05 circa": one or two hour digits, a colon or dot, then two
    // minute digits at the start, with anything after ignored. "25:00" matches but gives an
    // invalid QTime, which italiana turns into midnight.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})[:.](\\d{2})"));
    const auto m = re.match(testo.trimmed());
    return m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt()) : QTime();
}

// A date and hour of the archive: the desk's wall clock, which is Italian time.
QDateTime italiana(const QDate &d, const QTime &t)
{
    // Without a day there is no instant, even if an hour was found; a missing hour only falls back
    // to midnight.
    if (!d.isValid())
        return {};
    return QDateTime(d, t.isValid() ? t : QTime(0, 0), zonaItaliana());
}

// "ROSSI MARIO": the registry keeps one name; the first word is taken as the surname.
void cognomeNome(const QString &nominativo, QString &cognome, QString &nome)
{
    // simplified() collapses the blanks first, so "  ROSSI   MARIO " splits at its single space. A
    // one-word name leaves nome empty, and a three-word name keeps only its first word as the
    // surname.
    const QString s = nominativo.simplified();
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    cognome = blank < 0 ? s : s.left(blank);
    nome = blank < 0 ? QString() : s.mid(blank + 1);
}

Codice codiceTipo(const data::Database &db, int tabella, const QString &testo)
{
    // A blank text is a missing value, with both fields empty. A text without a code is kept
    // simplified in origine, so the check reports it as unrecognised rather than missing.
    if (testo.trimmed().isEmpty())
        return {};
    if (auto c = codicePerDescrizione(db, tabella, testo))
        return {*c, {}};
    return {{}, testo.simplified()};
}

struct Ditta
{
    QString nome, indirizzo, citta, provincia;
};

Ditta ditta(const data::Database &db)
{
    // Only the first row by ID is used. With no row every field stays empty, which blanks the
    // agency's name and address and the default pickup and return address.
    auto q = db.run(QStringLiteral(
        "SELECT Ragione_Sociale, Indirizzo, Citta, Provincia FROM Ragione_Sociale_ditta ORDER BY ID"));
    Ditta d;
    if (q.next())
        d = {q.value(0).toString().simplified(), q.value(1).toString().simplified(),
             q.value(2).toString().simplified(), q.value(3).toString().simplified()};
    return d;
}

// A document type as stored with the customer or the driver: already the platform's code. Once the
// platform's table of document types is in the archive the code must be one of its rows, so that a
// code typed by hand that the platform does not know is named before sending, not after.
Codice codiceDocumento(const data::Database &db, const QString &testo)
{
    const QString codice = testo.simplified().toUpper();
    if (codice.isEmpty())
        return {};
    // Codes are compared uppercased with blanks collapsed, and the row's own spelling is returned.
    // While the table of document types has no rows, any non-empty code passes as typed.
    const QList<VoceTabella> voci = vociTabella(db, TipiDocumento);
    if (voci.isEmpty())
        return {codice, {}};
    for (const VoceTabella &v : voci)
        if (v.codice.compare(codice, Qt::CaseInsensitive) == 0)
            return {v.codice, {}};
    return {{}, codice};
}

// -1 yes, 0 no, NULL not said.
std::optional<bool> siNo(const QVariant &v)
{
    // Only NULL means not said; any non-zero value, the archive's -1 included, is yes.
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong() != 0;
}

const QString kPatente = QStringLiteral("PATEN");

// When the document shown is the licence, its number is the licence's and its issue place, when not
// written apart, the licence's.
void documento(ConducenteCargos &k, const QString &numeroDocumento, const Codice &luogoDocumento)
{
    // Reads documentoTipo, patenteNumero and patenteLuogo, so both callers set them first. The
    // licence number replaces the document number only when one is present. The licence's place
    // fills only an empty document place; a place with an unresolved origine counts as given and
    // is kept.
    const bool patente = k.documentoTipo.codice == kPatente;
    k.documentoNumero = patente && !k.patenteNumero.isEmpty() ? k.patenteNumero : numeroDocumento;
    k.documentoLuogo = luogoDocumento.isEmpty() && patente ? k.patenteLuogo : luogoDocumento;
}

Codice comuneDitta(const data::Database &db, const Ditta &d)
{
    // Without a city the desk's place is missing. With a province only that exact municipality is
    // tried, and a miss keeps "City (PR)" in origine, the shape ricordaTesto stores as a
    // municipality. Without a province the city goes through codiceLuogo.
    if (d.citta.isEmpty())
        return {};
    if (!d.provincia.isEmpty()) {
        if (auto c = codiceComune(db, d.citta, d.provincia))
            return {*c, {}};
        return {{}, d.citta + QStringLiteral(" (") + d.provincia + QLatin1Char(')')};
    }
    return codiceLuogo(db, d.citta);
}

} // namespace

Codice codiceLuogo(const data::Database &db, const QString &testo)
{
    const QString s = testo.simplified();
    if (s.isEmpty())
        return {};
    // For "Milano (MI)" the name is captured lazily and the two-letter province comes from the
    // brackets at the end. A text written this way is looked up only as that municipality, never
    // as a state, and a miss keeps the whole text in origine.
    static const QRegularExpression conProvincia(QStringLiteral("^(.+?)\\s*\\(([A-Za-z]{2})\\)$"));
    if (const auto m = conProvincia.match(s); m.hasMatch()) {
        if (auto c = codiceComune(db, m.captured(1), m.captured(2)))
            return {*c, {}};
        return {{}, s};
    }
    // Without a province, the municipality list decides. A province is taken only when the name
    // belongs to exactly one, compared case-insensitively. A name shared by several provinces, or
    // not in the list, falls through to the foreign states and then to origine.
    auto q =
        db.run(QStringLiteral("SELECT DISTINCT provincia FROM citta WHERE LOWER(citta) = LOWER(?)"), {s});
    QStringList province;
    while (q.next())
        province << q.value(0).toString();
    if (province.size() == 1)
        if (auto c = codiceComune(db, s, province.first()))
            return {*c, {}};
    if (auto c = codiceStato(db, s))
        return {*c, {}};
    return {{}, s};
}

RecordCargos leggiRecordContratto(const data::Database &db, qint64 idNoleggio, const Postazione &postazione)
{
    // The LEFT JOINs keep the contract when no vehicle or customer is linked; those columns come
    // back NULL and the fields stay empty for the check. The q.value indexes follow the SELECT
    // order, with 21 to 27 appended after 20, so any new column must go at the end.
    auto q = db.run(
        QStringLiteral(
            "SELECT n.Id_Noleggio, n.Il, n.Data_Uscita, n.Ora_Uscita, n.Data_ora_Rientro_pattuito, "
            "n.Modalita_Pagamento, n.luogo_ritiro, n.Luogo_riconsegna, v.Tipo_Veicolo, v.Marca, v.Modello, "
            "v.Targa, c.Cliente, c.Data_Nascita, c.Nato_a, c.Citta, c.Via, c.Carta_Identita, c.Patente_N, "
            "c.Cellulare, c.Telefono, v.Colore, v.Gps, v.Blocco_Motore, c.Tipo_Documento, "
            "c.Documento_Rilasciato_a, c.Patente_Rilasciata_a, c.Cittadinanza FROM Noleggio_Veicolo n "
            "LEFT JOIN Veicoli_anagrafica v ON v.Id_Veicolo = n.Id_Rel_Noleggio LEFT JOIN Anagrafica_Cliente "
            "c ON c.Id_Cliente = n.Id_relazione_cliente "
            "WHERE n.Id_Noleggio = ?"),
        {idNoleggio});
    if (!q.next())
        throw data::EngineError(data::ErrNoCurrentRow,
                                QStringLiteral("Il contratto %1 non è nell'archivio.").arg(idNoleggio));
    const Ditta d = ditta(db);
    // Resolved once and shared by the agency, the pickup place and the return place.
    const Codice luogoDitta = comuneDitta(db, d);

    RecordCargos r;
    ContrattoCargos &c = r.contratto;
    c.id = QString::number(q.value(0).toLongLong());
    // The exit hour also stamps the contract. With a separate contract day (Il), the contract date
    // is that day at the exit hour; without one it equals the exit instant.
    const QTime oraUscita = ora(q.value(3).toString());
    c.uscita = italiana(giorno(q.value(2)), oraUscita);
    const QDate il = giorno(q.value(1));
    c.data = il.isValid() ? italiana(il, oraUscita) : c.uscita;
    const QString rientro = q.value(4).toString();
    // The agreed return is a single date-time text: giorno reads its first ten characters and ora
    // reads from position 11. "yyyy-MM-dd HH:mm" therefore yields both parts, and a text without
    // an hour gives midnight.
    c.rientro = italiana(giorno(rientro), ora(rientro.mid(11)));
    c.tipoPagamento = codiceTipo(db, TipiPagamento, q.value(5).toString());
    // Pickup and return happen at the desk unless the contract names another place.
    const QString ritiro = q.value(6).toString().simplified();
    const QString riconsegna = q.value(7).toString().simplified();
    c.uscitaIndirizzo = ritiro.isEmpty() ? d.indirizzo : ritiro;
    c.rientroIndirizzo = riconsegna.isEmpty() ? d.indirizzo : riconsegna;
    c.uscitaLuogo = luogoDitta;
    c.rientroLuogo = luogoDitta;
    c.operatore = postazione.operatore;

    r.agenzia.id = postazione.agenziaId;
    r.agenzia.nome = d.nome;
    r.agenzia.luogo = luogoDitta;
    r.agenzia.indirizzo = d.indirizzo;
    r.agenzia.telefono = postazione.telefono;

    r.veicolo.tipo = codiceTipo(db, TipiVeicolo, q.value(8).toString());
    r.veicolo.marca = q.value(9).toString().simplified();
    r.veicolo.modello = q.value(10).toString().simplified();
    // Inner blanks are removed and letters uppercased, so "ab 123 cd" becomes "AB123CD".
    r.veicolo.targa = q.value(11).toString().simplified().remove(QLatin1Char(' ')).toUpper();
    r.veicolo.colore = q.value(21).toString().simplified();
    r.veicolo.gps = siNo(q.value(22));
    r.veicolo.bloccoMotore = siNo(q.value(23));

    ConducenteCargos &k = r.conducente;
    cognomeNome(q.value(12).toString(), k.cognome, k.nome);
    k.nascita = giorno(q.value(13));
    k.nascitaLuogo = codiceLuogo(db, q.value(14).toString());
    k.residenzaLuogo = codiceLuogo(db, q.value(15).toString());
    k.residenzaIndirizzo = q.value(16).toString().simplified();
    k.cittadinanza = codiceLuogo(db, q.value(27).toString());
    // Must be set before documento below, which compares it with the licence code.
    k.documentoTipo = codiceDocumento(db, q.value(24).toString());
    k.patenteNumero = q.value(18).toString().simplified();
    k.patenteLuogo = codiceLuogo(db, q.value(26).toString());
    documento(k, q.value(17).toString().simplified(), codiceLuogo(db, q.value(25).toString()));
    const QString cellulare = q.value(19).toString().simplified();
    // The mobile number wins; the landline is used only when no mobile is recorded.
    k.recapito = cellulare.isEmpty() ? q.value(20).toString().simplified() : cellulare;

    // Only the first additional driver by id_responsabile is read, and its residence fields are
    // never filled.
    auto s =
        db.run(QStringLiteral("SELECT cognome_Nome, data_nascita, Luogo, tipo_doc, numero, Tipo_Documento, "
                              "Patente_N, Documento_Rilasciato_a, Patente_Rilasciata_a, Cittadinanza FROM "
                              "responsabile WHERE legato_a = ? ORDER BY id_responsabile"),
               {idNoleggio});
    if (s.next()) {
        ConducenteCargos secondo;
        cognomeNome(s.value(0).toString(), secondo.cognome, secondo.nome);
        secondo.nascita = giorno(s.value(1));
        secondo.nascitaLuogo = codiceLuogo(db, s.value(2).toString());
        secondo.cittadinanza = codiceLuogo(db, s.value(9).toString());
        // The platform's code chosen for the driver wins over the document type written in words.
        const QString tipo = s.value(5).toString();
        secondo.documentoTipo = tipo.trimmed().isEmpty()
                                    ? codiceTipo(db, TipiDocumento, s.value(3).toString())
                                    : codiceDocumento(db, tipo);
        secondo.patenteNumero = s.value(6).toString().simplified();
        secondo.patenteLuogo = codiceLuogo(db, s.value(8).toString());
        // The one document the contract keeps for the driver is often the licence itself.
        const QString numero = s.value(4).toString().simplified();
        // Set before documento so that a document typed as licence, with no licence number of its
        // own, gets its number on both the licence and the document.
        if (secondo.documentoTipo.codice == kPatente && secondo.patenteNumero.isEmpty())
            secondo.patenteNumero = numero;
        documento(secondo, numero, codiceLuogo(db, s.value(7).toString()));
        r.secondoConducente = secondo;
    }
    return r;
}

} // namespace police
