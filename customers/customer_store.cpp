/*
 * Reads and writes the customer registry table Anagrafica_Cliente and turns its rows into a flat
 * grid of text cells. Loading selects fixed columns in kSelect order, leggi converts each row into
 * NumColonne strings placed by the Col* indexes, and dates go from the stored "yyyy-MM-dd" text to
 * "dd/MM/yyyy" through dataDaDb. Saving goes the other way: valori builds the bound values in the
 * column order of the INSERT and UPDATE statements, converting typed dates with dataPerDb, and any
 * unreadable date stops the write before the database is touched. The remaining functions build
 * code text, ages and photo paths for the registry.
 */
#include "customers/customer_store.h"

#include "data/appstate.h"
#include "data/database.h"
#include "data/format.h"
#include "data/row_reader.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

namespace customers {

namespace {

// Columns read for the grid, in this order.
const char kSelect[] =
    "SELECT Id_Cliente, Cliente, Via, Citta, Telefono, Cellulare, Posta_elettronica, Sesso, Data_Nascita, "
    "Nato_a, Foto, Notes, Cod_Fisc, Carta_credito, Scadenza_CC, Patente_N, Categoria, Rilasciata_da, Il, "
    "Scadenza_patente, Foto_2, Carta_Identita, Data_identita FROM Anagrafica_Cliente";

// Names in alphabetical order whatever their case ("d'Amico" among the Ds); the key keeps equal names
// in the order they were entered.
const char kOrdine[] = " ORDER BY LOWER(Cliente) NULLS FIRST, Id_Cliente";

// A stored date as the registry's date reader takes it.
QVariant dataGrezza(const data::RowReader &q, int col)
{
    // NULL stays a null QVariant so dataDaDb returns empty text for it, not "".
    return q.isNull(col) ? QVariant() : QVariant(q.text(col));
}

// Straight from the engine's rows (data::RowReader): a whole registry loads on every opening.
Righe leggi(data::RowReader &q, std::size_t attese = 512)
{
    Righe r;
    // The grid takes the rows in one allocation; the whole registry is counted first, a search grows.
    std::vector<QString> cells;
    // Cells are row-major: cell j of row i is at i * NumColonne + j.
    cells.reserve(attese * NumColonne);
    while (q.next()) {
        const std::size_t base = cells.size();
        // Each row is grown in place and filled through the pointer; the pointer is taken after
        // resize, since resize may move the storage.
        cells.resize(base + NumColonne);
        QString *row = cells.data() + base;
        row[ColCliente] = q.text(1).trimmed();
        row[ColVia] = q.text(2);
        row[ColCitta] = q.text(3);
        row[ColTelefono] = q.text(4);
        row[ColCellulare] = q.text(5);
        row[ColEmail] = q.text(6);
        // A stored 0 is male and any other value female, the reverse of valori's mapping.
        row[ColSesso] = q.toInt64(7) == 0 ? QStringLiteral("M") : QStringLiteral("F");
        row[ColDataNascita] = dataDaDb(dataGrezza(q, 8));
        row[ColNatoA] = q.text(9);
        row[ColFoto] = q.text(10);
        row[ColNote] = q.text(11);
        row[ColCodFisc] = q.text(12);
        row[ColId] = QString::number(q.toInt64(0));
        row[ColCartaCredito] = q.text(13);
        row[ColScadenzaCC] = dataDaDb(dataGrezza(q, 14));
        row[ColPatente] = q.text(15);
        row[ColCategoria] = q.text(16);
        row[ColRilasciataDa] = q.text(17);
        row[ColIl] = dataDaDb(dataGrezza(q, 18));
        row[ColScadenzaPatente] = dataDaDb(dataGrezza(q, 19));
        row[ColFoto2] = q.text(20);
        row[ColCartaIdentita] = q.text(21);
        row[ColDataIdentita] = dataDaDb(dataGrezza(q, 22));
        ++r.rows;
    }
    // Frees the reserve left when fewer rows came than expected.
    cells.shrink_to_fit();
    r.celle = std::move(cells);
    return r;
}

// A box left empty is "not said": NULL, as a row that never had the column.
QVariant testoONull(const QString &t)
{
    // The null is typed as a string, so the bound value is a NULL of text type and not an untyped
    // one.
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
}

QVariantList valori(const Cliente &c, bool *datesOk)
{
    bool ok = true;
    auto d = [&](const QString &t) {
        bool one = true;
        QVariant v = dataPerDb(t, &one);
        // One bad date clears ok, but every date is still converted so the list stays complete.
        ok = ok && one;
        return v;
    };
    // Twenty-six values, in the column order of both the INSERT and UPDATE statements below;
    // changing either order means changing this list.
    QVariantList v{c.cliente,
                   c.via,
                   c.citta,
                   c.telefono,
                   c.cellulare,
                   c.natoA,
                   d(c.dataNascita),
                   c.email,
                   c.codFisc,
                   c.sesso == 0 ? 0 : 1,
                   c.foto,
                   c.foto2,
                   c.note,
                   c.cartaCredito,
                   d(c.scadenzaCC),
                   c.patente,
                   c.categoria,
                   c.rilasciataDa,
                   d(c.il),
                   d(c.scadenzaPatente),
                   c.cartaIdentita,
                   d(c.dataIdentita),
                   testoONull(c.tipoDocumento.trimmed().toUpper()),
                   testoONull(c.documentoRilasciatoA.simplified()),
                   testoONull(c.patenteRilasciataA.simplified()),
                   testoONull(c.cittadinanza.simplified())};
    if (datesOk)
        *datesOk = ok;
    return v;
}

} // namespace

const QStringList &intestazioni()
{
    // Headers follow the Col* positions; the empty strings give untitled columns.
    static const QStringList h{QString(),
                               QStringLiteral("Cliente"),
                               QStringLiteral("Via"),
                               QStringLiteral("Città"),
                               QStringLiteral("Telefono"),
                               QStringLiteral("Cellulare"),
                               QStringLiteral("E-Mail"),
                               QString(),
                               QStringLiteral("Sesso"),
                               QStringLiteral("Nato/a il"),
                               QStringLiteral("Luogo Nasc."),
                               QStringLiteral("Foto"),
                               QStringLiteral("Note"),
                               QStringLiteral("Codice Fisc."),
                               QStringLiteral("ID"),
                               QStringLiteral("Carta di Credito"),
                               QStringLiteral("Scadenza"),
                               QStringLiteral("Patente N."),
                               QStringLiteral("Cat."),
                               QStringLiteral("Rilasciata da"),
                               QStringLiteral("Il"),
                               QStringLiteral("Scadenza P."),
                               QStringLiteral("Seconda Scan"),
                               QStringLiteral("Carta di Identità"),
                               QStringLiteral("Scadenza")};
    return h;
}

Righe caricaClienti(const data::Database &db)
{
    // The row count sizes the cell buffer in one allocation for the full load.
    const auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Anagrafica_Cliente")).toLongLong();
    data::RowReader q(db, QString::fromLatin1(kSelect) + QString::fromLatin1(kOrdine));
    return leggi(q, std::size_t(n));
}

Righe cercaClienti(const data::Database &db, const QString &testo)
{
    // An empty search text loads the whole registry with its exact count.
    if (testo.isEmpty())
        return caricaClienti(db);
    data::RowReader q(db,
                      QString::fromLatin1(kSelect) + QStringLiteral(" WHERE LOWER(Cliente) ") +
                          QString::fromLatin1(data::kLikeContainsAnyCase) + QString::fromLatin1(kOrdine),
                      {data::escapeLike(testo)});
    return leggi(q);
}

qint64 prossimoCodice(const data::Database &db)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT max(Id_Cliente) FROM Anagrafica_Cliente"));
    // max() is NULL on an empty table, so the first code is 1; with a highest Id of 41 the next is
    // 42.
    return v.isNull() ? 1 : v.toLongLong() + 1;
}

QString testoCodiceNuovo(qint64 n)
{
    return QStringLiteral("000000") + QString::number(n);
}

QString testoCodice(qint64 id)
{
    // rightJustified does not truncate: 42 gives "0000042", and an eight-digit id stays whole.
    return QString::number(id).rightJustified(7, QLatin1Char('0'));
}

qint64 nuovoCliente(const data::Database &db, const Cliente &c)
{
    bool ok = true;
    const QVariantList v = valori(c, &ok);
    // Unreadable dates raise an error before any transaction is opened, so nothing is written.
    if (!ok)
        throw data::EngineError(data::ErrOther, QStringLiteral("DATA NON VALIDA"));
    qint64 id = 0;
    db.transaction([&] {
        db.run(QStringLiteral(
                   "INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare, Nato_a, "
                   "Data_Nascita, Posta_elettronica, Cod_Fisc, Sesso, Foto, Foto_2, Notes, "
                   "Carta_credito, Scadenza_CC, Patente_N, Categoria, Rilasciata_da, Il, "
                   "Scadenza_patente, Carta_Identita, Data_identita, Tipo_Documento, "
                   "Documento_Rilasciato_a, Patente_Rilasciata_a, Cittadinanza, Adulto_Bambino) "
                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,-1)"),
               v);
        // The new key is read inside the same transaction as the insert.
        id = db.lastInsertId();
    });
    return id;
}

void modificaCliente(const data::Database &db, const Cliente &c)
{
    bool ok = true;
    QVariantList v = valori(c, &ok);
    if (!ok)
        throw data::EngineError(data::ErrOther, QStringLiteral("DATA NON VALIDA"));
    // The id goes last because it binds to the WHERE placeholder after the 26 SET values.
    v.append(c.id);
    db.transaction([&] {
        db.run(QStringLiteral(
                   "UPDATE Anagrafica_Cliente SET Cliente = ?, Via = ?, Citta = ?, Telefono = ?, "
                   "Cellulare = ?, Nato_a = ?, Data_Nascita = ?, Posta_elettronica = ?, Cod_Fisc = ?, "
                   "Sesso = ?, Foto = ?, Foto_2 = ?, Notes = ?, Carta_credito = ?, Scadenza_CC = ?, "
                   "Patente_N = ?, Categoria = ?, Rilasciata_da = ?, Il = ?, Scadenza_patente = ?, "
                   "Carta_Identita = ?, Data_identita = ?, Tipo_Documento = ?, Documento_Rilasciato_a = ?, "
                   "Patente_Rilasciata_a = ?, Cittadinanza = ? WHERE Id_Cliente = ?"),
               v);
    });
}

void leggiDatiComunicazione(const data::Database &db, Cliente &c)
{
    QSqlQuery q =
        db.run(QStringLiteral("SELECT Tipo_Documento, Documento_Rilasciato_a, Patente_Rilasciata_a, "
                              "Cittadinanza FROM Anagrafica_Cliente WHERE Id_Cliente = ?"),
               {c.id});
    // When no row has this id, the four fields of c keep their previous values.
    if (!q.next())
        return;
    // These four fields are not in the grid columns, so they are read separately for one customer.
    c.tipoDocumento = q.value(0).toString();
    c.documentoRilasciatoA = q.value(1).toString();
    c.patenteRilasciataA = q.value(2).toString();
    c.cittadinanza = q.value(3).toString();
}

void eliminaCliente(const data::Database &db, qint64 id)
{
    db.transaction(
        [&] { db.run(QStringLiteral("DELETE FROM Anagrafica_Cliente WHERE Id_Cliente = ?"), {id}); });
}

Cliente clienteDaRiga(const QStringList &cells)
{
    // A row shorter than the grid gives empty strings for the missing cells instead of going out
    // of range.
    auto at = [&](int i) { return i < cells.size() ? cells.at(i) : QString(); };
    Cliente c;
    // Non-numeric text gives id 0.
    c.id = at(ColId).toLongLong();
    c.cliente = at(ColCliente);
    c.via = at(ColVia);
    c.citta = at(ColCitta);
    c.telefono = at(ColTelefono);
    c.cellulare = at(ColCellulare);
    c.email = at(ColEmail);
    // Only "M" maps to 0; any other text, empty included, becomes 1.
    c.sesso = at(ColSesso) == QLatin1String("M") ? 0 : 1;
    c.dataNascita = at(ColDataNascita);
    c.natoA = at(ColNatoA);
    c.foto = at(ColFoto);
    c.note = at(ColNote);
    c.codFisc = at(ColCodFisc);
    c.cartaCredito = at(ColCartaCredito);
    c.scadenzaCC = at(ColScadenzaCC);
    c.patente = at(ColPatente);
    c.categoria = at(ColCategoria);
    c.rilasciataDa = at(ColRilasciataDa);
    c.il = at(ColIl);
    c.scadenzaPatente = at(ColScadenzaPatente);
    c.foto2 = at(ColFoto2);
    c.cartaIdentita = at(ColCartaIdentita);
    c.dataIdentita = at(ColDataIdentita);
    return c;
}

int anniCompiuti(const QDate &birth, const QDate &today)
{
    if (!birth.isValid() || !today.isValid())
        return 0;
    int years = today.year() - birth.year();
    // A birthday not yet reached this year takes one year off: born on the 15th, today the 10th of
    // the same month, the difference is reduced by one.
    if (birth.month() > today.month())
        --years;
    else if (birth.month() == today.month() && birth.day() > today.day())
        --years;
    return years;
}

QString testoEta(int anni)
{
    // A positive number takes a leading blank where a negative one has its sign.
    return (anni < 0 ? QString::number(anni) : u' ' + QString::number(anni)) + QStringLiteral(" Anni ");
}

QString cartellaFoto()
{
    return data::appstate::withSeparator(
        QDir(data::appstate::state().dataFolder).filePath(QStringLiteral("Fotos")));
}

QString fotoSegnaposto()
{
    // Placeholder image used when a customer has no photo of their own.
    return cartellaFoto() + QStringLiteral("Sconosciuto.bmp");
}

QString fotoFronte(const QString &codice)
{
    return cartellaFoto() + codice + QStringLiteral(".bmp");
}

QString fotoRetro(const QString &codice)
{
    // The back side uses the same code with an "A" appended to it.
    return cartellaFoto() + codice + QStringLiteral("A.bmp");
}

QString dataDaDb(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QString s = v.toString();
    // Text that is not ten characters long is not in the stored date form and is returned
    // unchanged.
    if (s.size() != 10)
        return s;
    // "yyyy-MM-dd" turned round by hand: the registry shows five dates per customer, and a whole
    // registry goes through here on every load.
    const QChar *c = s.constData();
    auto digits = [c](int from, int n) {
        int value = 0;
        for (int i = from; i < from + n; ++i) {
            if (c[i] < u'0' || c[i] > u'9')
                return -1;
            value = value * 10 + (c[i].unicode() - u'0');
        }
        return value;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    // Anything that is not digits and dashes in the yyyy-MM-dd places, or is not a real calendar
    // date, is returned as stored.
    if (c[4] != u'-' || c[7] != u'-' || y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return s;
    // The zero date marks a date that was never set and shows as empty.
    if (QDate(y, m, d) == data::fmt::zeroDate())
        return {};
    QString out(10, Qt::Uninitialized);
    QChar *o = out.data();
    // Characters are copied by position: day from 8-9, month from 5-6, year from 0-3, giving
    // "dd/MM/yyyy".
    o[0] = c[8];
    o[1] = c[9];
    o[2] = u'/';
    o[3] = c[5];
    o[4] = c[6];
    o[5] = u'/';
    o[6] = c[0];
    o[7] = c[1];
    o[8] = c[2];
    o[9] = c[3];
    return out;
}

QVariant dataPerDb(const QString &typed, bool *ok)
{
    if (ok)
        *ok = true;
    const QString t = typed.trimmed();
    // A blank box is stored as a typed NULL, not as an empty string.
    if (t.isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    const QDate d = data::fmt::parseDate(t);
    if (!d.isValid()) {
        if (ok)
            *ok = false;
        // The unreadable text is returned with ok set to false; valori and its callers reject the
        // whole write.
        return QVariant(t);
    }
    return data::fmt::dateToDb(d);
}

} // namespace customers
