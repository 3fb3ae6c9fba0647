#include "rental/contract_list.h"

#include "data/database.h"
#include "data/money.h"
#include "data/row_reader.h"

#include <QHash>

#include <string>
#include <string_view>
#include <unordered_map>

namespace rental::lista {

namespace {

const Qt::Alignment kSinistra = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kDestra = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignVCenter;

// The join of every contract list: a contract whose customer or vehicle row is missing drops out.
// Columns in this order (the grid's columns 1..33, with Altro read before the flags and ids).
const char kSelect[] =
    "SELECT Anagrafica_Cliente.Cliente, Anagrafica_Cliente.Via, Anagrafica_Cliente.Citta, "
    "Anagrafica_Cliente.Telefono, Anagrafica_Cliente.Cellulare, Anagrafica_Cliente.Cod_Fisc, "
    "Noleggio_Veicolo.Data_Uscita, Noleggio_Veicolo.Ora_Uscita, Noleggio_Veicolo.Km_Inizio, "
    "Noleggio_Veicolo.Data_ora_Rientro_pattuito, Noleggio_Veicolo.Data_Rientro_Effettivo, "
    "Noleggio_Veicolo.Ora_Rientro_effettivo, Noleggio_Veicolo.Km_Finali, Noleggio_Veicolo.Km_Percorsi, "
    "Noleggio_Veicolo.Dichiaro_che, Noleggio_Veicolo.Tariffa_Noleggio, Noleggio_Veicolo.Per_Giorni, "
    "Noleggio_Veicolo.Spese_accessorie, Noleggio_Veicolo.Totale_complessivo, "
    "Noleggio_Veicolo.Modalita_Pagamento, "
    "Noleggio_Veicolo.Saldo_alla_consegna, Noleggio_Veicolo.Deposito_Cauzionale, Noleggio_Veicolo.Il, "
    "Noleggio_Veicolo.Mezzo, Veicoli_anagrafica.Marca, Veicoli_anagrafica.Modello, Veicoli_anagrafica.Targa, "
    "Veicoli_anagrafica.Altro, Noleggio_Veicolo.Uscita, Noleggio_Veicolo.Consegnata, "
    "Anagrafica_Cliente.Id_Cliente, Noleggio_Veicolo.Id_Noleggio, Veicoli_anagrafica.Id_Veicolo "
    "FROM Anagrafica_Cliente INNER JOIN (Veicoli_anagrafica INNER JOIN Noleggio_Veicolo "
    "ON Veicoli_anagrafica.Id_Veicolo = Noleggio_Veicolo.Id_Rel_Noleggio) "
    "ON Anagrafica_Cliente.Id_Cliente = Noleggio_Veicolo.Id_relazione_cliente";

// Open contracts first (Consegnata false), then by customer name as a person reads it.
const char kOrdine[] = " ORDER BY CASE WHEN COALESCE(Noleggio_Veicolo.Consegnata, 0) = 0 THEN 0 ELSE 1 END, "
                       "UPPER(Anagrafica_Cliente.Cliente), Noleggio_Veicolo.Id_Noleggio";

enum Q : int {
    QCliente,
    QVia,
    QCitta,
    QTelefono,
    QCellulare,
    QCodFisc,
    QDataUscita,
    QOraUscita,
    QKmInizio,
    QRientro,
    QDataRientro,
    QOraRientro,
    QKmFinali,
    QKmPercorsi,
    QDichiaro,
    QTariffa,
    QGiorni,
    QSpese,
    QTotale,
    QPagamento,
    QSaldo,
    QDeposito,
    QIl,
    QMezzo,
    QMarca,
    QModello,
    QTarga,
    QAltro,
    QUscita,
    QConsegnata,
    QIdCliente,
    QIdNoleggio,
    QIdVeicolo,
};

struct HashVista
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The same text met again reuses the one QString already made (implicit sharing): dates, hours,
// places, payment methods repeat across thousands of contracts and then cost one cell header each.
class Condivisi
{
public:
    template <typename Converti> const QString &get(QByteArrayView v, Converti converti)
    {
        const std::string_view chiave(v.data(), size_t(v.size()));
        auto it = m_mappa.find(chiave);
        if (it == m_mappa.end())
            it = m_mappa.emplace(std::string(chiave), converti(v)).first;
        return it->second;
    }

private:
    std::unordered_map<std::string, QString, HashVista, std::equal_to<>> m_mappa;
};

QString testoUtf8(QByteArrayView v)
{
    return QString::fromUtf8(v);
}

// "YYYY-MM-DD..." -> "DD/MM/YYYY" (+ " HH:MM" when asked); the zero date and anything unreadable
// give an empty cell.
QString dataIso(QByteArrayView v, bool conOra)
{
    if (v.size() < 10 || v[4] != '-' || v[7] != '-')
        return QString::fromUtf8(v);
    if (v.first(10) == QByteArrayView("1899-12-30"))
        return {};
    QString out;
    out.resize(conOra ? 16 : 10);
    QChar *o = out.data();
    const char src[10] = {v[8], v[9], '/', v[5], v[6], '/', v[0], v[1], v[2], v[3]};
    for (int i = 0; i < 10; ++i)
        o[i] = QLatin1Char(src[i]);
    if (conOra) {
        const char ora[6] = {' ', v.size() >= 13 ? v[11] : '0', v.size() >= 13 ? v[12] : '0',
                             ':', v.size() >= 16 ? v[14] : '0', v.size() >= 16 ? v[15] : '0'};
        for (int i = 0; i < 6; ++i)
            o[10 + i] = QLatin1Char(ora[i]);
    }
    return out;
}

class Costruttore
{
public:
    Costruttore()
    {
        m_lista.griglia.colonne = NumColonne;
        m_lista.griglia.palette = {Stile{coloreRosaChiuso(), {}, false},
                                   Stile{coloreVerdeAperto(), {}, false}};
    }

    void riserva(size_t righe)
    {
        m_lista.griglia.celle.reserve(righe * NumColonne);
        m_lista.griglia.stili.reserve(righe);
    }

    void aggiungi(const data::RowReader &r)
    {
        Griglia &g = m_lista.griglia;
        const size_t base = g.celle.size();
        g.celle.resize(base + NumColonne);
        QString *c = g.celle.data() + base;

        // Customer and vehicle texts are read once per customer and per vehicle.
        const qint64 idCliente = r.toInt64(QIdCliente);
        auto ic = m_clienti.constFind(idCliente);
        if (ic == m_clienti.cend())
            ic = m_clienti.insert(idCliente, {QString::fromUtf8(r.utf8(QCliente)).trimmed(), r.text(QVia),
                                              r.text(QCitta), r.text(QTelefono), r.text(QCellulare),
                                              r.text(QCodFisc), QString::number(idCliente)});
        for (int i = 0; i < 6; ++i)
            c[ColCliente + i] = (*ic)[size_t(i)];
        c[ColIdCliente] = (*ic)[6];

        const qint64 idVeicolo = r.toInt64(QIdVeicolo);
        auto iv = m_veicoli.constFind(idVeicolo);
        if (iv == m_veicoli.cend())
            iv = m_veicoli.insert(idVeicolo, {r.text(QMarca), r.text(QModello), r.text(QTarga),
                                              r.text(QAltro), QString::number(idVeicolo)});
        c[ColMarca] = (*iv)[0];
        c[ColModello] = (*iv)[1];
        c[ColTarga] = (*iv)[2];
        c[ColAltro] = (*iv)[3];
        c[ColIdVeicolo] = (*iv)[4];

        auto data = [](QByteArrayView v) { return dataIso(v, false); };
        c[ColDataUscita] = m_condivisi[ColDataUscita].get(r.utf8(QDataUscita), data);
        c[ColOraUscita] = m_condivisi[ColOraUscita].get(r.utf8(QOraUscita), testoUtf8);
        c[ColKmInizio] = numero(r.toInt64(QKmInizio));
        c[ColRientroPattuito] = m_condivisi[ColRientroPattuito].get(
            r.utf8(QRientro), [](QByteArrayView v) { return dataIso(v, true); });
        c[ColDataRientro] = m_condivisi[ColDataRientro].get(r.utf8(QDataRientro), data);
        c[ColOraRientro] = m_condivisi[ColOraRientro].get(r.utf8(QOraRientro), testoUtf8);
        c[ColKmFinali] = numero(r.toInt64(QKmFinali));
        c[ColKmPercorsi] = numero(r.toInt64(QKmPercorsi));
        c[ColDichiaro] = m_condivisi[ColDichiaro].get(r.utf8(QDichiaro), testoUtf8);
        c[ColTariffa] = valuta(r.toInt64(QTariffa));
        c[ColGiorni] = numero(r.toInt64(QGiorni));
        c[ColSpese] = valuta(r.toInt64(QSpese));
        c[ColTotale] = valuta(r.toInt64(QTotale));
        c[ColPagamento] = m_condivisi[ColPagamento].get(r.utf8(QPagamento), testoUtf8);
        c[ColSaldo] = valuta(r.toInt64(QSaldo));
        c[ColDeposito] = valuta(r.toInt64(QDeposito));
        c[ColIl] = m_condivisi[ColIl].get(r.utf8(QIl), data);
        c[ColMezzo] = m_condivisi[ColMezzo].get(r.utf8(QMezzo), testoUtf8);
        c[ColUscita] = r.toInt64(QUscita) != 0 ? m_si : m_no;
        const bool chiuso = r.toInt64(QConsegnata) != 0;
        c[ColConsegnata] = chiuso ? m_si : m_no;
        c[ColIdNoleggio] = QString::number(r.toInt64(QIdNoleggio));

        if (chiuso) {
            c[ColMarcatore] = m_c;
            ++m_lista.contatori.chiusi;
        } else {
            ++m_lista.contatori.inEssere;
        }
        g.stili.push_back({g.righe, ColMarcatore, chiuso ? 0 : 1});
        ++g.righe;
        ++m_lista.contatori.totali;
    }

    Lista prendi() { return std::move(m_lista); }

private:
    QString numero(qint64 n)
    {
        // Small numbers (days, zero kilometres) repeat on most rows.
        if (n >= 0 && n < qint64(std::size(m_piccoli))) {
            QString &s = m_piccoli[n];
            if (s.isNull())
                s = QString::number(n);
            return s;
        }
        return QString::number(n);
    }

    const QString &valuta(qint64 unita)
    {
        auto it = m_valute.find(unita);
        if (it == m_valute.end())
            it = m_valute.emplace(unita, data::Money::fromUnits(unita).toCurrency()).first;
        return it->second;
    }

    Lista m_lista;
    QHash<qint64, std::array<QString, 7>> m_clienti;
    QHash<qint64, std::array<QString, 5>> m_veicoli;
    std::array<Condivisi, NumColonne> m_condivisi;
    std::unordered_map<qint64, QString> m_valute;
    QString m_piccoli[1000];
    const QString m_si = QStringLiteral("Sì");
    const QString m_no = QStringLiteral("No");
    const QString m_c = QStringLiteral("C");
};

} // namespace

const std::array<ColonnaLayout, NumColonne> &layout()
{
    static const std::array<ColonnaLayout, NumColonne> l = {{
        {QString(), 450, kCentro, Formato::Testo},
        {QStringLiteral("Cliente"), 2000, kSinistra, Formato::Testo},
        {QStringLiteral("Via"), 1900, kSinistra, Formato::Testo},
        {QStringLiteral("Città"), 1700, kSinistra, Formato::Testo},
        {QStringLiteral("Telefono"), 1500, kSinistra, Formato::Testo},
        {QStringLiteral("Cellulare"), 1500, kSinistra, Formato::Testo},
        {QStringLiteral("Codice Fiscale"), 2300, kSinistra, Formato::Testo},
        {QStringLiteral("Data Uscita"), 1300, kDestra, Formato::Data},
        {QStringLiteral("Ora Uscita"), 1300, kDestra, Formato::Ora},
        {QStringLiteral("Km Inizio"), 1100, kDestra, Formato::Numero},
        {QStringLiteral("Data Ora Rientro Pattuito"), 2320, kDestra, Formato::DataOra},
        {QStringLiteral("Data Rientro Effet."), 2100, kDestra, Formato::Data},
        {QStringLiteral("Ora Rientro Effet."), 1800, kDestra, Formato::Ora},
        {QStringLiteral("Km Finali"), 1100, kDestra, Formato::Numero},
        {QStringLiteral("Km Percorsi"), 1300, kDestra, Formato::Numero},
        {QStringLiteral("Dichiaro Che"), 2800, kSinistra, Formato::Testo},
        {QStringLiteral("Tariffa Noleggio"), 1600, kDestra, Formato::Valuta},
        {QStringLiteral("N. Giorni"), 1200, kDestra, Formato::Numero},
        {QStringLiteral("Spese Accessorie"), 1800, kDestra, Formato::Valuta},
        {QStringLiteral("Totale "), 1800, kDestra, Formato::Valuta},
        {QStringLiteral("Modalita Pagam."), 1650, kSinistra, Formato::Testo},
        {QStringLiteral("Saldo alla Consegna"), 1800, kDestra, Formato::Valuta},
        {QStringLiteral("Deposito Cauzion."), 1900, kDestra, Formato::Valuta},
        {QStringLiteral("Il"), 1300, kDestra, Formato::Data},
        {QStringLiteral("Mezzo"), 1900, kSinistra, Formato::Testo},
        {QStringLiteral("Marca"), 1900, kSinistra, Formato::Testo},
        {QStringLiteral("Modello"), 1900, kSinistra, Formato::Testo},
        {QStringLiteral("Targa"), 1300, kSinistra, Formato::Testo},
        {QStringLiteral("Uscita"), 1000, kCentro, Formato::SiNo},
        {QStringLiteral("Consegnata"), 1300, kCentro, Formato::SiNo},
        {QStringLiteral("Id Cliente"), 0, kSinistra, Formato::Numero},
        {QStringLiteral("Id Noleggio"), 0, kSinistra, Formato::Numero},
        {QStringLiteral("Id Veicolo"), 0, kSinistra, Formato::Numero},
        {QString(), 0, kSinistra, Formato::Testo},
    }};
    return l;
}

QStringList intestazioni()
{
    QStringList h;
    for (const auto &c : layout())
        h << c.intestazione;
    return h;
}

QString tooltipGriglia()
{
    return QStringLiteral(
        "Doppio Click=Consegna Veicolo/Modifica contratto, Tasto destro=Prolunga contratto");
}

Lista carica_clienti(const data::Database &db, const QString &testo)
{
    QString sql = QString::fromLatin1(kSelect);
    QVariantList params;
    if (!testo.isEmpty()) {
        const QString like = QLatin1String(data::kLikeContains);
        sql += QStringLiteral(" WHERE Anagrafica_Cliente.Cliente ") + like +
               QStringLiteral(" OR Veicoli_anagrafica.Targa ") + like;
        params = {data::escapeLike(testo), data::escapeLike(testo)};
    }
    sql += QString::fromLatin1(kOrdine);
    Costruttore k;
    if (testo.isEmpty()) {
        // One allocation for the whole list: the count is cheap next to the join.
        k.riserva(size_t(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toLongLong()));
    }
    data::RowReader r(db, sql, params);
    while (r.next())
        k.aggiungi(r);
    return k.prendi();
}

Lista contratti_per_id(const data::Database &db, const QList<qint64> &ids)
{
    Costruttore k;
    k.riserva(size_t(ids.size()));
    // In slices, so that no engine's limit on bound parameters is ever reached.
    constexpr qsizetype kFetta = 500;
    for (qsizetype i = 0; i < ids.size(); i += kFetta) {
        const qsizetype n = std::min(kFetta, ids.size() - i);
        QString sql =
            QString::fromLatin1(kSelect) + QStringLiteral(" WHERE Noleggio_Veicolo.Id_Noleggio IN (");
        QVariantList params;
        for (qsizetype j = 0; j < n; ++j) {
            sql += j == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            params << QVariant::fromValue<qlonglong>(ids.at(i + j));
        }
        sql += QLatin1Char(')');
        data::RowReader r(db, sql, params);
        while (r.next())
            k.aggiungi(r);
    }
    Lista trovati = k.prendi();
    Griglia &g = trovati.griglia;

    // Back into the order given; an id given twice shows once.
    QHash<qint64, int> riga;
    for (int i = 0; i < g.righe; ++i)
        riga.insert(g.testo(i, ColIdNoleggio).toLongLong(), i);
    Lista out;
    out.contatori = {};
    out.griglia.colonne = NumColonne;
    out.griglia.palette = g.palette;
    out.griglia.celle.reserve(g.celle.size());
    QSet<qint64> visti;
    for (qint64 id : ids) {
        const auto it = riga.constFind(id);
        if (it == riga.cend() || visti.contains(id))
            continue;
        visti.insert(id);
        const int da = *it;
        for (int c = 0; c < NumColonne; ++c)
            out.griglia.celle.push_back(std::move(g.celle[size_t(da) * NumColonne + c]));
        const bool chiuso =
            out.griglia.celle[size_t(out.griglia.righe) * NumColonne + ColConsegnata] == QStringLiteral("Sì");
        out.griglia.stili.push_back({out.griglia.righe, ColMarcatore, chiuso ? 0 : 1});
        ++out.griglia.righe;
        ++out.contatori.totali;
        ++(chiuso ? out.contatori.chiusi : out.contatori.inEssere);
    }
    return out;
}

bool rigaChiusa(const Griglia &griglia, int riga)
{
    if (riga < 0 || riga >= griglia.righe || griglia.colonne <= ColConsegnata)
        return false;
    return griglia.testo(riga, ColConsegnata) == QStringLiteral("Sì");
}

} // namespace rental::lista
