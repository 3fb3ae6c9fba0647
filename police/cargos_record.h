#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The police communication of a rental contract: one fixed-width line of 1 505 characters per
// contract, every field padded with spaces and cut at its length.
namespace police {

// A value of one of the platform's coding tables. `codice` is what goes on the line; `origine` is
// what the archive held (a birthplace, a payment method) when no code could be found for it, so
// that the check can say what was not recognised. Both empty: the value is missing.
struct Codice
{
    QString codice;
    QString origine;

    bool isEmpty() const { return codice.isEmpty() && origine.isEmpty(); }
    bool risolto() const { return !codice.isEmpty(); }
};

struct ContrattoCargos
{
    QString id;
    QDateTime data;
    Codice tipoPagamento; // table 0
    QDateTime uscita;
    Codice uscitaLuogo; // table 1
    QString uscitaIndirizzo;
    QDateTime rientro; // the agreed return
    Codice rientroLuogo;
    QString rientroIndirizzo;
    QString operatore;
};

struct AgenziaCargos
{
    QString id;
    QString nome;
    Codice luogo;
    QString indirizzo;
    QString telefono;
};

struct VeicoloCargos
{
    Codice tipo; // table 2
    QString marca;
    QString modello;
    QString targa;
    QString colore;                   // optional
    std::optional<bool> gps;          // optional
    std::optional<bool> bloccoMotore; // optional
};

struct ConducenteCargos
{
    QString cognome;
    QString nome;
    QDate nascita;
    Codice nascitaLuogo;
    Codice cittadinanza;
    Codice residenzaLuogo;      // optional, main driver only
    QString residenzaIndirizzo; // optional, main driver only
    Codice documentoTipo;       // table 3
    QString documentoNumero;
    Codice documentoLuogo;
    QString patenteNumero;
    Codice patenteLuogo;
    QString recapito; // optional
};

struct RecordCargos
{
    ContrattoCargos contratto;
    AgenziaCargos agenzia;
    VeicoloCargos veicolo;
    ConducenteCargos conducente;
    std::optional<ConducenteCargos> secondoConducente;
};

inline constexpr int kLunghezzaRiga = 1505;

// "dd/MM/yyyy HH:mm" of the instant in Italian local time, whatever the machine's zone; empty for
// an invalid date.
QString dataOraItaliana(const QDateTime &istante);

// The line of the record: exactly kLunghezzaRiga characters.
QString rigaCargos(const RecordCargos &r);

// What keeps the record from being accepted, in Italian, one entry per field: mandatory fields
// missing, codes not found in the coding tables, values longer than their field, dates out of order.
// Empty when the record can be sent.
QStringList controllaRecord(const RecordCargos &r);

// A text of the archive that no row of a coding table matched, such as a birthplace the places table
// does not have: the operator may say once which code it means.
struct TestoIgnoto
{
    int tabella = 0;   // the coding table: 0 payment types, 1 places, 2 vehicle types, 3 document types
    QString testo;     // as the archive has it (Codice::origine)
    QString messaggio; // the entry of controllaRecord that names it
};

// The texts of the record that no code was found for, in the order controllaRecord names them.
QList<TestoIgnoto> testiIgnoti(const RecordCargos &r);

} // namespace police
