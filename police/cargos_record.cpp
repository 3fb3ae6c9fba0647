/*
 * Builds the fixed-width line the platform takes for one rental record, and checks the same record
 * before it goes. rigaCargos appends each field through campo in a fixed order: contract, agency,
 * vehicle, main driver, then the second driver or blanks of the same width. controlla walks the
 * fields in the same order with a Controllo, which collects one message per problem. It also keeps
 * code texts found in no table, with their table. controllaRecord and testiIgnoti each run the
 * whole check and return one of its two lists.
 */
#include "police/cargos_record.h"

#include <QTimeZone>

namespace police {

namespace {

// The text of a field: line breaks and tabs become blanks (the record is one line), then it is cut
// at the field's length or padded with blanks up to it.
QString campo(const QString &valore, int lunghezza)
{
    QString testo = valore;
    // Any character in Unicode's Cc category is replaced, such as tab, newline and carriage
    // return, so a multi-line address cannot split the record.
    for (QChar &c : testo)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return testo.left(lunghezza).leftJustified(lunghezza, QLatin1Char(' '));
}

QString campo(const Codice &c, int lunghezza)
{
    return campo(c.codice, lunghezza);
}

// A yes/no field takes one character: "1", "0", or a blank when unknown.
QString campo(const std::optional<bool> &sino)
{
    if (!sino)
        return QStringLiteral(" ");
    return *sino ? QStringLiteral("1") : QStringLiteral("0");
}

// An invalid date gives empty text, which campo pads to blanks.
QString dataItaliana(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

const QTimeZone &zonaItaliana()
{
    // Built once, on first use, and shared by every date and time the record carries.
    static const QTimeZone roma(QByteArrayLiteral("Europe/Rome"));
    return roma;
}

// A main driver takes 50+30+10+9+9+9+150+5+20+9+20+9+20 = 350 characters. A second driver has no
// residence fields, so 350-159 = 191, the width rigaCargos pads with when there is none.
void conducente(QString &riga, const ConducenteCargos &d, bool principale)
{
    riga += campo(d.cognome, 50);
    riga += campo(d.nome, 30);
    riga += campo(dataItaliana(d.nascita), 10);
    riga += campo(d.nascitaLuogo, 9);
    riga += campo(d.cittadinanza, 9);
    if (principale) {
        riga += campo(d.residenzaLuogo, 9);
        riga += campo(d.residenzaIndirizzo, 150);
    }
    riga += campo(d.documentoTipo, 5);
    riga += campo(d.documentoNumero, 20);
    riga += campo(d.documentoLuogo, 9);
    riga += campo(d.patenteNumero, 20);
    riga += campo(d.patenteLuogo, 9);
    riga += campo(d.recapito, 20);
}

// The platform's coding tables, by their number.
constexpr int kPagamenti = 0;
constexpr int kLuoghi = 1;
constexpr int kVeicoli = 2;
constexpr int kDocumenti = 3;

// Collects the check's findings, one per field, in the order of the record.
class Controllo
{
public:
    // Blank text counts as missing, with a message only when the field is required. The length is
    // checked on the untrimmed text, against the same width campo cuts to.
    void testo(const QString &valore, int lunghezza, const QString &nome, bool obbligatorio = true)
    {
        if (valore.trimmed().isEmpty()) {
            if (obbligatorio)
                m_esito << QStringLiteral("Manca: %1").arg(nome);
        } else if (valore.size() > lunghezza) {
            m_esito << QStringLiteral("%1: troppo lungo (al massimo %2 caratteri)").arg(nome).arg(lunghezza);
        }
    }
    // A code for which risolto() is true is only length-checked. An unresolved one with source
    // text is reported and also stored in m_ignoti with its table and that same message. A code
    // with neither is reported missing, only when required.
    void codice(const Codice &c, int lunghezza, const QString &nome, int tabella, bool obbligatorio = true)
    {
        if (c.risolto()) {
            if (c.codice.size() > lunghezza)
                m_esito << QStringLiteral("%1: codice \"%2\" non valido").arg(nome, c.codice);
        } else if (!c.origine.trimmed().isEmpty()) {
            m_esito << QStringLiteral("%1: \"%2\" non trovato nella tabella %3")
                           .arg(nome, c.origine.trimmed(), nomeTabella(tabella));
            m_ignoti << TestoIgnoto{tabella, c.origine.trimmed(), m_esito.last()};
        } else if (obbligatorio) {
            m_esito << QStringLiteral("Manca: %1").arg(nome);
        }
    }
    void istante(const QDateTime &d, const QString &nome)
    {
        if (!d.isValid())
            m_esito << QStringLiteral("Manca: %1").arg(nome);
    }
    void aggiungi(const QString &testo) { m_esito << testo; }
    QStringList esito() const { return m_esito; }
    QList<TestoIgnoto> ignoti() const { return m_ignoti; }

private:
    // Any number other than 0, 1 or 2 is named as the document table.
    static QString nomeTabella(int tabella)
    {
        switch (tabella) {
        case kPagamenti:
            return QStringLiteral("dei tipi di pagamento");
        case kLuoghi:
            return QStringLiteral("dei luoghi");
        case kVeicoli:
            return QStringLiteral("dei tipi di veicolo");
        default:
            return QStringLiteral("dei tipi di documento");
        }
    }

    QStringList m_esito;
    QList<TestoIgnoto> m_ignoti;
};

// chi ends each message, e.g. "Manca: nome del conducente". The residence fields are checked only
// for the main driver, and are optional even there.
void controllaConducente(Controllo &c, const ConducenteCargos &d, const QString &chi, bool principale)
{
    c.testo(d.cognome, 50, QStringLiteral("cognome ") + chi);
    c.testo(d.nome, 30, QStringLiteral("nome ") + chi);
    if (!d.nascita.isValid())
        c.aggiungi(QStringLiteral("Manca: data di nascita ") + chi);
    c.codice(d.nascitaLuogo, 9, QStringLiteral("luogo di nascita ") + chi, kLuoghi);
    c.codice(d.cittadinanza, 9, QStringLiteral("cittadinanza ") + chi, kLuoghi);
    if (principale) {
        c.codice(d.residenzaLuogo, 9, QStringLiteral("luogo di residenza ") + chi, kLuoghi, false);
        c.testo(d.residenzaIndirizzo, 150, QStringLiteral("indirizzo di residenza ") + chi, false);
    }
    c.codice(d.documentoTipo, 5, QStringLiteral("tipo di documento ") + chi, kDocumenti);
    c.testo(d.documentoNumero, 20, QStringLiteral("numero del documento ") + chi);
    c.codice(d.documentoLuogo, 9, QStringLiteral("luogo di rilascio del documento ") + chi, kLuoghi);
    c.testo(d.patenteNumero, 20, QStringLiteral("numero della patente ") + chi);
    c.codice(d.patenteLuogo, 9, QStringLiteral("luogo di rilascio della patente ") + chi, kLuoghi);
    c.testo(d.recapito, 20, QStringLiteral("recapito ") + chi, false);
}

} // namespace

// Converts to the Europe/Rome zone before formatting, so the text shows Italian wall-clock time
// whatever zone the instant carries; an invalid instant gives empty text.
QString dataOraItaliana(const QDateTime &istante)
{
    if (!istante.isValid())
        return {};
    return istante.toTimeZone(zonaItaliana()).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// The widths add up to 1505: contract 50+16+1+16+9+150+16+9+150+50 = 467, agency 30+70+9+150+20 =
// 279, vehicle 1+50+100+15+50+1+1 = 218, then 350 and 191 for the two drivers.
QString rigaCargos(const RecordCargos &r)
{
    QString riga;
    riga.reserve(kLunghezzaRiga);
    const ContrattoCargos &c = r.contratto;
    riga += campo(c.id, 50);
    riga += campo(dataOraItaliana(c.data), 16);
    riga += campo(c.tipoPagamento, 1);
    riga += campo(dataOraItaliana(c.uscita), 16);
    riga += campo(c.uscitaLuogo, 9);
    riga += campo(c.uscitaIndirizzo, 150);
    riga += campo(dataOraItaliana(c.rientro), 16);
    riga += campo(c.rientroLuogo, 9);
    riga += campo(c.rientroIndirizzo, 150);
    riga += campo(c.operatore, 50);

    const AgenziaCargos &a = r.agenzia;
    riga += campo(a.id, 30);
    riga += campo(a.nome, 70);
    riga += campo(a.luogo, 9);
    riga += campo(a.indirizzo, 150);
    riga += campo(a.telefono, 20);

    const VeicoloCargos &v = r.veicolo;
    riga += campo(v.tipo, 1);
    riga += campo(v.marca, 50);
    riga += campo(v.modello, 100);
    riga += campo(v.targa, 15);
    riga += campo(v.colore, 50);
    riga += campo(v.gps);
    riga += campo(v.bloccoMotore);

    conducente(riga, r.conducente, true);
    // With no second driver, 191 blanks take that driver's place, so the line has the same length
    // either way.
    if (r.secondoConducente)
        conducente(riga, *r.secondoConducente, false);
    else
        riga += QString(191, QLatin1Char(' '));
    return riga;
}

namespace {

// Every check runs even after a finding, so all problems are reported together, in field order.
Controllo controlla(const RecordCargos &r)
{
    Controllo k;
    const ContrattoCargos &c = r.contratto;
    k.testo(c.id, 50, QStringLiteral("numero del contratto"));
    k.istante(c.data, QStringLiteral("data del contratto"));
    k.codice(c.tipoPagamento, 1, QStringLiteral("tipo di pagamento"), kPagamenti);
    k.istante(c.uscita, QStringLiteral("data e ora di uscita"));
    k.codice(c.uscitaLuogo, 9, QStringLiteral("luogo di uscita"), kLuoghi);
    k.testo(c.uscitaIndirizzo, 150, QStringLiteral("indirizzo di uscita"));
    k.istante(c.rientro, QStringLiteral("data e ora di rientro"));
    // Compared only when both instants are valid; a return equal to the exit is reported too.
    if (c.uscita.isValid() && c.rientro.isValid() && c.rientro <= c.uscita)
        k.aggiungi(QStringLiteral("La data di rientro non segue quella di uscita"));
    k.codice(c.rientroLuogo, 9, QStringLiteral("luogo di rientro"), kLuoghi);
    k.testo(c.rientroIndirizzo, 150, QStringLiteral("indirizzo di rientro"));
    k.testo(c.operatore, 50, QStringLiteral("operatore"));

    const AgenziaCargos &a = r.agenzia;
    k.testo(a.id, 30, QStringLiteral("codice dell'agenzia"));
    k.testo(a.nome, 70, QStringLiteral("nome dell'agenzia"));
    k.codice(a.luogo, 9, QStringLiteral("luogo dell'agenzia"), kLuoghi);
    k.testo(a.indirizzo, 150, QStringLiteral("indirizzo dell'agenzia"));
    k.testo(a.telefono, 20, QStringLiteral("telefono dell'agenzia"));

    const VeicoloCargos &v = r.veicolo;
    k.codice(v.tipo, 1, QStringLiteral("tipo di veicolo"), kVeicoli);
    k.testo(v.marca, 50, QStringLiteral("marca del veicolo"));
    k.testo(v.modello, 100, QStringLiteral("modello del veicolo"));
    k.testo(v.targa, 15, QStringLiteral("targa del veicolo"));
    k.testo(v.colore, 50, QStringLiteral("colore del veicolo"), false);

    // The contract's day, in Italian time, is the reference for the birth dates; with no valid
    // contract date that comparison is skipped.
    const QDate oggi = c.data.isValid() ? c.data.toTimeZone(zonaItaliana()).date() : QDate();
    controllaConducente(k, r.conducente, QStringLiteral("del conducente"), true);
    if (r.conducente.nascita.isValid() && oggi.isValid() && r.conducente.nascita >= oggi)
        k.aggiungi(QStringLiteral("La data di nascita del conducente non precede il contratto"));
    if (r.secondoConducente) {
        controllaConducente(k, *r.secondoConducente, QStringLiteral("del secondo conducente"), false);
        if (r.secondoConducente->nascita.isValid() && oggi.isValid() && r.secondoConducente->nascita >= oggi)
            k.aggiungi(QStringLiteral("La data di nascita del secondo conducente non precede il contratto"));
    }
    return k;
}

} // namespace

// Each of these runs the full check; testiIgnoti returns only the unmatched code texts, each with
// its table and message.
QStringList controllaRecord(const RecordCargos &r)
{
    return controlla(r).esito();
}

QList<TestoIgnoto> testiIgnoti(const RecordCargos &r)
{
    return controlla(r).ignoti();
}

} // namespace police
