// The contract list on a large archive: filling it (the full join, 34 columns, marker colours,
// counters), the same handed to the grid model, the text search, sorting by a column, and reading
// one contract into the contract window's boxes. Before the benchmarks run, the same join is read
// by the engine alone to its last row and the ratio printed, with the process's memory.
// The deadline windows on the same archive: a year's agreed returns classified for the calendar, and
// a one-month period search (returned contracts by actual return, open ones by agreed return), each
// beside the same statement read by the engine alone; at the end, the deadline grid window from its
// opening to a coloured calendar on a year of 10 000 returns.
//
// Size of the archive (environment): TARVIO_BENCH_CONTRACTS (default 100000),
// TARVIO_BENCH_CUSTOMERS (default contracts / 5), TARVIO_BENCH_VEHICLES (default contracts / 200,
// at least 10). A business that rents 100 000 times has returning customers and a fleet, not one
// customer and one vehicle per contract; setting both to the number of contracts gives the worst case.
//
// `--postgresql`: the same archive on a fresh database of the PostgreSQL server named by
// TARVIO_TEST_POSTGRESQL (password from PGPASSFILE), dropped at the end; the bare reads then go
// through libpq alone on the list's own connection.
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"

#include "data/database.h"
#include "deadlines/deadline_grid.h"
#include "deadlines/deadline_store.h"
#include "deadlines/scadenze_in_griglia.h"
#include "rental/contract.h"
#include "rental/contract_list.h"
#include "rental/contract_store.h"
#include "rental/griglia_modello.h"
#include "ui/gridmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TestEnv> g_env;
int g_contracts = 100000;
int g_customers = 20000;
int g_vehicles = 500;
bool g_server = false;

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

const data::Database &db()
{
    return data::Database::shared();
}

// The engine the bare reads go through, as the figures name it.
const char *bareEngine()
{
    return g_server ? "libpq" : "SQLite";
}

// The machine's load average over the last minute: the figures depend on it on a shared machine.
QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    return f.readAll().split(' ').value(0);
}

// Rows added through one prepared statement. Each statement is a round trip to a server, so there
// `perStatement` rows go in one multi-row INSERT; SQLite takes them one at a time.
class Inserter
{
public:
    // `head`: "INSERT INTO t (a, b) VALUES "; `row`: one row's "(?, ?)".
    Inserter(QString head, QString row, int perStatement)
        : m_head(std::move(head)), m_row(std::move(row)), m_perStatement(std::max(1, perStatement)),
          m_full(db().connection())
    {
    }

    void add(const QVariantList &values)
    {
        m_values.append(values);
        if (++m_rows == m_perStatement)
            run(m_full, m_fullPrepared);
    }

    // The rows left over, if any.
    void finish()
    {
        if (m_rows == 0)
            return;
        QSqlQuery rest(db().connection());
        bool prepared = false;
        run(rest, prepared);
    }

private:
    void run(QSqlQuery &q, bool &prepared)
    {
        if (!prepared) {
            QString sql = m_head;
            for (int i = 0; i < m_rows; ++i)
                sql += (i == 0 ? QString() : QStringLiteral(", ")) + m_row;
            if (!q.prepare(sql))
                throw std::runtime_error(q.lastError().text().toStdString());
            prepared = true;
        }
        for (int i = 0; i < m_values.size(); ++i)
            q.bindValue(i, m_values.at(i));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
        m_values.clear();
        m_rows = 0;
    }

    QString m_head;
    QString m_row;
    int m_perStatement;
    QSqlQuery m_full;
    bool m_fullPrepared = false;
    QVariantList m_values;
    int m_rows = 0;
};

int rowsPerInsert()
{
    return g_server ? 500 : 1;
}

// Peak and current resident memory of this process, in MB.
double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double currentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0.0;
}

void seed()
{
    static const char *const kSurnames[] = {"Rossi", "Bianchi", "D'Amico", "Esposito", "Ferrari", "Conti",
                                            "Russo", "Romano",  "Colombo", "Ricci",    "Marino",  "Greco"};
    static const char *const kNames[] = {"Mario", "Laura",  "Giuseppe", "Anna",
                                         "Luca",  "Giulia", "Paolo",    "Sara"};
    static const char *const kMakes[] = {"Fiat", "Opel", "Ford", "Renault", "Volkswagen", "Peugeot", "Iveco"};
    static const char *const kModels[] = {"Panda", "Corsa", "Fiesta", "Clio", "Polo", "208", "Daily"};
    static const char *const kTowns[] = {"Roma", "Milano", "Napoli", "Torino", "Bari", "L'Aquila", "Firenze"};
    db().transaction([&] {
        Inserter c(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare, "
                                  "Cod_Fisc, Nato_a, Data_Nascita, Sesso) VALUES "),
                   QStringLiteral("(?, ?, ?, ?, ?, ?, ?, '1980-05-12', ?)"), rowsPerInsert());
        for (int i = 0; i < g_customers; ++i)
            c.add({QString(QString::fromUtf8(kSurnames[i % 12]) + QStringLiteral(" %1 ").arg(i) +
                           QString::fromUtf8(kNames[i % 8])),
                   QStringLiteral("Via Garibaldi %1").arg(i % 300 + 1), QString::fromUtf8(kTowns[i % 7]),
                   QStringLiteral("06%1").arg(1000000 + i), QStringLiteral("333%1").arg(1000000 + i),
                   QStringLiteral("RSSMRA80E12H%1X").arg(i % 1000, 3, 10, QLatin1Char('0')),
                   QString::fromUtf8(kTowns[(i + 3) % 7]), i % 2});
        c.finish();
        Inserter v(QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, "
                                  "Cilindrata, Km_Iniziali, Altro, Data_Arrivo, Impegnato) VALUES "),
                   QStringLiteral("('Auto', ?, ?, ?, '1200', ?, ?, '2022-01-15', 0)"), rowsPerInsert());
        for (int i = 0; i < g_vehicles; ++i)
            v.add({QString::fromUtf8(kMakes[i % 7]), QString::fromUtf8(kModels[i % 7]),
                   QStringLiteral("AB%1CD").arg(i, 6, 10, QLatin1Char('0')), 10000 + i,
                   QStringLiteral("Telaio ZFA%1").arg(i, 8, 10, QLatin1Char('0'))});
        v.finish();
        Inserter n(
            QStringLiteral(
                "INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, "
                "Ora_Uscita, Km_Inizio, Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, "
                "Ora_Rientro_effettivo, Km_Finali, Km_Percorsi, Dichiaro_che, Tariffa_Noleggio, Per_Giorni, "
                "Per_Ore, Spese_accessorie, Totale_complessivo, Modalita_Pagamento, Caparra, "
                "Saldo_alla_consegna, Deposito_Cauzionale, Il, Mezzo, Uscita, Consegnata, luogo_ritiro, "
                "Luogo_riconsegna, Serbatoio, KM_Eccedenza, Franchigia_RCA, Franchigia_Casco, "
                "Franchigia_Furto) VALUES "),
            QStringLiteral("(?,?,?,'09:30',?,?,?,?,?,?,?,?,?,?,?,?,'Contanti',0,0,3000000,?,'Carta',0,?,"
                           "'Sede','Sede','4/4','0,25','500,00','10%','1.000,00')"),
            rowsPerInsert());
        const QDate start(2015, 1, 1);
        for (int i = 0; i < g_contracts; ++i) {
            // The last 5% are still out; the others came back.
            const bool open = i >= g_contracts - g_contracts / 20;
            const QDate out = start.addDays(i % 3650);
            const int days = 1 + i % 14;
            const qint64 km = 10000 + (i % 90000);
            const qint64 tariff = (30 + i % 90) * 10000LL;
            n.add({1 + i % g_vehicles, 1 + (i * 7) % g_customers, out.toString(Qt::ISODate), km,
                   QString(out.addDays(days).toString(Qt::ISODate) + QStringLiteral(" 18:00")),
                   open ? QStringLiteral("1899-12-30") : out.addDays(days).toString(Qt::ISODate),
                   open ? QStringLiteral("00:00") : QStringLiteral("17:45"), open ? 0 : km + 150 * days,
                   open ? 0 : 150 * days,
                   open ? QString() : (i % 10 == 0 ? QStringLiteral("Graffio sul paraurti") : QString()),
                   tariff, days, days, 100000LL, tariff * days + 100000LL, out.toString(Qt::ISODate),
                   open ? 0 : -1});
        }
        n.finish();
    });
    // A server's own maintenance would have done this on a table that has grown by 100 000 rows: the
    // planner's statistics and the visibility map, so that the reads below are not its first.
    if (g_server)
        for (const char *table : {"Anagrafica_Cliente", "Veicoli_anagrafica", "Noleggio_Veicolo"})
            db().run(QStringLiteral("VACUUM ANALYZE %1").arg(QLatin1String(table)));
}

// The list's join, as the list reads it.
const char kJoin[] =
    "SELECT Anagrafica_Cliente.Cliente, Anagrafica_Cliente.Via, Anagrafica_Cliente.Citta, "
    "Anagrafica_Cliente.Telefono, Anagrafica_Cliente.Cellulare, Anagrafica_Cliente.Cod_Fisc, "
    "Noleggio_Veicolo.Data_Uscita, Noleggio_Veicolo.Ora_Uscita, Noleggio_Veicolo.Km_Inizio, "
    "Noleggio_Veicolo.Data_ora_Rientro_pattuito, Noleggio_Veicolo.Data_Rientro_Effettivo, "
    "Noleggio_Veicolo.Ora_Rientro_effettivo, Noleggio_Veicolo.Km_Finali, Noleggio_Veicolo.Km_Percorsi, "
    "Noleggio_Veicolo.Dichiaro_che, Noleggio_Veicolo.Tariffa_Noleggio, Noleggio_Veicolo.Per_Giorni, "
    "Noleggio_Veicolo.Spese_accessorie, Noleggio_Veicolo.Totale_complessivo, "
    "Noleggio_Veicolo.Modalita_Pagamento, Noleggio_Veicolo.Saldo_alla_consegna, "
    "Noleggio_Veicolo.Deposito_Cauzionale, Noleggio_Veicolo.Il, Noleggio_Veicolo.Mezzo, "
    "Veicoli_anagrafica.Marca, Veicoli_anagrafica.Modello, Veicoli_anagrafica.Targa, "
    "Veicoli_anagrafica.Altro, "
    "Noleggio_Veicolo.Uscita, Noleggio_Veicolo.Consegnata, Anagrafica_Cliente.Id_Cliente, "
    "Noleggio_Veicolo.Id_Noleggio, Veicoli_anagrafica.Id_Veicolo "
    "FROM Anagrafica_Cliente INNER JOIN (Veicoli_anagrafica INNER JOIN Noleggio_Veicolo "
    "ON Veicoli_anagrafica.Id_Veicolo = Noleggio_Veicolo.Id_Rel_Noleggio) "
    "ON Anagrafica_Cliente.Id_Cliente = Noleggio_Veicolo.Id_relazione_cliente";
const char kJoinOrder[] = " ORDER BY Noleggio_Veicolo.Consegnata DESC, Anagrafica_Cliente.Cliente";

[[noreturn]] void bareFailed(const char *what)
{
    throw std::runtime_error(std::string("bare read failed: ") + what);
}

// A statement read with SQLite alone to its last row: every column of every row taken from the
// engine (text as text, numbers as numbers); `params` bound as texts.
double bareSqliteMs(const QByteArray &sql, const QList<QByteArray> &params, int columns)
{
    const QVariant h = db().connection().driver()->handle();
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.constData());
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr);
    for (int i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt, i + 1, params.at(i).constData(), int(params.at(i).size()), SQLITE_STATIC);
    std::size_t bytes = 0;
    qint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER) {
                sum += sqlite3_column_int64(stmt, c);
            } else {
                sqlite3_column_text(stmt, c);
                bytes += std::size_t(sqlite3_column_bytes(stmt, c));
            }
        }
    }
    sqlite3_finalize(stmt);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(sum);
    return ms;
}

// The same through libpq alone, on the connection the list itself uses: the statement sent, the
// whole result received, every value of every row taken (libpq hands every value over as text;
// its first byte is read so that the walk touches it). `?` parameters become $1, $2 ...
double barePostgresMs(const QByteArray &sql, const QList<QByteArray> &params, int columns)
{
    const QVariant h = db().connection().driver()->handle();
    // Qt names the type after libpq's struct behind the PGconn typedef.
    if (!h.isValid() ||
        (std::strcmp(h.typeName(), "PGconn*") != 0 && std::strcmp(h.typeName(), "pg_conn*") != 0))
        bareFailed(QByteArray(QByteArray("the archive's connection is not a libpq one: ") + h.typeName())
                       .constData());
    PGconn *conn = *static_cast<PGconn *const *>(h.constData());
    QByteArray text;
    int n = 0;
    for (const char ch : sql) {
        if (ch == '?')
            text += '$' + QByteArray::number(++n);
        else
            text += ch;
    }
    std::vector<const char *> values;
    for (const QByteArray &p : params)
        values.push_back(p.constData());
    QElapsedTimer t;
    t.start();
    PGresult *res = values.empty() ? PQexec(conn, text.constData())
                                   : PQexecParams(conn, text.constData(), int(values.size()), nullptr,
                                                  values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        const QByteArray why = PQresultErrorMessage(res);
        PQclear(res);
        bareFailed(why.constData());
    }
    std::size_t bytes = 0;
    qint64 sum = 0;
    const int rows = PQntuples(res);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            sum += *PQgetvalue(res, r, c);
            bytes += std::size_t(PQgetlength(res, r, c));
        }
    }
    PQclear(res);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(sum);
    return ms;
}

double bareMs(const QByteArray &sql, const QList<QByteArray> &params, int columns)
{
    return g_server ? barePostgresMs(sql, params, columns) : bareSqliteMs(sql, params, columns);
}

// The list's join read by the engine alone to its last row. `ordinata`: with the documented ORDER BY
// (open first, by customer), which the engine sorts itself; without it, the join as the list reads
// it before putting the rows in order on its own.
double bareJoinMs(bool ordinata)
{
    return bareMs(QByteArray(kJoin) + (ordinata ? QByteArray(kJoinOrder) : QByteArray()), {}, 33);
}

// The year and the month the deadline benchmarks look at: in the middle of the seeded ten years.
constexpr int kDeadlineYear = 2020;
const QDate kMonthFrom(2020, 6, 1);
const QDate kMonthTo(2020, 6, 30);

const char kBareYear[] = "SELECT Data_ora_Rientro_pattuito, Consegnata FROM Noleggio_Veicolo "
                         "WHERE Data_ora_Rientro_pattuito >= ? AND Data_ora_Rientro_pattuito < ? "
                         "AND (Consegnata = 0 OR Consegnata = -1) ORDER BY Data_ora_Rientro_pattuito";

double bareYearMs()
{
    return bareMs(kBareYear, {QByteArray("2020-01-01"), QByteArray("2021-01-01")}, 2);
}

// The period search's statement: `open` by agreed return, else returned ones by actual return.
double barePeriodMs(bool open)
{
    const QByteArray select =
        "SELECT Anagrafica_Cliente.Cliente, Anagrafica_Cliente.Via, Anagrafica_Cliente.Telefono, "
        "Anagrafica_Cliente.Cellulare, Noleggio_Veicolo.Data_Uscita, Noleggio_Veicolo.Ora_Uscita, "
        "Veicoli_anagrafica.Marca, Veicoli_anagrafica.Modello, Veicoli_anagrafica.Targa, "
        "Noleggio_Veicolo.Data_ora_Rientro_pattuito, Noleggio_Veicolo.Consegnata, "
        "Noleggio_Veicolo.Id_Noleggio, "
        "Noleggio_Veicolo.Id_relazione_cliente, Noleggio_Veicolo.Id_Rel_Noleggio "
        "FROM Veicoli_anagrafica INNER JOIN (Anagrafica_Cliente INNER JOIN Noleggio_Veicolo "
        "ON Anagrafica_Cliente.Id_Cliente = Noleggio_Veicolo.Id_relazione_cliente) "
        "ON Veicoli_anagrafica.Id_Veicolo = Noleggio_Veicolo.Id_Rel_Noleggio ";
    const QByteArray where =
        open ? "WHERE Noleggio_Veicolo.Data_ora_Rientro_pattuito >= ? AND "
               "Noleggio_Veicolo.Data_ora_Rientro_pattuito < ? AND Noleggio_Veicolo.Consegnata = 0"
             : "WHERE Noleggio_Veicolo.Data_Rientro_Effettivo >= ? AND "
               "Noleggio_Veicolo.Data_Rientro_Effettivo < ? "
               "AND Noleggio_Veicolo.Consegnata = -1";
    const QByteArray sql =
        select + where + " ORDER BY Noleggio_Veicolo.Data_ora_Rientro_pattuito, Noleggio_Veicolo.Id_Noleggio";
    return bareMs(sql, {QByteArray("2020-06-01"), QByteArray("2020-07-01")}, 14);
}

int deadlineYear()
{
    const auto anno = deadlines::calendario::classifica(
        kDeadlineYear, deadlines::scadenzeAnno(db(), kDeadlineYear), QDate(kDeadlineYear, 7, 1));
    return anno.contratti;
}

int periodSearch(bool open)
{
    return deadlines::contrattiInScadenza(db(), kMonthFrom, kMonthTo, open).righe;
}

template <typename F> double bestOf(int runs, F f)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

void BM_BareJoin(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareJoinMs(state.range(0) != 0));
}
BENCHMARK(BM_BareJoin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FillContractList(benchmark::State &state)
{
    for (auto _ : state) {
        auto l = rental::lista::cercaContratti(db(), QString());
        benchmark::DoNotOptimize(l.contatori.totali);
    }
}
BENCHMARK(BM_FillContractList)->Unit(benchmark::kMillisecond);

void BM_FillContractListIntoModel(benchmark::State &state)
{
    ui::GridModel model;
    rental::impostaLayoutLista(model);
    for (auto _ : state) {
        auto l = rental::lista::cercaContratti(db(), QString());
        rental::riempiModello(model, std::move(l.griglia));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_FillContractListIntoModel)->Unit(benchmark::kMillisecond);

void BM_TextSearch(benchmark::State &state)
{
    // "d'am": one customer in twelve; "ab0001": a few vehicles' plates.
    const QString text = state.range(0) == 0 ? QStringLiteral("d'am") : QStringLiteral("ab0001");
    int rows = 0;
    for (auto _ : state) {
        auto l = rental::lista::cercaContratti(db(), text);
        rows = l.griglia.righe;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_TextSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SortByColumn(benchmark::State &state)
{
    ui::GridModel model;
    auto l = rental::lista::cercaContratti(db(), QString());
    rental::riempiModello(model, std::move(l.griglia));
    bool descending = false;
    for (auto _ : state) {
        model.sortRows(int(state.range(0)), descending);
        descending = !descending;
    }
}
BENCHMARK(BM_SortByColumn)
    ->Arg(rental::lista::ColCliente)
    ->Arg(rental::lista::ColTotale)
    ->Arg(rental::lista::ColDataUscita)
    ->Unit(benchmark::kMillisecond);

void BM_ReadOneContract(benchmark::State &state)
{
    qint64 id = 1;
    for (auto _ : state) {
        const auto c = rental::leggiContratto(db(), id);
        auto m = rental::aModulo(*c);
        benchmark::DoNotOptimize(m);
        const auto extras = rental::leggiFranchigie(db(), c->idVeicolo);
        benchmark::DoNotOptimize(extras);
        id = (id + 7919) % g_contracts + 1; // every contract exists: keys 1..N
    }
}
BENCHMARK(BM_ReadOneContract)->Unit(benchmark::kMicrosecond);

void BM_DeadlineYear(benchmark::State &state)
{
    int contracts = 0;
    for (auto _ : state)
        contracts = deadlineYear();
    state.counters["contracts"] = contracts;
}
BENCHMARK(BM_DeadlineYear)->Unit(benchmark::kMillisecond);

void BM_BareDeadlineYear(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareYearMs());
}
BENCHMARK(BM_BareDeadlineYear)->Unit(benchmark::kMillisecond);

// Arg 0: returned in the month (the window's default); 1: open ones due in the month.
void BM_PeriodSearch(benchmark::State &state)
{
    int rows = 0;
    for (auto _ : state)
        rows = periodSearch(state.range(0) != 0);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PeriodSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BarePeriodSearch(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(barePeriodMs(state.range(0) != 0));
}
BENCHMARK(BM_BarePeriodSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The deadline grid offers the current year and the next three: the year shown gets 10 000 agreed
// returns of its own (a tenth returned, a tenth overdue, the rest in force), added after every other
// benchmark has run so that their archive stays the same.
void seedCurrentYear()
{
    const int year = QDate::currentDate().year();
    db().transaction([&] {
        Inserter n(
            QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, "
                           "Data_Uscita, Ora_Uscita, Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, "
                           "Per_Giorni, Uscita, Consegnata) VALUES "),
            QStringLiteral("(?, ?, ?, '09:30', ?, ?, 3, 0, ?)"), rowsPerInsert());
        for (int i = 0; i < 10000; ++i) {
            const QDate due = QDate(year, 1, 1).addDays(i % QDate(year, 1, 1).daysInYear());
            const bool returned = i % 10 == 0;
            n.add({1 + i % g_vehicles, 1 + (i * 7) % g_customers, due.addDays(-3).toString(Qt::ISODate),
                   QString(due.toString(Qt::ISODate) + QStringLiteral(" 18:00")),
                   returned ? due.toString(Qt::ISODate) : QStringLiteral("1899-12-30"), returned ? -1 : 0});
        }
        n.finish();
    });
}

// Everything measured, on the archive the environment made.
void measure(int argc, char **argv)
{
    std::printf("Load average at the start: %s\n", loadAverage().constData());
    {
        QElapsedTimer t;
        t.start();
        seed();
        std::printf("Seeded in %.1f s\n", double(t.nsecsElapsed()) / 1e9);
    }
    std::printf("Archive: %d contracts, %d customers, %d vehicles\n", g_contracts, g_customers, g_vehicles);
    std::printf("Memory after seeding: current %.1f MB, peak %.1f MB\n", currentMb(), peakMb());

    // The list alone first, while the process's peak is still that of seeding; then handed to a model.
    {
        QElapsedTimer t;
        t.start();
        auto l = rental::lista::cercaContratti(db(), QString());
        std::printf("First fill of the list: %.1f ms, %d rows (%d open, %d closed); memory: current %.1f MB, "
                    "peak %.1f MB\n",
                    double(t.nsecsElapsed()) / 1e6, l.griglia.righe, l.contatori.inEssere, l.contatori.chiusi,
                    currentMb(), peakMb());
        // Into the model in two steps, to tell the texts (moved in) from the marker colours (set cell by
        // cell through the model's per-cell styles until it takes them in bulk).
        ui::GridModel model;
        rental::impostaLayoutLista(model);
        t.restart();
        rental::Griglia g = std::move(l.griglia);
        std::vector<rental::StileCella> stili = std::move(g.stili);
        g.stili.clear();
        const std::vector<rental::Stile> palette = g.palette;
        rental::riempiModello(model, std::move(g));
        std::printf("Texts handed to the grid model: %.1f ms; memory: current %.1f MB, peak %.1f MB\n",
                    double(t.nsecsElapsed()) / 1e6, currentMb(), peakMb());
        t.restart();
        for (const auto &st : stili) {
            const auto &p = palette[size_t(st.stile)];
            model.setCellStyle(st.riga, st.colonna, {p.sfondo, p.testo, p.grassetto});
        }
        std::printf("Marker colours set cell by cell: %.1f ms; memory: current %.1f MB, peak %.1f MB\n",
                    double(t.nsecsElapsed()) / 1e6, currentMb(), peakMb());
    }

    const double bare = bestOf(5, [] { bareJoinMs(false); });
    const double bareSorted = bestOf(5, [] { bareJoinMs(true); });
    const double list =
        bestOf(5, [] { benchmark::DoNotOptimize(rental::lista::cercaContratti(db(), QString())); });
    ui::GridModel model;
    const double intoModel = bestOf(5, [&] {
        auto l = rental::lista::cercaContratti(db(), QString());
        rental::riempiModello(model, std::move(l.griglia));
    });
    std::printf("Bare %s join to the last row: %.1f ms unsorted, %.1f ms with the documented ORDER BY\n",
                bareEngine(), bare, bareSorted);
    std::printf(
        "Contract list (34 columns, order, colours, counters): %.1f ms = %.2fx the unsorted bare join, "
        "%.2fx the sorted one\n",
        list, list / bare, list / bareSorted);
    std::printf("Contract list handed to the grid model: %.1f ms = %.2fx the unsorted bare join\n", intoModel,
                intoModel / bare);
    std::printf("Memory: current %.1f MB, peak %.1f MB\n", currentMb(), peakMb());

    {
        const int contracts = deadlineYear();
        const double year = bestOf(5, [] { deadlineYear(); });
        const double bareYear = bestOf(5, [] { bareYearMs(); });
        std::printf(
            "Deadline year %d classified (%d contracts): %.2f ms = %.2fx the bare %s read (%.2f ms)\n",
            kDeadlineYear, contracts, year, year / bareYear, bareEngine(), bareYear);
        for (bool open : {false, true}) {
            const int rows = periodSearch(open);
            const double search = bestOf(5, [open] { periodSearch(open); });
            const double bare = bestOf(5, [open] { barePeriodMs(open); });
            std::printf(
                "One-month period search, %s (%d rows): %.2f ms = %.2fx the bare %s query (%.2f ms)\n",
                open ? "open by agreed return" : "returned by actual return", rows, search, search / bare,
                bareEngine(), bare);
        }
    }
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The deadline grid as the operator meets it: opened, shown, and the current year classified and
    // painted (the first "Cerca" runs when it shows).
    seedCurrentYear();
    {
        double best = 1e18;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            deadlines::scadenze_in_griglia w;
            w.show();
            QApplication::processEvents();
            best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        }
        deadlines::scadenze_in_griglia w;
        w.show();
        QApplication::processEvents();
        const double cerca = bestOf(5, [&] { w.Command3_Click(); });
        std::printf("Deadline grid window, opened to a coloured year of 10 000 returns: %.1f ms; \"Cerca\" "
                    "again: %.1f ms\n",
                    best, cerca);
    }
    std::printf("Peak memory of the whole run: %.1f MB\n", peakMb());
    std::printf("Load average at the end: %s\n", loadAverage().constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Our own option, taken out before Google Benchmark reads the rest.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--postgresql") == 0) {
            g_server = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            --i;
        }
    }
    if (g_server) {
        const auto server = test::testServer();
        if (!server) {
            std::fprintf(stderr, "--postgresql needs TARVIO_TEST_POSTGRESQL (\"host=... port=... user=...\") "
                                 "and the password in PGPASSFILE\n");
            return 1;
        }
        // The test environment then builds the archive on a fresh database of that server.
        qputenv("TARVIO_TEST_ENGINE", "postgresql");
        std::printf("Engine: PostgreSQL on %s:%d\n", qPrintable(server->host), server->port);
    } else {
        qunsetenv("TARVIO_TEST_ENGINE");
        std::printf("Engine: SQLite\n");
    }
    g_contracts = envInt("TARVIO_BENCH_CONTRACTS", 100000);
    g_customers = envInt("TARVIO_BENCH_CUSTOMERS", std::max(1, g_contracts / 5));
    g_vehicles = envInt("TARVIO_BENCH_VEHICLES", std::max(10, g_contracts / 200));
    g_env = std::make_unique<TestEnv>();
    if (!g_env->ok()) {
        qWarning("%s", qPrintable(g_env->error()));
        return 1;
    }
    int rc = 1;
    try {
        measure(argc, argv);
        rc = 0;
    } catch (const std::exception &e) {
        // Still through the end below, so that a server database is not left behind.
        std::fprintf(stderr, "Benchmark stopped: %s\n", e.what());
    }
    g_env.reset(); // on the server: drops the database
    return rc;
}
