#include "deadlines/deadline_store.h"

#include "data/database.h"
#include "data/format.h"
#include "data/row_reader.h"

namespace deadlines {

namespace {

// Columns of the searches, in this order; the grid's columns 1..14 follow from them.
const char kSelect[] =
    "SELECT Anagrafica_Cliente.Cliente, Anagrafica_Cliente.Via, Anagrafica_Cliente.Telefono, "
    "Anagrafica_Cliente.Cellulare, Noleggio_Veicolo.Data_Uscita, Noleggio_Veicolo.Ora_Uscita, "
    "Veicoli_anagrafica.Marca, Veicoli_anagrafica.Modello, Veicoli_anagrafica.Targa, "
    "Noleggio_Veicolo.Data_ora_Rientro_pattuito, Noleggio_Veicolo.Consegnata, Noleggio_Veicolo.Id_Noleggio, "
    "Noleggio_Veicolo.Id_relazione_cliente, Noleggio_Veicolo.Id_Rel_Noleggio "
    "FROM Veicoli_anagrafica INNER JOIN (Anagrafica_Cliente INNER JOIN Noleggio_Veicolo "
    "ON Anagrafica_Cliente.Id_Cliente = Noleggio_Veicolo.Id_relazione_cliente) "
    "ON Veicoli_anagrafica.Id_Veicolo = Noleggio_Veicolo.Id_Rel_Noleggio ";
const char kOrdine[] =
    " ORDER BY Noleggio_Veicolo.Data_ora_Rientro_pattuito NULLS FIRST, Noleggio_Veicolo.Id_Noleggio";

enum Q : int {
    QCliente,
    QVia,
    QTelefono,
    QCellulare,
    QDataUscita,
    QOraUscita,
    QMarca,
    QModello,
    QTarga,
    QRientro,
    QConsegnata,
    QIdNoleggio,
    QIdCliente,
    QIdVeicolo,
};

// Stored dates as the grids show them: "YYYY-MM-DD" -> "DD/MM/YYYY", "YYYY-MM-DD HH:MM" ->
// "DD/MM/YYYY HH:MM"; the engine's zero date (a date not yet known) gives an empty cell; a text in
// no known form is shown as it stands.
QString data(QByteArrayView v)
{
    const bool iso = v.size() >= 10 && v[4] == '-' && v[7] == '-';
    if (!iso)
        return QString::fromUtf8(v);
    if (v.startsWith(QByteArrayView("1899-12-30")))
        return QString();
    const char giorno[10] = {v[8], v[9], '/', v[5], v[6], '/', v[0], v[1], v[2], v[3]};
    QString out = QString::fromLatin1(giorno, 10);
    if (v.size() >= 16 && v[10] == ' ')
        out += QLatin1Char(' ') + QString::fromLatin1(v.sliced(11, 5));
    return out;
}

// The first bound of a day: every stored value of that day (date alone or date and hour) sorts at
// or after it, every value of the day before sorts before it.
QString inizioGiorno(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

Righe leggi(const data::Database &db, const QString &sql, const QVariantList &params)
{
    Righe out;
    out.colonne = NumColonne;
    data::RowReader r(db, QString::fromLatin1(kSelect) + sql + QString::fromLatin1(kOrdine), params);
    while (r.next()) {
        out.celle.resize(out.celle.size() + NumColonne);
        QString *c = out.celle.data() + size_t(out.righe) * NumColonne;
        c[ColCliente] = r.text(QCliente).trimmed();
        c[ColVia] = r.text(QVia);
        c[ColTelefono] = r.text(QTelefono);
        c[ColCellulare] = r.text(QCellulare);
        c[ColDataUscita] = data(r.utf8(QDataUscita));
        c[ColOraUscita] = r.text(QOraUscita);
        c[ColMarca] = r.text(QMarca);
        c[ColModello] = r.text(QModello);
        c[ColTarga] = r.text(QTarga);
        c[ColRientroPattuito] = data(r.utf8(QRientro));
        c[ColIdNoleggio] = r.text(QIdNoleggio);
        c[ColIdCliente] = r.text(QIdCliente);
        c[ColIdVeicolo] = r.text(QIdVeicolo);
        out.consegnata.push_back(r.toInt64(QConsegnata) != 0);
        ++out.righe;
    }
    return out;
}

QStringList distinti(const data::Database &db, const QString &sql)
{
    QStringList out;
    data::RowReader r(db, sql);
    while (r.next())
        if (!r.isNull(0))
            out << r.text(0);
    return out;
}

} // namespace

Righe contrattiInScadenza(const data::Database &db, const QDate &da, const QDate &a, bool contrattoAttivo)
{
    // Half-open day ranges on the stored ISO texts: from the first instant of `da` up to, not
    // including, the first instant of the day after `a`. The agreed return carries an hour, the
    // actual return a date alone; the same bounds serve both.
    const QVariantList bounds{inizioGiorno(da), inizioGiorno(a.addDays(1))};
    if (contrattoAttivo)
        return leggi(db,
                     QStringLiteral("WHERE Noleggio_Veicolo.Data_ora_Rientro_pattuito >= ? "
                                    "AND Noleggio_Veicolo.Data_ora_Rientro_pattuito < ? "
                                    "AND Noleggio_Veicolo.Consegnata = 0"),
                     bounds);
    return leggi(db,
                 QStringLiteral("WHERE Noleggio_Veicolo.Data_Rientro_Effettivo >= ? "
                                "AND Noleggio_Veicolo.Data_Rientro_Effettivo < ? "
                                "AND Noleggio_Veicolo.Consegnata = -1"),
                 bounds);
}

Righe contrattiPerTarga(const data::Database &db, const QString &targa, bool contrattoAttivo)
{
    return leggi(db, QStringLiteral("WHERE Veicoli_anagrafica.Targa = ? AND Noleggio_Veicolo.Consegnata = ?"),
                 {targa.trimmed(), data::fmt::yesNo(!contrattoAttivo)});
}

Righe contrattiPerCliente(const data::Database &db, const QString &cliente, bool inEssere)
{
    Q_UNUSED(inEssere);
    return leggi(db,
                 QStringLiteral("WHERE LOWER(Anagrafica_Cliente.Cliente) ") +
                     QLatin1String(data::kLikeContainsAnyCase) +
                     QStringLiteral(" AND Noleggio_Veicolo.Consegnata = 0"),
                 {data::escapeLike(cliente)});
}

QStringList targhe(const data::Database &db)
{
    return distinti(
        db, QStringLiteral("SELECT DISTINCT Targa FROM Veicoli_anagrafica ORDER BY Targa ASC NULLS FIRST"));
}

QStringList clienti(const data::Database &db)
{
    // In any case, as every other list of customers ("d'Amico" among the D, not after "Zeta"); the
    // DISTINCT goes inside because a server refuses to order a DISTINCT by what it does not select.
    return distinti(db,
                    QStringLiteral("SELECT Cliente FROM (SELECT DISTINCT Cliente FROM Anagrafica_Cliente) "
                                   "AS c ORDER BY LOWER(Cliente) NULLS FIRST, Cliente"));
}

std::vector<Scadenza> scadenzeAnno(const data::Database &db, int anno)
{
    std::vector<Scadenza> out;
    // The first instant of the next year is left out: a return due at midnight on New Year's Day
    // belongs to the next year's calendar, not to 1 January of this one.
    data::RowReader r(db,
                      QStringLiteral("SELECT Data_ora_Rientro_pattuito, Consegnata FROM Noleggio_Veicolo "
                                     "WHERE Data_ora_Rientro_pattuito >= ? AND Data_ora_Rientro_pattuito < ? "
                                     "AND (Consegnata = 0 OR Consegnata = -1) "
                                     "ORDER BY Data_ora_Rientro_pattuito"),
                      {inizioGiorno(QDate(anno, 1, 1)), inizioGiorno(QDate(anno + 1, 1, 1))});
    while (r.next()) {
        const QByteArrayView v = r.utf8(0);
        if (v.size() < 10)
            continue;
        auto numero = [&](int da, int n) {
            int x = 0;
            for (int i = da; i < da + n; ++i) {
                if (v[i] < '0' || v[i] > '9')
                    return -1;
                x = x * 10 + (v[i] - '0');
            }
            return x;
        };
        const QDate giorno(numero(0, 4), numero(5, 2), numero(8, 2));
        if (giorno.isValid())
            out.push_back({giorno, r.toInt64(1) != 0});
    }
    return out;
}

Righe contrattiDelGiorno(const data::Database &db, const QDate &giorno)
{
    Righe out;
    out.colonne = NumColonneGiorno;
    data::RowReader r(
        db,
        QStringLiteral(
            "SELECT Noleggio_Veicolo.Id_relazione_cliente, Noleggio_Veicolo.Id_Rel_Noleggio, "
            "Veicoli_anagrafica.Marca, Veicoli_anagrafica.Modello, Veicoli_anagrafica.Targa, "
            "Noleggio_Veicolo.Data_Uscita, Noleggio_Veicolo.Data_ora_Rientro_pattuito, "
            "Noleggio_Veicolo.Per_Giorni, Anagrafica_Cliente.Cliente, Anagrafica_Cliente.Data_Nascita, "
            "Anagrafica_Cliente.Cellulare, Noleggio_Veicolo.Consegnata "
            "FROM Veicoli_anagrafica INNER JOIN (Noleggio_Veicolo INNER JOIN Anagrafica_Cliente "
            "ON Noleggio_Veicolo.Id_relazione_cliente = Anagrafica_Cliente.Id_Cliente) "
            "ON Veicoli_anagrafica.Id_Veicolo = Noleggio_Veicolo.Id_Rel_Noleggio "
            "WHERE Noleggio_Veicolo.Data_ora_Rientro_pattuito >= ? "
            "AND Noleggio_Veicolo.Data_ora_Rientro_pattuito < ? "
            "ORDER BY Noleggio_Veicolo.Data_ora_Rientro_pattuito, "
            "Noleggio_Veicolo.Data_Rientro_Effettivo NULLS FIRST, Noleggio_Veicolo.Id_Noleggio"),
        {inizioGiorno(giorno), inizioGiorno(giorno.addDays(1))});
    const QString c = QStringLiteral("C");
    while (r.next()) {
        out.celle.resize(out.celle.size() + NumColonneGiorno);
        QString *cella = out.celle.data() + size_t(out.righe) * NumColonneGiorno;
        const bool consegnata = r.toInt64(11) != 0;
        if (consegnata)
            cella[GioMarcatore] = c;
        cella[GioCliente] = r.text(8).trimmed();
        cella[GioDataNascita] = data(r.utf8(9));
        cella[GioCellulare] = r.text(10);
        cella[GioMarca] = r.text(2);
        cella[GioModello] = r.text(3);
        cella[GioTarga] = r.text(4);
        cella[GioDataUscita] = data(r.utf8(5));
        cella[GioRientro] = data(r.utf8(6));
        cella[GioGiorni] = r.isNull(7) ? QString() : r.text(7);
        cella[GioIdCliente] = r.text(0);
        cella[GioIdVeicolo] = r.text(1);
        out.consegnata.push_back(consegnata);
        ++out.righe;
    }
    return out;
}

} // namespace deadlines
