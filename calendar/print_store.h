#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The calendar's print files: the scratch tables `fisso` and `variabile` of Agenda_Appuntamenti.mdb
// (the week) and Agenda_Appuntamenti_giorno.mdb (one day), emptied and filled before each print.
namespace calendar::stampa {

// salva_report: `headings` the seven day headings, `rows` one list of 8 texts (hour label and the
// seven cells) per grid row. Throws data::EngineError when the file cannot be opened or emptied; a
// row that cannot be added is skipped.
void salvaSettimana(const QString &path, const QStringList &headings, const QList<QStringList> &rows);
// salva_report_giorno: `heading` the day's column heading, `rows` pairs of hour label and cell text
// (already made fit for the day print, see testoGiorno).
void salvaGiorno(const QString &path, const QString &heading, const QList<QStringList> &rows);

// A cell text for the day print: line breaks turned into blanks, cut to 200 characters, trimmed.
QString testoGiorno(const QString &cell);

} // namespace calendar::stampa
