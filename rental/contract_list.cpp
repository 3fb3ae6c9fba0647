/*
 * Builds the contract lists of the rental screens from one join, kSelect, narrowed by a WHERE
 * clause that differs per search. Costruttore turns each row into NumColonne text cells of one
 * flat Griglia, and caches repeated customers, vehicles, texts, dates and amounts so that equal
 * cells share one QString. When all rows are in, it reorders them in place and hands out the Lista
 * with styles and counters. A Costruttore is used once, in this order: optionally riserva, then
 * aggiungi for each row, then one ordering, then prendi or prendiSenzaColori. layout gives each
 * column's header, width, alignment and format in the same column order the cells are written.
 */
#include "rental/contract_list.h"

#include "data/database.h"
#include "data/format.h"
#include "data/money.h"
#include "data/row_reader.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <numeric>

#include <string>
#include <string_view>
#include <unordered_map>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

// Positions of kSelect's 33 columns; adding or moving a column in the query means changing this
// enum in step.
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

// is_transparent lets the map be searched with a string_view, so no std::string is built just to
// look up a cell.
struct HashVista
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The same text met again reuses the one QString already made (implicit sharing): payment methods,
// places, declarations repeat across thousands of contracts and then cost one cell header each.
class Condivisi
{
public:
    // The returned reference stays valid while the map lives, because unordered_map never moves
    // its elements on rehash; callers copy it into a cell, which shares its data.
    const QString &get(QByteArrayView v)
    {
        const std::string_view chiave(v.data(), size_t(v.size()));
        auto it = m_mappa.find(chiave);
        if (it == m_mappa.end())
            it = m_mappa.emplace(std::string(chiave), QString::fromUtf8(v)).first;
        return it->second;
    }

private:
    std::unordered_map<std::string, QString, HashVista, std::equal_to<>> m_mappa;
};

// A list of 100 000 contracts holds 3.4 million cells: on Linux, ask for huge pages for them, so that
// filling the block costs a few hundred page faults instead of twenty thousand.
void pagineGrandi(void *inizio, size_t byte)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kPagina = 4096;
    // Start rounded up and end rounded down to 4096 bytes so that madvise gets page-aligned
    // bounds: start 0x1010 with 0x3000 bytes gives 0x2000..0x4000. The result of madvise is
    // ignored, and a range under one page is skipped.
    const uintptr_t da = (reinterpret_cast<uintptr_t>(inizio) + kPagina - 1) & ~(kPagina - 1);
    const uintptr_t a = (reinterpret_cast<uintptr_t>(inizio) + byte) & ~(kPagina - 1);
    if (a > da)
        madvise(reinterpret_cast<void *>(da), a - da, MADV_HUGEPAGE);
#else
    Q_UNUSED(inizio);
    Q_UNUSED(byte);
#endif
}

// Reads n ASCII digits from position da, for example "2026" gives 2026, and returns -1 on any
// other character; the caller must make sure da + n is within v.
int cifre(QByteArrayView v, int da, int n)
{
    int out = 0;
    for (int i = da; i < da + n; ++i) {
        const char c = v[i];
        if (c < '0' || c > '9')
            return -1;
        out = out * 10 + (c - '0');
    }
    return out;
}

// Dates and hours as the list shows them, each distinct value made once: "YYYY-MM-DD" ->
// "DD/MM/YYYY", "YYYY-MM-DD HH:MM" -> "DD/MM/YYYY HH:MM", "HH:MM" as it is. The zero date gives an
// empty cell; a stored text in no known form is shown as it stands.
class Date
{
public:
    const QString &data(QByteArrayView v)
    {
        const int k = chiaveData(v);
        // Only texts of 10, 16 or 19 characters are read as dates, and only their first ten
        // characters count. "2026-03-05" becomes "05/03/2026".
        if (k < 0 || (v.size() != 10 && v.size() != 16 && v.size() != 19))
            return m_altro.get(v);
        auto it = m_date.constFind(k);
        if (it == m_date.cend())
            it = m_date.insert(k, k == kZero ? QString() : giorno(v));
        return *it;
    }

    const QString &dataOra(QByteArrayView v)
    {
        const int k = chiaveData(v);
        // Hours at positions 11-12 and minutes at 14-15 after a ':' at 13. The key counts minutes
        // since the day's key, so "2026-03-05 14:30" is cached once as "05/03/2026 14:30"; a
        // 19-character text loses its seconds.
        const int h = v.size() == 16 || v.size() == 19 ? cifre(v, 11, 2) : -1;
        const int m = h >= 0 && v[13] == ':' ? cifre(v, 14, 2) : -1;
        if (k < 0 || h < 0 || m < 0)
            return v.size() == 10 && k >= 0 ? data(v) : m_altro.get(v);
        const qint64 chiave = qint64(k) * 1440 + h * 60 + m;
        auto it = m_dateOre.constFind(chiave);
        if (it == m_dateOre.cend())
            it = m_dateOre.insert(chiave, k == kZero ? QString()
                                                     : giorno(v) + QLatin1Char(' ') +
                                                           QString::fromLatin1(v.sliced(11, 5)));
        return *it;
    }

    const QString &ora(QByteArrayView v)
    {
        const int h = v.size() == 5 && v[2] == ':' ? cifre(v, 0, 2) : -1;
        const int m = h >= 0 ? cifre(v, 3, 2) : -1;
        // Only "HH:MM" from 00:00 to 23:59 is cached, in slot h*60+m of m_ore; a null slot means
        // it has not been made yet.
        if (h < 0 || m < 0 || h > 23 || m > 59)
            return m_altro.get(v);
        QString &s = m_ore[size_t(h * 60 + m)];
        if (s.isNull())
            s = QString::fromLatin1(v);
        return s;
    }

private:
    // chiaveData's formula applied to "1899-12-30": (y*13 + m)*32 + d.
    static constexpr int kZero = (1899 * 13 + 12) * 32 + 30;

    static int chiaveData(QByteArrayView v)
    {
        if (v.size() < 10 || v[4] != '-' || v[7] != '-')
            return -1;
        const int y = cifre(v, 0, 4), m = cifre(v, 5, 2), d = cifre(v, 8, 2);
        if (y < 0 || m < 0 || d < 0)
            return -1;
        return (y * 13 + m) * 32 + d;
    }

    static QString giorno(QByteArrayView v)
    {
        const char c[10] = {v[8], v[9], '/', v[5], v[6], '/', v[0], v[1], v[2], v[3]};
        return QString::fromLatin1(c, 10);
    }

    QHash<int, QString> m_date;
    QHash<qint64, QString> m_dateOre;
    std::array<QString, 1440> m_ore;
    Condivisi m_altro;
};

// Fills a Lista from the rows of kSelect in the order read, then puts them in the order wanted.
class Costruttore
{
public:
    // Palette index 0 (rose) is for closed contracts and index 1 (green) for open ones; prendi
    // picks between them.
    Costruttore()
    {
        m_lista.griglia.colonne = NumColonne;
        m_lista.griglia.palette = {Stile{coloreRosaChiuso(), {}, false},
                                   Stile{coloreVerdeAperto(), {}, false}};
    }

    // Makes room for `righe` rows at once: one allocation, cleared in one pass.
    void riserva(size_t righe, size_t clienti = 0, size_t veicoli = 0)
    {
        // The customer and vehicle counts are only hints; 0 leaves those caches to grow.
        m_indiceCliente.reserve(qsizetype(clienti));
        m_clienti.reserve(clienti);
        m_indiceVeicolo.reserve(qsizetype(veicoli));
        m_veicoli.reserve(veicoli);
        auto &celle = m_lista.griglia.celle;
        celle.reserve(righe * NumColonne);
        // The huge-page advice is given after reserve and before resize, so it covers the block
        // before resize first touches it by building the empty QStrings.
        pagineGrandi(celle.data(), celle.capacity() * sizeof(QString));
        celle.resize(righe * NumColonne);
        m_righe.reserve(righe);
    }

    void aggiungi(const data::RowReader &r)
    {
        Griglia &g = m_lista.griglia;
        const size_t base = size_t(g.righe) * NumColonne;
        // Grows row by row when riserva was skipped or the counts fell short, for example when
        // contracts are added between the count and the join.
        if (g.celle.size() < base + NumColonne)
            g.celle.resize(base + NumColonne);
        QString *c = g.celle.data() + base;

        // Customer and vehicle texts are read once per customer and per vehicle.
        const qint64 idCliente = r.toInt64(QIdCliente);
        // The first row of a customer decides its texts; later rows of the same id reuse them. The
        // name is trimmed, and the id is also kept as text for its column.
        auto ic = m_indiceCliente.constFind(idCliente);
        if (ic == m_indiceCliente.cend()) {
            ic = m_indiceCliente.insert(idCliente, int(m_clienti.size()));
            m_clienti.push_back({QString::fromUtf8(r.utf8(QCliente)).trimmed(), r.text(QVia), r.text(QCitta),
                                 r.text(QTelefono), r.text(QCellulare), r.text(QCodFisc),
                                 QString::number(idCliente)});
        }
        const auto &cliente = m_clienti[size_t(*ic)];
        // The six customer texts go into six consecutive columns from ColCliente, so those columns
        // must stay adjacent and in this order.
        for (int i = 0; i < 6; ++i)
            c[ColCliente + i] = cliente[size_t(i)];
        c[ColIdCliente] = cliente[6];

        const qint64 idVeicolo = r.toInt64(QIdVeicolo);
        auto iv = m_indiceVeicolo.constFind(idVeicolo);
        if (iv == m_indiceVeicolo.cend()) {
            iv = m_indiceVeicolo.insert(idVeicolo, int(m_veicoli.size()));
            m_veicoli.push_back({r.text(QMarca), r.text(QModello), r.text(QTarga), r.text(QAltro),
                                 QString::number(idVeicolo)});
        }
        const auto &veicolo = m_veicoli[size_t(*iv)];
        c[ColMarca] = veicolo[0];
        c[ColModello] = veicolo[1];
        c[ColTarga] = veicolo[2];
        c[ColAltro] = veicolo[3];
        c[ColIdVeicolo] = veicolo[4];

        c[ColDataUscita] = m_date.data(r.utf8(QDataUscita));
        c[ColOraUscita] = m_date.ora(r.utf8(QOraUscita));
        c[ColKmInizio] = numero(r.toInt64(QKmInizio));
        c[ColRientroPattuito] = m_date.dataOra(r.utf8(QRientro));
        c[ColDataRientro] = m_date.data(r.utf8(QDataRientro));
        c[ColOraRientro] = m_date.ora(r.utf8(QOraRientro));
        c[ColKmFinali] = numero(r.toInt64(QKmFinali));
        c[ColKmPercorsi] = numero(r.toInt64(QKmPercorsi));
        c[ColDichiaro] = m_testi.get(r.utf8(QDichiaro));
        c[ColTariffa] = valuta(r.toInt64(QTariffa));
        c[ColGiorni] = numero(r.toInt64(QGiorni));
        c[ColSpese] = valuta(r.toInt64(QSpese));
        c[ColTotale] = valuta(r.toInt64(QTotale));
        c[ColPagamento] = m_testi.get(r.utf8(QPagamento));
        c[ColSaldo] = valuta(r.toInt64(QSaldo));
        c[ColDeposito] = valuta(r.toInt64(QDeposito));
        c[ColIl] = m_date.data(r.utf8(QIl));
        c[ColMezzo] = m_testi.get(r.utf8(QMezzo));
        // m_si and m_no are shared by every row; rigaChiusa compares against the same "Sì".
        c[ColUscita] = r.toInt64(QUscita) != 0 ? m_si : m_no;
        const bool chiuso = r.toInt64(QConsegnata) != 0;
        c[ColConsegnata] = chiuso ? m_si : m_no;
        const qint64 idNoleggio = r.toInt64(QIdNoleggio);
        c[ColIdNoleggio] = QString::number(idNoleggio);
        // Only closed rows get the "C" marker; open rows keep the empty cell that resize made.
        if (chiuso)
            c[ColMarcatore] = m_c;
        m_righe.push_back({idNoleggio, *ic, chiuso});
        ++g.righe;
    }

    // Open contracts first, then by customer name as a person reads it (capitals or not), then
    // by contract number. Done here rather than by the engine: sorting whole 34-column rows made
    // the engine spill them to temporary files, while this compares three numbers per row.
    void ordinaPerStatoECliente()
    {
        // Each name folded once; equal folded names share a rank.
        std::vector<QString> chiavi;
        // Ranks replace names: customers are sorted once by folded name, and equal folded names
        // such as "ROSSI" and "rossi" get the same rank, so the contract number decides between
        // them. The folded texts compare by UTF-16 code units.
        chiavi.reserve(m_clienti.size());
        for (const auto &c : m_clienti)
            chiavi.push_back(c[0].toCaseFolded());
        std::vector<int> perNome(m_clienti.size());
        std::iota(perNome.begin(), perNome.end(), 0);
        std::sort(perNome.begin(), perNome.end(),
                  [&](int a, int b) { return chiavi[size_t(a)] < chiavi[size_t(b)]; });
        std::vector<int> rango(m_clienti.size());
        for (size_t i = 0, r = 0; i < perNome.size(); ++i) {
            if (i > 0 && chiavi[size_t(perNome[i - 1])] != chiavi[size_t(perNome[i])])
                ++r;
            rango[size_t(perNome[i])] = int(r);
        }
        // The folded keys are freed before the row sort, which needs only the ranks.
        chiavi = {};
        std::vector<int> ordine(m_righe.size());
        std::iota(ordine.begin(), ordine.end(), 0);
        std::sort(ordine.begin(), ordine.end(), [&](int a, int b) {
            const Riga &x = m_righe[size_t(a)];
            const Riga &y = m_righe[size_t(b)];
            if (x.chiuso != y.chiuso)
                return !x.chiuso;
            const int rx = rango[size_t(x.cliente)], ry = rango[size_t(y.cliente)];
            if (rx != ry)
                return rx < ry;
            return x.id < y.id;
        });
        permuta(ordine);
    }

    // By customer name, then by contract number: the order of the fine searches.
    void ordinaPerCliente()
    {
        std::vector<QString> chiavi;
        chiavi.reserve(m_clienti.size());
        for (const auto &c : m_clienti)
            chiavi.push_back(c[0].toCaseFolded());
        std::vector<int> ordine(m_righe.size());
        std::iota(ordine.begin(), ordine.end(), 0);
        // Folded names are compared directly on each comparison here, with no rank table.
        std::stable_sort(ordine.begin(), ordine.end(), [&](int a, int b) {
            const Riga &x = m_righe[size_t(a)];
            const Riga &y = m_righe[size_t(b)];
            const QString &cx = chiavi[size_t(x.cliente)];
            const QString &cy = chiavi[size_t(y.cliente)];
            if (cx != cy)
                return cx < cy;
            return x.id < y.id;
        });
        permuta(ordine);
    }

    // The fine searches mark a closed contract with "*" and colour nothing.
    Lista prendiSenzaColori()
    {
        // prendi still builds styles and counters; the styles are dropped afterwards and the "C"
        // markers become "*".
        Lista l = prendi();
        l.griglia.stili.clear();
        for (int i = 0; i < l.griglia.righe; ++i) {
            QString &m = l.griglia.celle[size_t(i) * NumColonne + ColMarcatore];
            m = m.isEmpty() ? QString() : QStringLiteral("*");
        }
        return l;
    }

    // Rows in the order of `ids` (the first time each id appears).
    void ordinaComeIds(const QList<qint64> &ids)
    {
        QHash<qint64, int> posizione;
        posizione.reserve(ids.size());
        // Filled from last to first so that, for a repeated id, the first position overwrites the
        // later ones: [7, 3, 7] gives 7 at 0 and 3 at 1.
        for (int i = int(ids.size()) - 1; i >= 0; --i)
            posizione.insert(ids.at(i), i);
        std::vector<int> ordine(m_righe.size());
        std::iota(ordine.begin(), ordine.end(), 0);
        std::sort(ordine.begin(), ordine.end(), [&](int a, int b) {
            return posizione.value(m_righe[size_t(a)].id) < posizione.value(m_righe[size_t(b)].id);
        });
        permuta(ordine);
    }

    Lista prendi()
    {
        Griglia &g = m_lista.griglia;
        // Cuts the block down to the rows really added, when riserva counted more contracts than
        // the join returned.
        g.celle.resize(size_t(g.righe) * NumColonne); // rows the join dropped
        g.stili.clear();
        g.stili.reserve(m_righe.size());
        m_lista.contatori = {};
        for (size_t i = 0; i < m_righe.size(); ++i) {
            const bool chiuso = m_righe[i].chiuso;
            // One style per row, on the marker column: palette 0 for closed, 1 for open.
            g.stili.push_back({int(i), ColMarcatore, chiuso ? 0 : 1});
            ++(chiuso ? m_lista.contatori.chiusi : m_lista.contatori.inEssere);
        }
        m_lista.contatori.totali = g.righe;
        // m_lista is moved out, so the builder holds nothing afterwards and prendi can be called
        // only once.
        return std::move(m_lista);
    }

private:
    struct Riga
    {
        qint64 id;
        int cliente; // index into m_clienti
        bool chiuso;
    };

    // Row n takes the row that was at ordine[n], moved in place cycle by cycle, so that the cells
    // are never held twice.
    void permuta(const std::vector<int> &ordine)
    {
        QString *celle = m_lista.griglia.celle.data();
        std::vector<bool> fatto(ordine.size(), false);
        std::array<QString, NumColonne> tmp;
        for (size_t i = 0; i < ordine.size(); ++i) {
            // Rows already placed, or those that stay where they are, are skipped.
            if (fatto[i] || size_t(ordine[i]) == i) {
                fatto[i] = true;
                continue;
            }
            std::move(celle + i * NumColonne, celle + (i + 1) * NumColonne, tmp.begin());
            const Riga rigaI = m_righe[i];
            size_t j = i;
            for (;;) {
                fatto[j] = true;
                // Follows one cycle: with ordine [2, 0, 1] row 0 goes to tmp, row 0 takes row 2,
                // row 2 takes row 1, and row 1 takes tmp. The result is old rows 2, 0, 1. m_righe
                // moves with the cells so each Riga stays with its row.
                const size_t k = size_t(ordine[j]);
                if (k == i) {
                    std::move(tmp.begin(), tmp.end(), celle + j * NumColonne);
                    m_righe[j] = rigaI;
                    break;
                }
                std::move(celle + k * NumColonne, celle + (k + 1) * NumColonne, celle + j * NumColonne);
                m_righe[j] = m_righe[k];
                j = k;
            }
        }
    }

    // Values 0..999 are cached, and the returned copy shares the cached text; negative or larger
    // values are formatted each time.
    QString numero(qint64 n)
    {
        // Small numbers (days, zero kilometres) repeat on most rows.
        if (n >= 0 && n < qint64(m_piccoli.size())) {
            QString &s = m_piccoli[size_t(n)];
            if (s.isNull())
                s = QString::number(n);
            return s;
        }
        return QString::number(n);
    }

    // One formatted amount per distinct value, in Money's currency form.
    const QString &valuta(qint64 unita)
    {
        auto it = m_valute.find(unita);
        if (it == m_valute.end())
            it = m_valute.emplace(unita, data::Money::fromUnits(unita).toCurrency()).first;
        return it->second;
    }

    Lista m_lista;
    std::vector<Riga> m_righe;
    QHash<qint64, int> m_indiceCliente;
    std::vector<std::array<QString, 7>> m_clienti;
    QHash<qint64, int> m_indiceVeicolo;
    std::vector<std::array<QString, 5>> m_veicoli;
    Date m_date;
    Condivisi m_testi;
    std::unordered_map<qint64, QString> m_valute;
    std::array<QString, 1000> m_piccoli;
    const QString m_si = QStringLiteral("Sì");
    const QString m_no = QStringLiteral("No");
    const QString m_c = QStringLiteral("C");
};

} // namespace

const std::array<ColonnaLayout, NumColonne> &layout()
{
    // One entry per column, in the order of the Col constants used by aggiungi; the id columns
    // have width 0.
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

Lista cercaContratti(const data::Database &db, const QString &testo)
{
    QString sql = QString::fromLatin1(kSelect);
    QVariantList params;
    // The same escaped search text is bound twice, once for the lowercased customer name and once
    // for the lowercased plate.
    if (!testo.isEmpty()) {
        const QString like = QLatin1String(data::kLikeContainsAnyCase);
        sql += QStringLiteral(" WHERE LOWER(Anagrafica_Cliente.Cliente) ") + like +
               QStringLiteral(" OR LOWER(Veicoli_anagrafica.Targa) ") + like;
        params = {data::escapeLike(testo), data::escapeLike(testo)};
    }
    Costruttore k;
    // The block is reserved only for the unfiltered list, whose size the three table counts give;
    // with a filter, rows are added as they come.
    if (testo.isEmpty()) {
        // One allocation for the whole list: the count is cheap next to the join.
        auto conta = [&](const char *tabella) {
            return size_t(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabella)))
                              .toLongLong());
        };
        k.riserva(conta("Noleggio_Veicolo"), conta("Anagrafica_Cliente"), conta("Veicoli_anagrafica"));
    }
    data::RowReader r(db, sql, params);
    while (r.next())
        k.aggiungi(r);
    // Open contracts come first, then customer, then contract number.
    k.ordinaPerStatoECliente();
    return k.prendi();
}

Lista contrattiPerId(const data::Database &db, const QList<qint64> &richiesti)
{
    // Each contract once, where it is first named.
    QList<qint64> ids;
    QSet<qint64> visti;
    // Duplicates are dropped where they repeat, keeping the first position.
    for (qint64 id : richiesti)
        if (!visti.contains(id)) {
            visti.insert(id);
            ids.append(id);
        }
    Costruttore k;
    k.riserva(size_t(ids.size()));
    // In slices, so that no engine's limit on bound parameters is ever reached.
    constexpr qsizetype kFetta = 500;
    // 1200 ids, for example, give three queries of 500, 500 and 200 placeholders. Ids that match
    // no joined row simply leave no row.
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
    // Rows are put back into the order of the deduplicated ids, since the slices return them in
    // the engine's order.
    k.ordinaComeIds(ids);
    return k.prendi();
}

Lista contrattiPerDataMulta(const data::Database &db, const QDate &data)
{
    // The contract that had the vehicle on that day: out on or before it, and
    //  - back on or after it, or
    //  - still open (not back yet: the zero date), or
    //  - extended: an extension closes the contract with its return date left empty, and its period
    //    ends where its successor (the next contract on the same vehicle) begins, the successor
    //    having the vehicle from that day on; without a successor it ends at its agreed return.
    const QString giorno = data.toString(Qt::ISODate);
    const QString sql =
        QString::fromLatin1(kSelect) +
        QStringLiteral(" WHERE Noleggio_Veicolo.Data_Uscita <= ? AND Noleggio_Veicolo.Data_Uscita <> ? AND "
                       "(Noleggio_Veicolo.Data_Rientro_Effettivo >= ? OR "
                       "((Noleggio_Veicolo.Data_Rientro_Effettivo IS NULL OR "
                       "Noleggio_Veicolo.Data_Rientro_Effettivo = ?) AND "
                       "(COALESCE(Noleggio_Veicolo.Consegnata, 0) = 0 OR "
                       "COALESCE((SELECT MIN(Seguente.Data_Uscita) FROM Noleggio_Veicolo AS Seguente "
                       "WHERE Seguente.Id_Rel_Noleggio = Noleggio_Veicolo.Id_Rel_Noleggio AND "
                       "Seguente.Id_Noleggio > Noleggio_Veicolo.Id_Noleggio AND "
                       "Seguente.Data_Uscita >= Noleggio_Veicolo.Data_Uscita) > ?, "
                       "Noleggio_Veicolo.Data_ora_Rientro_pattuito >= ?))))");
    // The parameters follow the placeholders in order: exit day, zero date (contracts never out
    // are excluded), day for the actual return, zero date for "not back", day against the
    // successor's exit, and day against the agreed return. A successor that exits on that same day
    // is not counted, because it has the vehicle from then on.
    const QString zero = data::fmt::zeroDateIso();
    Costruttore k;
    data::RowReader r(db, sql, {giorno, zero, giorno, zero, giorno, giorno});
    while (r.next())
        k.aggiungi(r);
    k.ordinaPerCliente();
    return k.prendiSenzaColori();
}

Lista contrattiPerTargaMulta(const data::Database &db, const QString &targa)
{
    // Exact match on the plate as stored, with no case folding.
    const QString sql = QString::fromLatin1(kSelect) + QStringLiteral(" WHERE Veicoli_anagrafica.Targa = ?");
    Costruttore k;
    data::RowReader r(db, sql, {targa});
    while (r.next())
        k.aggiungi(r);
    k.ordinaPerCliente();
    return k.prendiSenzaColori();
}

bool rigaChiusa(const Griglia &griglia, int riga)
{
    // Out-of-range rows, and grids too narrow to hold ColConsegnata, count as open.
    if (riga < 0 || riga >= griglia.righe || griglia.colonne <= ColConsegnata)
        return false;
    return griglia.testo(riga, ColConsegnata) == QStringLiteral("Sì");
}

} // namespace rental::lista
