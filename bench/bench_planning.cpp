// The fleet planner and the bookings' checks on a large archive: the planner's eight weeks read and
// laid out (the model ready to paint) beside the bare read of the same rows, a week's scroll in the
// window, an availability search for a week, and a booking's conflict check, each beside the
// statements it runs read by the engine alone.
//
// Archive: 500 vehicles of five types, 100 000 contracts (each vehicle's one after the other over
// five and a half years up to now, those not back yet open, some of them overdue), 20 000 bookings
// (past ones converted, missed or cancelled; the coming weeks' active, a tenth of them of a type)
// and 5 000 maintenance stops. Sizes: TARVIO_BENCH_VEHICLES (default 500), and per vehicle
// TARVIO_BENCH_CONTRACTS_PER_VEHICLE (200), TARVIO_BENCH_BOOKINGS_PER_VEHICLE (40),
// TARVIO_BENCH_STOPS_PER_VEHICLE (10). TARVIO_BENCH_PLANS prints how SQLite reads each bare statement;
// TARVIO_BENCH_INDICE_FINE adds an index of the bookings by state and end before measuring (it speeds
// the planner's read of past weeks and slows the reads of the active bookings: not in the schema).
//
// `--postgresql`: the same archive on a fresh database of the PostgreSQL server named by
// TARVIO_TEST_POSTGRESQL (password from PGPASSFILE), dropped at the end; the bare reads then go
// through libpq alone on the archive's own connection.
#include "tests/common/server_test.h"
#include "tests/common/testenv.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/impegni.h"
#include "rental/booking_store.h"
#include "rental/planning.h"
#include "rental/planning_window.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

namespace pl = rental::planning;
namespace imp = data::impegni;

std::unique_ptr<TestEnv> g_env;
bool g_server = false;
int g_vehicles = 500;
int g_contractsPer = 200;
int g_bookingsPer = 40;
int g_stopsPer = 10;

// The archive's "now": everything is laid out around it, so that every run reads the same rows.
const QDateTime kAdesso(QDate(2026, 12, 14), QTime(10, 0));
const QStringList kTipi = {QStringLiteral("Auto"), QStringLiteral("Camper"), QStringLiteral("Furgone"),
                           QStringLiteral("Minibus"), QStringLiteral("Scooter")};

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

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    return f.readAll().split(' ').value(0);
}

// Rows added through one prepared statement; on a server `perStatement` rows go in one INSERT.
class Inserter
{
public:
    Inserter(QString head, QString row)
        : m_head(std::move(head)), m_row(std::move(row)), m_perStatement(g_server ? 500 : 1),
          m_full(db().connection())
    {
    }
    void add(const QVariantList &values)
    {
        m_values.append(values);
        if (++m_rows == m_perStatement)
            run(m_full, m_fullPrepared);
    }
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

    QString m_head, m_row;
    int m_perStatement;
    QSqlQuery m_full;
    bool m_fullPrepared = false;
    QVariantList m_values;
    int m_rows = 0;
};

QString giorno(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

QString momento(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QVariant nullo()
{
    return QVariant(QMetaType(QMetaType::LongLong));
}

void seed()
{
    db().transaction([&] {
        Inserter clienti(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta) VALUES "),
                         QStringLiteral("(?, 'Via Garibaldi 12', 'Roma')"));
        const int quantiClienti = std::max(1, g_vehicles * g_contractsPer / 5);
        for (int i = 0; i < quantiClienti; ++i)
            clienti.add({QStringLiteral("Cliente %1").arg(i)});
        clienti.finish();

        Inserter veicoli(
            QStringLiteral("INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, "
                           "Km_Iniziali, Impegnato) VALUES "),
            QStringLiteral("(?, 'Fiat', ?, ?, 10000, 0)"));
        for (int v = 0; v < g_vehicles; ++v)
            veicoli.add({kTipi.at(v % kTipi.size()), QStringLiteral("Modello %1").arg(v % 17),
                         QStringLiteral("AB%1CD").arg(v, 3, 10, QLatin1Char('0'))});
        veicoli.finish();

        // Each vehicle's contracts one after the other, every ten days, the last ones up to now.
        Inserter contratti(
            QStringLiteral(
                "INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, Data_Uscita, "
                "Ora_Uscita, Km_Inizio, Data_ora_Rientro_pattuito, Data_Rientro_Effettivo, "
                "Ora_Rientro_effettivo, Tariffa_Noleggio, Per_Giorni, Per_Ore, "
                "Totale_complessivo, Uscita, Consegnata) VALUES "),
            QStringLiteral("(?, ?, ?, '09:30', 10000, ?, ?, ?, 400000, ?, ?, 1200000, 0, ?)"));
        const QDate base = kAdesso.date().addDays(-10 * g_contractsPer);
        int n = 0;
        for (int v = 0; v < g_vehicles; ++v) {
            for (int j = 0; j < g_contractsPer; ++j, ++n) {
                const QDate uscita = base.addDays(10 * j + v % 7);
                const int giorni = 1 + (j + v) % 9;
                const QDate rientro = uscita.addDays(giorni);
                const bool aperto = rientro >= kAdesso.date();
                contratti.add({v + 1, 1 + (n * 7) % quantiClienti, giorno(uscita),
                               momento(QDateTime(rientro, QTime(18, 0))),
                               aperto ? QStringLiteral("1899-12-30") : giorno(rientro),
                               aperto ? QStringLiteral("00:00") : QStringLiteral("17:45"), giorni, giorni,
                               aperto ? 0 : -1});
            }
        }
        contratti.finish();

        // Past bookings converted (most), missed or cancelled; the coming weeks' active, never two
        // active ones of a vehicle at once (the server's constraint would refuse them).
        Inserter prenotazioni(
            QStringLiteral(
                "INSERT INTO Prenotazione (Id_Veicolo, Tipo_Veicolo, Id_Cliente, Nominativo, Dal, Al, "
                "Tariffa, Deposito, Stato, Creata_il) VALUES "),
            QStringLiteral("(?, ?, ?, ?, ?, ?, 400000, 0, ?, ?)"));
        const int passate = g_bookingsPer * 3 / 4;
        for (int v = 0; v < g_vehicles; ++v) {
            const QString tipo = kTipi.at(v % kTipi.size());
            for (int k = 0; k < g_bookingsPer; ++k) {
                QDateTime dal, al;
                QString stato;
                QVariant veicolo = v + 1;
                if (k < passate) {
                    dal = QDateTime(kAdesso.date().addDays(-10 * (passate - k) + v % 5), QTime(9, 0));
                    al = dal.addDays(2);
                    stato = k % 20 == 0   ? QStringLiteral("mancata")
                            : k % 20 == 1 ? QStringLiteral("annullata")
                                          : QStringLiteral("convertita");
                } else {
                    dal = QDateTime(kAdesso.date().addDays(2 + 9 * (k - passate) + v % 3), QTime(9, 0));
                    al = dal.addDays(1 + k % 3);
                    stato = QStringLiteral("attiva");
                    if ((v + k) % 10 == 0)
                        veicolo = nullo(); // one of the type
                }
                prenotazioni.add({veicolo, tipo, nullo(), QStringLiteral("Prenota %1-%2").arg(v).arg(k),
                                  momento(dal), momento(al), stato, momento(dal.addDays(-20))});
            }
        }
        prenotazioni.finish();

        Inserter fermi(
            QStringLiteral("INSERT INTO interventi_manutenzione (campo_relazione, Tipo_Intervento, "
                           "Data_intervento, Fine_intervento) VALUES "),
            QStringLiteral("(?, 'Tagliando', ?, ?)"));
        for (int v = 0; v < g_vehicles; ++v) {
            for (int m = 0; m < g_stopsPer; ++m) {
                const QDate inizio = kAdesso.date().addDays(-40 * g_stopsPer + 45 * m + v % 11);
                fermi.add(
                    {v + 1, giorno(inizio),
                     m % 2 ? QVariant(giorno(inizio.addDays(1))) : QVariant(QMetaType(QMetaType::QString))});
            }
        }
        fermi.finish();
    });
}

// --- the bare reads: the statements the planner's read runs, by the engine alone ---

[[noreturn]] void bareFailed(const char *what)
{
    throw std::runtime_error(std::string("bare read failed: ") + what);
}

std::size_t bareSqlite(const QByteArray &sql, const QList<QByteArray> &params, int columns)
{
    const QVariant h = db().connection().driver()->handle();
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.constData());
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        bareFailed(sqlite3_errmsg(handle));
    for (int i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt, i + 1, params.at(i).constData(), int(params.at(i).size()), SQLITE_STATIC);
    std::size_t righe = 0, bytes = 0;
    qint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++righe;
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
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(sum);
    return righe;
}

std::size_t barePostgres(const QByteArray &sql, const QList<QByteArray> &params, int columns)
{
    const QVariant h = db().connection().driver()->handle();
    if (!h.isValid() ||
        (std::strcmp(h.typeName(), "PGconn*") != 0 && std::strcmp(h.typeName(), "pg_conn*") != 0))
        bareFailed("the archive's connection is not a libpq one");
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
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            sum += *PQgetvalue(res, r, c);
            bytes += std::size_t(PQgetlength(res, r, c));
        }
    PQclear(res);
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(sum);
    return std::size_t(rows);
}

bool g_piani = false;

std::size_t bare(const QByteArray &sql, const QList<QByteArray> &params, int columns)
{
    // Once, with TARVIO_BENCH_PLANS: how SQLite reads each statement.
    static QSet<QByteArray> visti;
    if (g_piani && !g_server && !visti.contains(sql)) {
        visti.insert(sql);
        QSqlQuery q(db().connection());
        q.prepare(QString::fromLatin1("EXPLAIN QUERY PLAN " + sql));
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, QString::fromLatin1(params.at(i)));
        q.exec();
        std::printf("plan of %.60s...\n", sql.right(120).constData());
        while (q.next())
            std::printf("    %s\n", qPrintable(q.value(3).toString()));
    }
    return g_server ? barePostgres(sql, params, columns) : bareSqlite(sql, params, columns);
}

const QByteArray kContratti =
    "SELECT n.Id_Noleggio, n.Id_Rel_Noleggio, v.Tipo_Veicolo, v.Targa, n.Data_Uscita, n.Ora_Uscita, "
    "n.Data_ora_Rientro_pattuito, n.Data_Rientro_Effettivo, n.Ora_Rientro_effettivo, "
    "COALESCE(n.Consegnata, 0), a.Cliente, n.Id_relazione_cliente FROM Noleggio_Veicolo n "
    "LEFT JOIN Veicoli_anagrafica v ON v.Id_Veicolo = n.Id_Rel_Noleggio "
    "LEFT JOIN Anagrafica_Cliente a ON a.Id_Cliente = n.Id_relazione_cliente WHERE ";
const QByteArray kPrenotazioni =
    "SELECT p.Id_Prenotazione, p.Id_Veicolo, COALESCE(v.Tipo_Veicolo, p.Tipo_Veicolo), v.Targa, p.Dal, p.Al, "
    "p.Stato, COALESCE(a.Cliente, p.Nominativo), p.Id_Cliente FROM Prenotazione p LEFT JOIN "
    "Veicoli_anagrafica "
    "v ON v.Id_Veicolo = p.Id_Veicolo LEFT JOIN Anagrafica_Cliente a ON a.Id_Cliente = p.Id_Cliente WHERE ";
const QByteArray kFermi =
    "SELECT m.Id_intervento, m.campo_relazione, v.Tipo_Veicolo, v.Targa, m.Data_intervento, "
    "m.Fine_intervento, m.Tipo_Intervento FROM interventi_manutenzione m JOIN "
    "Veicoli_anagrafica v ON v.Id_Veicolo = m.campo_relazione WHERE ";

// What the planner's read of [dal, al) fetches (history included), and the fleet; the row count.
// `parte` -1 runs every statement, 0..4 only that one (open contracts, closed contracts, bookings,
// stops, fleet).
std::size_t bareWindow(const QDateTime &dal, const QDateTime &al, bool storici, int parte = -1)
{
    const QByteArray primo = dal.date().toString(Qt::ISODate).toLatin1();
    const QByteArray ultimo = al.date().toString(Qt::ISODate).toLatin1();
    const auto fa = [parte](int n) { return parte < 0 || parte == n; };
    std::size_t righe = 0;
    if (fa(0))
        righe += bare(kContratti + "(n.Consegnata = 0 OR n.Consegnata IS NULL) AND n.Data_Uscita <= ?",
                      {ultimo}, 12);
    if (storici && fa(1))
        righe +=
            bare(kContratti + "n.Consegnata <> 0 AND n.Data_Rientro_Effettivo >= ? AND n.Data_Uscita <= ?",
                 {primo, ultimo}, 12);
    if (fa(2))
        righe +=
            bare(kPrenotazioni +
                     (storici ? "p.Stato IN ('attiva', 'convertita', 'mancata')" : "p.Stato = 'attiva'") +
                     " AND p.Dal < ? AND p.Al > ?",
                 {momento(al).toLatin1(), momento(dal).toLatin1()}, 9);
    if (fa(3))
        righe +=
            bare(kFermi + "m.Data_intervento <= ? AND COALESCE(m.Fine_intervento, m.Data_intervento) >= ?",
                 {ultimo, primo}, 7);
    if (fa(4))
        righe +=
            bare("SELECT Id_Veicolo, Tipo_Veicolo, Marca, Modello, Targa FROM Veicoli_anagrafica ORDER BY "
                 "Tipo_Veicolo, Targa, Id_Veicolo",
                 {}, 5);
    return righe;
}

QDate primoLunedi()
{
    return pl::lunediDi(kAdesso.date());
}

int contaBarre(const pl::Planning &p)
{
    int n = 0;
    for (const pl::Riga &r : p.righe)
        n += int(r.barre.size());
    return n;
}

// --- the benchmarks ---

// Args: weeks shown, and weeks before this one the first is (0: as "Oggi" shows them; -2: two weeks
// of history, closed contracts among them).
void BM_Planner(benchmark::State &state)
{
    const int settimane = int(state.range(0));
    const QDate primo = primoLunedi().addDays(7 * state.range(1));
    pl::Planning p;
    for (auto _ : state) {
        p = pl::leggi(db(), primo, settimane, kAdesso);
        benchmark::DoNotOptimize(p.righe.size());
    }
    state.SetLabel(QStringLiteral("%1 rows, %2 bars").arg(p.righe.size()).arg(contaBarre(p)).toStdString());
}
BENCHMARK(BM_Planner)->Args({8, 0})->Args({8, -2})->Args({4, 0})->Unit(benchmark::kMillisecond);

void BM_PlannerBare(benchmark::State &state)
{
    const int giorni = int(state.range(0)) * 7;
    const QDate primo = primoLunedi().addDays(7 * state.range(1));
    const QDateTime dal(primo, QTime(0, 0));
    const QDateTime al(primo.addDays(giorni), QTime(0, 0));
    std::size_t righe = 0;
    for (auto _ : state)
        righe = bareWindow(dal, al, true);
    state.SetLabel(QStringLiteral("%1 rows read").arg(righe).toStdString());
}
BENCHMARK(BM_PlannerBare)->Args({8, 0})->Args({8, -2})->Args({4, 0})->Unit(benchmark::kMillisecond);

// Each of the bare read's statements alone, over eight weeks: where the time goes.
void BM_PlannerBarePart(benchmark::State &state)
{
    static const char *const nomi[] = {"open contracts", "closed contracts", "bookings", "stops", "fleet"};
    const QDateTime dal(primoLunedi(), QTime(0, 0));
    const QDateTime al(primoLunedi().addDays(56), QTime(0, 0));
    std::size_t righe = 0;
    for (auto _ : state)
        righe = bareWindow(dal, al, true, int(state.range(0)));
    state.SetLabel(QStringLiteral("%1: %2 rows")
                       .arg(QString::fromLatin1(nomi[state.range(0)]))
                       .arg(righe)
                       .toStdString());
}
BENCHMARK(BM_PlannerBarePart)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The planner's eight weeks in its three steps: the holds read (data::impegni::leggi), the fleet read,
// the layout alone on what was read.
void BM_PlannerSteps(benchmark::State &state)
{
    const QDate primo = primoLunedi();
    const QDateTime dal(primo, QTime(0, 0)), al(primo.addDays(56), QTime(0, 0));
    imp::Filtro filtro;
    filtro.storici = true;
    const QList<imp::Impegno> impegni = imp::leggi(db(), dal, al, filtro, kAdesso);
    const QList<rental::VeicoloPlanning> flotta = rental::veicoliPlanning(db());
    static const char *const nomi[] = {"holds read", "fleet read", "layout"};
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(imp::leggi(db(), dal, al, filtro, kAdesso).size());
            break;
        case 1:
            benchmark::DoNotOptimize(rental::veicoliPlanning(db()).size());
            break;
        default:
            benchmark::DoNotOptimize(pl::componi(primo, 8, flotta, impegni, kAdesso).righe.size());
        }
    }
    state.SetLabel(nomi[state.range(0)]);
}
BENCHMARK(BM_PlannerSteps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The two questions about the archive's shape that every read of the holds asks first (is there a
// booking table, has maintenance its end column): on a server each is a catalog query.
void BM_ShapeChecks(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(db().hasTable(QStringLiteral("Prenotazione")));
        benchmark::DoNotOptimize(
            db().hasColumn(QStringLiteral("interventi_manutenzione"), QStringLiteral("Fine_intervento")));
    }
}
BENCHMARK(BM_ShapeChecks)->Unit(benchmark::kMicrosecond);

// "Settimana >" and "< Settimana" in turn in the window, each read, laid out and painted.
void BM_ScrollWeek(benchmark::State &state)
{
    rental::Planning w;
    data::clock::imposta([] { return kAdesso; });
    w.resize(1400, 900);
    w.show();
    w.mostra(kAdesso.date(), int(state.range(0)));
    QApplication::processEvents();
    auto *avanti = w.findChild<QPushButton *>(QStringLiteral("cmdAvanti"));
    auto *indietro = w.findChild<QPushButton *>(QStringLiteral("cmdIndietro"));
    bool giu = true;
    for (auto _ : state) {
        (giu ? avanti : indietro)->click();
        giu = !giu;
        w.viewport()->repaint();
    }
    state.SetLabel(QStringLiteral("%1 weeks shown").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_ScrollWeek)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Availability(benchmark::State &state)
{
    const QString tipo = state.range(0) == 0 ? QString() : QStringLiteral("Furgone");
    const QDateTime dal(kAdesso.date().addDays(7), QTime(9, 0));
    const QDateTime al = dal.addDays(7);
    int liberi = 0;
    for (auto _ : state) {
        const rental::EsitoDisponibilita e = rental::cercaDisponibili(db(), dal, al, tipo, kAdesso);
        liberi = int(std::count_if(e.veicoli.cbegin(), e.veicoli.cend(),
                                   [](const rental::Disponibilita &d) { return d.libero; }));
    }
    state.SetLabel(QStringLiteral("%1: %2 free")
                       .arg(tipo.isEmpty() ? QStringLiteral("every type") : tipo)
                       .arg(liberi)
                       .toStdString());
}
BENCHMARK(BM_Availability)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AvailabilityBare(benchmark::State &state)
{
    const QDateTime dal(kAdesso.date().addDays(7), QTime(9, 0));
    const QDateTime al = dal.addDays(7);
    std::size_t righe = 0;
    for (auto _ : state)
        righe = bareWindow(dal, al, false);
    state.SetLabel(QStringLiteral("every type, %1 rows read").arg(righe).toStdString());
}
BENCHMARK(BM_AvailabilityBare)->Unit(benchmark::kMillisecond);

// A booking's check: a week of one vehicle (and its type), and a week of "one of a type".
void BM_ConflictCheck(benchmark::State &state)
{
    imp::Richiesta r;
    if (state.range(0) == 0)
        r.idVeicolo = 42;
    else
        r.tipo = QStringLiteral("Furgone");
    r.dal = QDateTime(kAdesso.date().addDays(20), QTime(9, 0));
    r.al = r.dal.addDays(7);
    bool libero = false;
    for (auto _ : state) {
        const imp::Esito e = imp::verifica(db(), r, kAdesso);
        libero = e.libero;
    }
    state.SetLabel(
        QStringLiteral("%1, %2")
            .arg(state.range(0) == 0 ? QStringLiteral("one vehicle") : QStringLiteral("one of a type"),
                 libero ? QStringLiteral("free") : QStringLiteral("held"))
            .toStdString());
}
BENCHMARK(BM_ConflictCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The check's reads of one vehicle's week by the engine alone: the vehicle, its holds, its type's.
void BM_ConflictCheckBare(benchmark::State &state)
{
    const QDateTime dal(kAdesso.date().addDays(20), QTime(9, 0));
    const QDateTime al = dal.addDays(7);
    const QByteArray id = "42";
    const QByteArray tipo =
        "v.Tipo_Veicolo = (SELECT Tipo_Veicolo FROM Veicoli_anagrafica WHERE Id_Veicolo = ?)";
    const QByteArray ultimo = al.date().toString(Qt::ISODate).toLatin1();
    const QByteArray primo = dal.date().toString(Qt::ISODate).toLatin1();
    // -1: every statement; 0..4 one of them (vehicle, open contracts, bookings, stops, type count).
    const int parte = int(state.range(0));
    const auto fa = [parte](int n) { return parte < 0 || parte == n; };
    std::size_t righe = 0;
    for (auto _ : state) {
        righe = 0;
        if (fa(0))
            righe += bare("SELECT Tipo_Veicolo, Targa FROM Veicoli_anagrafica WHERE Id_Veicolo = ?", {id}, 2);
        if (fa(1))
            righe += bare(kContratti +
                              "(n.Consegnata = 0 OR n.Consegnata IS NULL) AND n.Data_Uscita <= ? AND "
                              "(n.Id_Rel_Noleggio = ? OR " +
                              tipo + ")",
                          {ultimo, id, id}, 12);
        if (fa(2))
            righe +=
                bare(kPrenotazioni +
                         "p.Stato = 'attiva' AND p.Dal < ? AND p.Al > ? AND (p.Id_Veicolo = ? OR " + tipo +
                         " OR (p.Id_Veicolo IS NULL AND p.Tipo_Veicolo = (SELECT Tipo_Veicolo FROM "
                         "Veicoli_anagrafica WHERE Id_Veicolo = ?)))",
                     {momento(al).toLatin1(), momento(dal).toLatin1(), id, id, id}, 9);
        if (fa(3))
            righe +=
                bare(kFermi +
                         "m.Data_intervento <= ? AND COALESCE(m.Fine_intervento, m.Data_intervento) >= ? AND "
                         "(m.campo_relazione = ? OR " +
                         tipo + ")",
                     {ultimo, primo, id, id}, 7);
        if (fa(4))
            righe += bare("SELECT count(*) FROM Veicoli_anagrafica WHERE Tipo_Veicolo = 'Furgone'", {}, 1);
    }
    static const char *const nomi[] = {"vehicle", "open contracts", "bookings", "stops", "type count"};
    state.SetLabel(QStringLiteral("one vehicle, %1%2 rows read")
                       .arg(parte < 0 ? QString() : QString::fromLatin1(nomi[parte]) + QStringLiteral(": "))
                       .arg(righe)
                       .toStdString());
}
BENCHMARK(BM_ConflictCheckBare)->DenseRange(-1, 4)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
        qputenv("TARVIO_TEST_ENGINE", "postgresql");
        std::printf("Engine: PostgreSQL on %s:%d\n", qPrintable(server->host), server->port);
    } else {
        qunsetenv("TARVIO_TEST_ENGINE");
        std::printf("Engine: SQLite\n");
    }
    g_vehicles = envInt("TARVIO_BENCH_VEHICLES", 500);
    g_contractsPer = envInt("TARVIO_BENCH_CONTRACTS_PER_VEHICLE", 200);
    g_bookingsPer = envInt("TARVIO_BENCH_BOOKINGS_PER_VEHICLE", 40);
    g_stopsPer = envInt("TARVIO_BENCH_STOPS_PER_VEHICLE", 10);
    g_env = std::make_unique<TestEnv>();
    if (!g_env->ok()) {
        qWarning("%s", qPrintable(g_env->error()));
        return 1;
    }
    int rc = 1;
    try {
        std::printf("Load average at the start: %s\n", loadAverage().constData());
        QElapsedTimer t;
        t.start();
        seed();
        std::printf(
            "Archive: %d vehicles, %d contracts, %d bookings, %d maintenance stops (seeded in %.1f s)\n",
            g_vehicles, g_vehicles * g_contractsPer, g_vehicles * g_bookingsPer, g_vehicles * g_stopsPer,
            double(t.nsecsElapsed()) / 1e9);
        // A server's autovacuum gathers the tables' statistics soon after a load this size; the
        // benchmark does not wait for it. (The program never gathers them on a file, so neither does
        // the benchmark there.)
        if (db().engine() == data::Engine::PostgreSQL)
            db().run(QStringLiteral("ANALYZE"));
        // TARVIO_BENCH_COPIA: the seeded archive also written to that file, to look at its plans by hand.
        if (const QString copia = qEnvironmentVariable("TARVIO_BENCH_COPIA"); !copia.isEmpty())
            db().run(QStringLiteral("VACUUM INTO ?"), {copia});
        // The bookings' window read, tried with an index by end beside the one by start.
        if (qEnvironmentVariableIsSet("TARVIO_BENCH_INDICE_FINE")) {
            db().run(QStringLiteral(
                "CREATE INDEX IF NOT EXISTS idx_prenotazione_stato_al ON Prenotazione(Stato, Al)"));
            std::printf("Index Prenotazione(Stato, Al) added\n");
        }
        g_piani = qEnvironmentVariableIsSet("TARVIO_BENCH_PLANS");
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        std::printf("Load average at the end: %s\n", loadAverage().constData());
        rc = 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Benchmark stopped: %s\n", e.what());
    }
    g_env.reset();
    return rc;
}
