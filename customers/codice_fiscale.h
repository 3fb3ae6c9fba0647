#pragma once

#include <QString>
#include <QStringList>

namespace data {
class Database;
}

// The Italian fiscal code (codice fiscale) of a person, computed with the rules of the ministerial
// decree of 23/12/1976. Plain functions, no widgets: the COMUNI window calls them.
namespace customers::cf {

// The customer's "Cognome e Nome" cut into words (`scrive`): blanks separate words, a pair of double
// quotes makes one word of everything between them (blanks included, quotes dropped). Two consecutive
// blanks give an empty word, as the customer window always did.
QStringList dividiParole(const QString &cliente);

struct NomeCognome
{
    bool ok = false; // false: not two or three words
    QString cognome;
    QString nome;
    QString clienteRiscritto; // the customer text to write back (quoted surname), empty when unchanged
};
// Two words: surname, name. Three: the first two are the surname. Anything else: ok false.
NomeCognome dividiNome(const QString &cliente);

// Apostrophes removed (`Togli_apice`).
QString togliApici(const QString &text);

// Letters reduced to A-Z: accented letters lose the accent (Ò -> O), anything that is not a letter is
// dropped (blanks, apostrophes, hyphens, digits).
QString lettere(const QString &text);

// The three-letter parts.
QString parteCognome(const QString &cognome);
QString parteNome(const QString &nome);

// Month letter of 1..12 ("ABCDEHLMPRST"), a null QChar otherwise.
QChar letteraMese(int month);

// Year + month letter + day (day + 40 for women) from "dd/mm/yy" (or "dd/mm/yyyy"). Empty when the
// date cannot be read or `sesso` is not "M"/"F".
QString parteData(const QString &data, const QString &sesso);

// Odd- and even-position values of one character of the code; -1 for a character outside 0-9 A-Z.
int valoreDispari(QChar c);
int valorePari(QChar c);
// The check character of the first fifteen characters; a null QChar when they are not fifteen valid
// characters.
QChar carattereControllo(const QString &primi15);
// True when `code` is sixteen characters whose last one is the right check character.
bool codiceValido(const QString &code);

// The municipality (or foreign state) in the `citta` table.
struct Comune
{
    bool trovato = false;
    QString nome;
    QString provincia;
    QString codice; // cadastral code, e.g. H501, Z114 for foreign states
};
// Looks up a municipality by its whole name, without regard to case and surrounding blanks. When
// several rows share the name, the current one (attivo = 1) wins, then the first in the table. A name
// typed with an accented final letter ("FORLÌ") also finds the table's spelling with an apostrophe
// ("FORLI'").
Comune cercaComune(const data::Database &db, const QString &text);

enum class Esito {
    Ok,
    SessoInesistente,  // "SESSO INESISTENTE"
    ComuneInesistente, // "COMUNE INESISTENTE"
    DatiNonCorretti,   // "Attenzione!! dati non corretti"
};

struct Risultato
{
    Esito esito = Esito::DatiNonCorretti;
    QString codice;
};

// Computes the whole code (`cod_fis`). Checks are made in the window's order: sex, then date, then
// municipality.
Risultato calcolaCodiceFiscale(const data::Database &db, const QString &cognome, const QString &nome,
                               const QString &sesso, const QString &data, const QString &comune);
// Same computation with the cadastral code already known.
Risultato calcolaConCodiceCatastale(const QString &cognome, const QString &nome, const QString &sesso,
                                    const QString &data, const QString &codiceCatastale);

} // namespace customers::cf
