#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace data {
class Database;
}

// The municipalities (and foreign states) of the table `citta`, as the fiscal-code window lists them
// and the fiscal code looks them up.
namespace customers::comuni {

// Every name once, in alphabetical order (`carica_comuni`).
QStringList elenco(const data::Database &db);

// One row of `citta`, blanks trimmed.
struct Riga
{
    QString nome;
    QString provincia;
    QString codice; // cadastral code as stored
};
// The row named exactly `nome` (already trimmed and upper-cased, as the shipped table stores the
// names; a table filled by hand is also searched without regard to case and blanks). Of several rows
// with that name the current one (attivo = 1) wins, then the first in the table.
std::optional<Riga> leggi(const data::Database &db, const QString &nome);

} // namespace customers::comuni
