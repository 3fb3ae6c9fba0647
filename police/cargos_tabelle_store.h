#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace data {
class Database;
}

// The police platform's coding tables kept in the archive, and the codes the operator chose once for
// texts of the archive that match no row.
namespace police {

enum TabellaCargos : int {
    TipiPagamento = 0,
    Luoghi = 1, // Italian municipalities (with their province) and foreign states
    TipiVeicolo = 2,
    TipiDocumento = 3,
};

struct VoceTabella
{
    QString codice;
    QString descrizione;
    QString provincia; // places only: the province of a municipality, "EE" or empty for a foreign state
    QString extra;     // what else the platform gave for the row, kept as it came
};

// Replaces every row of `tabella` with `voci` in one transaction, stamped with `presoIl`. A code given
// twice keeps its last row. Refuses (EngineError, nothing changed) an empty table or a row without a
// code: a broken download never wipes the table in use.
void sostituisciTabella(const data::Database &db, int tabella, const QList<VoceTabella> &voci,
                        const QDateTime &presoIl);
// When the table was last taken; invalid when it never was.
QDateTime tabellaPresaIl(const data::Database &db, int tabella);
QList<VoceTabella> vociTabella(const data::Database &db, int tabella);

// The code of the municipality `nome` in province `provincia` (any case, blanks collapsed); else the
// one the operator chose for that name and province. Nothing when neither gives exactly one.
std::optional<QString> codiceComune(const data::Database &db, const QString &nome, const QString &provincia);
// The code of the foreign state `nome`, else the remembered one.
std::optional<QString> codiceStato(const data::Database &db, const QString &nome);
// The code whose description is `descrizione` in a table of types (0, 2, 3), else the remembered one.
std::optional<QString> codicePerDescrizione(const data::Database &db, int tabella,
                                            const QString &descrizione);

// Remembers the operator's answer: `testo` of the archive means `codice` of `tabella` from now on.
// A municipality's text is chiaveComune(nome, provincia).
void ricordaCorrispondenza(const data::Database &db, int tabella, const QString &testo,
                           const QString &codice);
// The same for a text as the record's check reported it (Codice::origine): a place written
// "Nome (PR)" is remembered as that municipality, any other text as it is.
void ricordaTesto(const data::Database &db, int tabella, const QString &testo, const QString &codice);
// "NOME (PR)": how a municipality is remembered.
QString chiaveComune(const QString &nome, const QString &provincia);

} // namespace police
