/*
 * Fills the scratch tables of a print file. riempi opens the database at the path and, inside
 * db.transaction, deletes every row of fisso and variabile, inserts each grid row into variabile,
 * then inserts the single heading row into fisso, and closes the file. salvaSettimana and
 * salvaGiorno only supply the SQL and the heading values, and testoGiorno flattens a cell for the
 * day print.
 */
#include "calendar/print_store.h"

#include "data/database.h"

namespace calendar::stampa {

namespace {

void riempi(const QString &path, const QString &fisso, const QVariantList &intestazioni,
            const QString &variabile, const QList<QStringList> &rows)
{
    data::Database db;
    db.open(path, false);
    db.transaction([&] {
        db.run(QStringLiteral("DELETE FROM fisso"));
        db.run(QStringLiteral("DELETE FROM variabile"));
        for (const QStringList &row : rows) {
            QVariantList values;
            for (const QString &text : row)
                values << text;
            try {
                // Each row's texts are bound in order to the statement's placeholders; a row that
                // fails is caught here, so one bad row does not stop the others.
                db.run(variabile, values);
            } catch (const data::EngineError &) {
                // A row that does not go in is left out of the print; the others still print.
            }
        }
        // The heading row goes in after the rows and, unlike the row inserts, a failure here is
        // not caught in this function.
        db.run(fisso, intestazioni);
    });
    db.close();
}

} // namespace

void salvaSettimana(const QString &path, const QStringList &headings, const QList<QStringList> &rows)
{
    // The first heading value is the literal "Ora" for the hour column; headings.value(i) gives an
    // empty string past the list's end, so the statement always gets eight values.
    QVariantList fisso{QStringLiteral("Ora")};
    for (int i = 0; i < 7; ++i)
        fisso << headings.value(i);
    riempi(
        path,
        QStringLiteral("INSERT INTO fisso (Ora, Lunedi, Martedi, Mercoledi, Giovedi, Venerdi, Sabato, "
                       "Domenica) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        fisso,
        QStringLiteral("INSERT INTO variabile (Colonna0, Colonna1, Colonna2, Colonna3, Colonna4, Colonna5, "
                       "Colonna6, Colonna7) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        rows);
}

void salvaGiorno(const QString &path, const QString &heading, const QList<QStringList> &rows)
{
    riempi(path, QStringLiteral("INSERT INTO fisso (Ora, Giorno) VALUES (?, ?)"),
           {QStringLiteral("Ora"), heading},
           QStringLiteral("INSERT INTO variabile (Colonna0, Colonna1) VALUES (?, ?)"), rows);
}

QString testoGiorno(const QString &cell)
{
    QString text = cell;
    // "\r\n" is replaced first so that one Windows line break becomes one blank, not two: "a\r\nb"
    // gives "a b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The cut comes before the trim, so a text whose 200th character falls among blanks comes out
    // shorter than 200.
    return text.left(200).trimmed();
}

} // namespace calendar::stampa
