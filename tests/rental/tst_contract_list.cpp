// The contract list without its window: the 34-column layout, the text search with its order,
// markers, colours and counters, the formats of each kind of column, and the entry that shows given
// contracts (used by the deadline searches).
#include "tests/common/testenv.h"

#include "data/database.h"
#include "rental/contract_list.h"
#include "rental/contract_store.h"
#include "rental/griglia_modello.h"
#include "ui/gridmodel.h"

#include <QAbstractItemModelTester>

#include <QtTest>

#include <memory>

using data::Money;
using namespace rental;
using namespace rental::lista;

namespace {

// Every helper and every list call goes through this one shared connection, so the rows inserted
// here are the rows cercaContratti and contrattiPerId read back.
const data::Database &db()
{
    return data::Database::shared();
}

// The address and phones are fixed and only the name varies; lastInsertId is read straight after
// the insert on the same connection, so it names this customer's row.
qint64 addCustomer(const QString &name)
{
    db().run(
        QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Telefono, Cellulare, Cod_Fisc) "
                       "VALUES (?, 'Via Po 2', 'Torino', '011223', '3470001122', 'CF')"),
        {name});
    return db().lastInsertId();
}

// The vehicle starts at 1000 km with Altro 'telaio ZFA', the text cellFormats expects in the Altro
// column, and with Impegnato 0 so that rent can take it.
qint64 addVehicle(const QString &marca, const QString &targa)
{
    db().run(QStringLiteral(
                 "INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Km_Iniziali, Altro, "
                 "Impegnato) VALUES ('Auto', ?, 'Modello', ?, 1000, 'telaio ZFA', 0)"),
             {marca, targa});
    return db().lastInsertId();
}

// Saves an open contract through nuovoContratto and returns its id: exit on the given March 2024
// day at 09:05, agreed return three days later at 18:30. With day 5 the grid shows exit 05/03/2024
// and agreed return 08/03/2024 18:30; 4550 cents shows as € 45,50 and 113650 cents as € 1.136,50.
// Callers keep day + 3 inside March, since QDate gives an invalid date past the 31st.
qint64 rent(qint64 customer, qint64 vehicle, int day = 1)
{
    Contratto c;
    c.idCliente = customer;
    c.idVeicolo = vehicle;
    c.dataUscita = QDate(2024, 3, day);
    c.oraUscita = QTime(9, 5);
    c.kmInizio = 1000;
    c.rientroPattuito = QDateTime(QDate(2024, 3, day + 3), QTime(18, 30));
    c.tariffa = Money::fromCents(4550);
    c.perGiorni = 3;
    c.speseAccessorie = Money::fromEuros(1000);
    c.totale = Money::fromCents(113650);
    c.modalitaPagamento = QStringLiteral("Contanti");
    c.deposito = Money::fromEuros(300);
    c.il = QDate(2024, 3, day);
    c.mezzo = QStringLiteral("Carta");
    return nuovoContratto(db(), c);
}

// Scans every row and compares the Id Noleggio column, so the result holds whatever the grid's
// order; -1 means the contract is not in the grid at all.
int rowOf(const Griglia &g, qint64 id)
{
    for (int r = 0; r < g.righe; ++r)
        if (g.testo(r, ColIdNoleggio).toLongLong() == id)
            return r;
    return -1;
}

} // namespace

// Each slot gets its own TestEnv, built in init and released in cleanup.
class TestContractList : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        // QVERIFY2 stops the slot with the environment's own error text, so a broken setup is
        // reported before any helper touches the database.
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
    }
    void cleanup() { m_env.reset(); }

    void layoutAsDocumented()
    {
        // layout() is the static column table; both its size and the headings list must match the
        // 34 columns every grid carries.
        const auto &l = layout();
        QCOMPARE(int(l.size()), 34);
        const QStringList h = intestazioni();
        QCOMPARE(h.size(), 34);
        QCOMPARE(h.at(ColMarcatore), QString());
        QCOMPARE(h.at(ColCitta), QStringLiteral("Città"));
        QCOMPARE(h.at(ColRientroPattuito), QStringLiteral("Data Ora Rientro Pattuito"));
        QCOMPARE(h.at(ColTotale), QStringLiteral("Totale ")); // trailing blank as documented
        QCOMPARE(h.at(ColIdNoleggio), QStringLiteral("Id Noleggio"));
        QCOMPARE(l[ColMarcatore].larghezza, 450);
        QCOMPARE(l[ColRientroPattuito].larghezza, 2320);
        QCOMPARE(l[ColPagamento].larghezza, 1650);
        // The three ids and Altro are carried in every row with width 0; the tests still read the
        // keys from ColIdNoleggio, ColIdCliente and ColIdVeicolo.
        for (int c : {ColIdCliente, ColIdNoleggio, ColIdVeicolo, ColAltro})
            QCOMPARE(l[c].larghezza, 0);
        // allineamento combines Qt flags, so each check masks one horizontal flag instead of
        // comparing the whole value.
        QVERIFY(l[ColKmInizio].allineamento & Qt::AlignRight);
        QVERIFY(l[ColConsegnata].allineamento & Qt::AlignHCenter);
        QVERIFY(l[ColDichiaro].allineamento & Qt::AlignLeft);
        QCOMPARE(l[ColTariffa].formato, Formato::Valuta);
        QCOMPARE(kAltezzaRiga, 450);
    }

    // Four contracts on four vehicles, two of them returned. The expected order is open contracts
    // first, then closed ones, each group by customer name ignoring case, then by contract number.
    // Zanetti's c1 and c4 come first as the only open ones, and alberti's c2 precedes Bruni's c3
    // although its name starts in lower case.
    void fullListOpenFirstThenClosed()
    {
        const qint64 zeta = addCustomer(QStringLiteral("Zanetti Ugo"));
        const qint64 alfa = addCustomer(QStringLiteral("alberti Rita")); // lower case sorts as a person reads
        const qint64 beta = addCustomer(QStringLiteral("Bruni Ada"));
        const qint64 c1 = rent(zeta, addVehicle(QStringLiteral("Fiat"), QStringLiteral("AA111AA")));
        const qint64 c2 = rent(alfa, addVehicle(QStringLiteral("Opel"), QStringLiteral("BB222BB")));
        const qint64 c3 = rent(beta, addVehicle(QStringLiteral("Ford"), QStringLiteral("CC333CC")));
        const qint64 c4 = rent(zeta, addVehicle(QStringLiteral("Seat"), QStringLiteral("DD444DD")));
        // c3 is returned before c2, so a list sorted by return time would put Bruni first; the
        // expected order shows that names decide.
        consegnaVeicolo(db(), c3, QDate(2024, 3, 4), QTime(11, 0), QString());
        consegnaVeicolo(db(), c2, QDate(2024, 3, 4), QTime(12, 0), QString());

        const Lista l = cercaContratti(db(), QString());
        const Griglia &g = l.griglia;
        QCOMPARE(g.colonne, 34);
        QCOMPARE(g.righe, 4);
        // celle is one flat list with one cell for each row and column, 4 × 34 = 136 here.
        QCOMPARE(int(g.celle.size()), 4 * 34);
        // Open (Zanetti twice) then closed (alberti, Bruni).
        QCOMPARE(g.testo(0, ColIdNoleggio).toLongLong(), c1);
        QCOMPARE(g.testo(1, ColIdNoleggio).toLongLong(), c4);
        QCOMPARE(g.testo(2, ColIdNoleggio).toLongLong(), c2);
        QCOMPARE(g.testo(3, ColIdNoleggio).toLongLong(), c3);
        QCOMPARE(l.contatori.totali, 4);
        QCOMPARE(l.contatori.inEssere, 2);
        QCOMPARE(l.contatori.chiusi, 2);

        // Open rows have an empty marker on the green background, "No" in Consegnata and
        // rigaChiusa false.
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(g.testo(r, ColMarcatore), QString());
            QCOMPARE(g.stile(r, ColMarcatore).sfondo, coloreVerdeAperto());
            QCOMPARE(g.testo(r, ColConsegnata), QStringLiteral("No"));
            QVERIFY(!rigaChiusa(g, r));
        }
        // Closed rows carry the "C" marker on the pink background and "Sì" in Consegnata.
        for (int r = 2; r < 4; ++r) {
            QCOMPARE(g.testo(r, ColMarcatore), QStringLiteral("C"));
            QCOMPARE(g.stile(r, ColMarcatore).sfondo, coloreRosaChiuso());
            QCOMPARE(g.testo(r, ColConsegnata), QStringLiteral("Sì"));
            QVERIFY(rigaChiusa(g, r));
        }
        QCOMPARE(g.stile(0, ColCliente), Stile{}); // only the marker is coloured
    }

    void largeListKeepsRowsWholeInOrder()
    {
        // Enough rows, customers sharing names in different capitals, and closed ones spread about,
        // for the reordering to move long cycles of rows.
        const QStringList names{QStringLiteral("Verdi Elsa"),    QStringLiteral("bianchi anna"),
                                QStringLiteral("Bianchi Anna"),  QStringLiteral("Zorzi Pio"),
                                QStringLiteral("D'Amico Lucia"), QStringLiteral("Abate Rino")};
        // The two Bianchi spellings are equal when case is ignored, so only the contract number
        // can order their rows.
        QList<qint64> customers;
        for (const QString &n : names)
            customers << addCustomer(n);
        QList<qint64> vehicles;
        for (int i = 0; i < 7; ++i)
            vehicles << addVehicle(QStringLiteral("Marca%1").arg(i), QStringLiteral("TG%1").arg(i));
        // 400 contracts are inserted straight into the table: vehicle (i·5) mod 7, customer (i·7)
        // mod 6, Km_Inizio = i, and Consegnata -1 (closed) when (i·11) mod 3 is 0. That happens
        // exactly when i is a multiple of 3 (0, 3, …, 399), which gives 134 closed rows.
        db().transaction([&] {
            for (int i = 0; i < 400; ++i)
                db().run(
                    QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, "
                                   "Data_Uscita, Km_Inizio, Consegnata) VALUES (?, ?, '2024-01-01', ?, ?)"),
                    {vehicles.at((i * 5) % 7), customers.at((i * 7) % 6), i, (i * 11) % 3 == 0 ? -1 : 0});
        });
        const Lista l = cercaContratti(db(), QString());
        const Griglia &g = l.griglia;
        QCOMPARE(g.righe, 400);
        // Each row is checked against its own record, read back by id. If the reordering had moved
        // one column's cells without the rest, the customer, plate, km or closed state would
        // disagree.
        for (int r = 0; r < g.righe; ++r) {
            // The row's cells still belong together.
            const qint64 id = g.testo(r, ColIdNoleggio).toLongLong();
            auto q =
                db().run(QStringLiteral("SELECT Id_relazione_cliente, Id_Rel_Noleggio, Km_Inizio, Consegnata "
                                        "FROM Noleggio_Veicolo WHERE Id_Noleggio = ?"),
                         {id});
            QVERIFY(q.next());
            QCOMPARE(g.testo(r, ColIdCliente).toLongLong(), q.value(0).toLongLong());
            QCOMPARE(g.testo(r, ColCliente), names.at(customers.indexOf(q.value(0).toLongLong())));
            // addVehicle gave the i-th vehicle the plate TG i, so the vehicle's index in the list
            // gives back the expected plate.
            QCOMPARE(g.testo(r, ColTarga),
                     QStringLiteral("TG%1").arg(vehicles.indexOf(q.value(1).toLongLong())));
            QCOMPARE(g.testo(r, ColKmInizio), q.value(2).toString());
            QCOMPARE(rigaChiusa(g, r), q.value(3).toInt() != 0);
            QCOMPARE(g.stile(r, ColMarcatore).sfondo,
                     rigaChiusa(g, r) ? coloreRosaChiuso() : coloreVerdeAperto());
            if (r == 0)
                continue;
            // Open first; then by name whatever the capitals; then by contract number.
            const bool prevClosed = rigaChiusa(g, r - 1);
            // Once a closed row appears, every later row must be closed too. Within a group, names
            // must not decrease when case is ignored, and equal names must come in rising contract
            // number.
            QVERIFY(!prevClosed || rigaChiusa(g, r));
            if (prevClosed != rigaChiusa(g, r))
                continue;
            const int byName =
                QString::compare(g.testo(r - 1, ColCliente), g.testo(r, ColCliente), Qt::CaseInsensitive);
            QVERIFY(byName <= 0);
            if (byName == 0)
                QVERIFY(g.testo(r - 1, ColIdNoleggio).toLongLong() < id);
        }
        // 134 is the number of multiples of 3 between 0 and 399, the rows inserted with Consegnata
        // -1.
        QCOMPARE(l.contatori.chiusi, 134);
    }

    // One open contract is read field by field, then read again after its return. Dates print as
    // dd/MM/yyyy and times as HH:mm. Money prints with the euro sign, dots for thousands and a
    // comma for decimals, and the customer name loses its outer blanks.
    void cellFormats()
    {
        const qint64 cu = addCustomer(QStringLiteral("  Rossi Mario  "));
        const qint64 ve = addVehicle(QStringLiteral("Fiat"), QStringLiteral("AB123CD"));
        const qint64 id = rent(cu, ve, 5);
        Lista l = cercaContratti(db(), QString());
        QCOMPARE(l.griglia.righe, 1);
        // Copies the whole first row once, so each check reads a plain list indexed by column
        // constant.
        const QStringList open = [&] {
            QStringList r;
            for (int c = 0; c < NumColonne; ++c)
                r << l.griglia.testo(0, c);
            return r;
        }();
        QCOMPARE(open.at(ColCliente), QStringLiteral("Rossi Mario")); // trimmed
        QCOMPARE(open.at(ColVia), QStringLiteral("Via Po 2"));
        QCOMPARE(open.at(ColDataUscita), QStringLiteral("05/03/2024"));
        QCOMPARE(open.at(ColOraUscita), QStringLiteral("09:05"));
        QCOMPARE(open.at(ColKmInizio), QStringLiteral("1000"));
        QCOMPARE(open.at(ColRientroPattuito), QStringLiteral("08/03/2024 18:30"));
        QCOMPARE(open.at(ColDataRientro), QString()); // not returned yet
        // An unreturned contract still shows 00:00 as its return time and 0 final km, while its
        // return date stays blank.
        QCOMPARE(open.at(ColOraRientro), QStringLiteral("00:00"));
        QCOMPARE(open.at(ColKmFinali), QStringLiteral("0"));
        QCOMPARE(open.at(ColTariffa), QStringLiteral("€ 45,50"));
        QCOMPARE(open.at(ColGiorni), QStringLiteral("3"));
        QCOMPARE(open.at(ColSpese), QStringLiteral("€ 1.000,00"));
        QCOMPARE(open.at(ColTotale), QStringLiteral("€ 1.136,50"));
        // rent never sets Saldo, and it shows as zero euros.
        QCOMPARE(open.at(ColSaldo), QStringLiteral("€ 0,00"));
        QCOMPARE(open.at(ColDeposito), QStringLiteral("€ 300,00"));
        QCOMPARE(open.at(ColIl), QStringLiteral("05/03/2024"));
        QCOMPARE(open.at(ColMarca), QStringLiteral("Fiat"));
        QCOMPARE(open.at(ColTarga), QStringLiteral("AB123CD"));
        QCOMPARE(open.at(ColUscita), QStringLiteral("No"));
        QCOMPARE(open.at(ColIdCliente).toLongLong(), cu);
        QCOMPARE(open.at(ColIdNoleggio).toLongLong(), id);
        QCOMPARE(open.at(ColIdVeicolo).toLongLong(), ve);
        QCOMPARE(open.at(ColAltro), QStringLiteral("telaio ZFA"));

        // After the return the same row shows the date, time and declaration given to
        // consegnaVeicolo.
        consegnaVeicolo(db(), id, QDate(2024, 3, 9), QTime(7, 45), QStringLiteral("Nessun danno"));
        l = cercaContratti(db(), QString());
        QCOMPARE(l.griglia.testo(0, ColDataRientro), QStringLiteral("09/03/2024"));
        QCOMPARE(l.griglia.testo(0, ColOraRientro), QStringLiteral("07:45"));
        QCOMPARE(l.griglia.testo(0, ColDichiaro), QStringLiteral("Nessun danno"));
    }

    // In the fixture AB123CD is on two contracts (D'Amico's, returned, then Rossi's), XY987ZW is
    // on Rossi's other contract and QQ000QQ on Verdi's. So "123c" finds 2 rows, a single name or
    // plate fragment finds 1 in any case, and "%" or "_" finds nothing because they are matched as
    // text, not as wildcards.
    void textSearch_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("righe");
        QTest::newRow("everything") << "" << 4;
        QTest::newRow("plate fragment, any customer") << "123c" << 2;
        QTest::newRow("name fragment") << "amico" << 1;
        QTest::newRow("apostrophe") << "d'am" << 1;
        QTest::newRow("any case") << "D'AM" << 1;
        QTest::newRow("plate in lower case") << "xy987" << 1;
        QTest::newRow("percent is literal") << "%" << 0;
        QTest::newRow("underscore is literal") << "_" << 0;
        QTest::newRow("nothing found") << "zzz" << 0;
    }
    // For every filter the counters must add up to the grid: totali equals the rows, and open plus
    // closed equals them too.
    void textSearch()
    {
        QFETCH(QString, testo);
        QFETCH(int, righe);
        const qint64 v1 = addVehicle(QStringLiteral("Fiat"), QStringLiteral("AB123CD"));
        const qint64 dAmico = addCustomer(QStringLiteral("D'Amico Lucia"));
        const qint64 rossi = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 first = rent(dAmico, v1);
        // The first contract on AB123CD is returned before the second rent on it, because a save
        // on an engaged vehicle is refused.
        consegnaVeicolo(db(), first, QDate(2024, 3, 4), QTime(10, 0), QString());
        rent(rossi, v1);
        rent(rossi, addVehicle(QStringLiteral("Opel"), QStringLiteral("XY987ZW")));
        rent(addCustomer(QStringLiteral("Verdi Elsa")),
             addVehicle(QStringLiteral("Seat"), QStringLiteral("QQ000QQ")));
        const Lista l = cercaContratti(db(), testo);
        QCOMPARE(l.griglia.righe, righe);
        QCOMPARE(l.contatori.totali, righe);
        QCOMPARE(l.contatori.inEssere + l.contatori.chiusi, righe);
    }

    // Deleting the vehicle under one contract drops that contract from both entries; neither shows
    // it with blank vehicle cells.
    void missingVehicleOrCustomerDropsOut()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve = addVehicle(QStringLiteral("Fiat"), QStringLiteral("AB123CD"));
        const qint64 gone = addVehicle(QStringLiteral("Opel"), QStringLiteral("XY987ZW"));
        rent(cu, ve);
        const qint64 orphan = rent(cu, gone);
        db().run(QStringLiteral("DELETE FROM Veicoli_anagrafica WHERE Id_Veicolo = ?"), {gone});
        const Lista l = cercaContratti(db(), QString());
        QCOMPARE(l.griglia.righe, 1);
        QCOMPARE(rowOf(l.griglia, orphan), -1);
        QCOMPARE(contrattiPerId(db(), {orphan}).griglia.righe, 0);
    }

    // contrattiPerId keeps the order of the ids it is given, skips an id that matches no contract
    // (c1 + 1000) and shows a repeated id only once, here c2.
    void givenContractsInTheGivenOrder()
    {
        const qint64 a = addCustomer(QStringLiteral("Alberti Rita"));
        const qint64 b = addCustomer(QStringLiteral("Bruni Ada"));
        const qint64 c1 = rent(a, addVehicle(QStringLiteral("Fiat"), QStringLiteral("AA111AA")));
        const qint64 c2 = rent(b, addVehicle(QStringLiteral("Opel"), QStringLiteral("BB222BB")));
        consegnaVeicolo(db(), c1, QDate(2024, 3, 4), QTime(10, 0), QString());

        const Lista l = contrattiPerId(db(), {c2, c1 + 1000, c1, c2});
        QCOMPARE(l.griglia.righe, 2);
        QCOMPARE(l.griglia.testo(0, ColIdNoleggio).toLongLong(), c2);
        QCOMPARE(l.griglia.testo(1, ColIdNoleggio).toLongLong(), c1);
        QCOMPARE(l.griglia.testo(1, ColMarcatore), QStringLiteral("C"));
        QCOMPARE(l.griglia.stile(1, ColMarcatore).sfondo, coloreRosaChiuso());
        QCOMPARE(l.griglia.stile(0, ColMarcatore).sfondo, coloreVerdeAperto());
        QCOMPARE(l.contatori.totali, 2);
        QCOMPARE(l.contatori.chiusi, 1);
        // The same cells as the text search shows for that contract.
        const Lista all = cercaContratti(db(), QString());
        // The cells are compared column by column with the text search's row for c1, so both
        // entries must format a contract alike.
        const int r = rowOf(all.griglia, c1);
        for (int c = 0; c < NumColonne; ++c)
            QCOMPARE(l.griglia.testo(1, c), all.griglia.testo(r, c));
        // An empty id list gives an empty grid.
        QCOMPARE(contrattiPerId(db(), {}).griglia.righe, 0);
    }

    void manyGivenContracts()
    {
        // More ids than one statement takes at a time.
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 ve = addVehicle(QStringLiteral("Fiat"), QStringLiteral("AB123CD"));
        QList<qint64> ids;
        db().transaction([&] {
            for (int i = 0; i < 1203; ++i) {
                db().run(
                    QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, "
                                   "Data_Uscita, Consegnata) VALUES (?, ?, '2024-01-01', ?)"),
                    {ve, cu, i % 3 == 0 ? -1 : 0});
                // prepend reverses the insert order, so the first requested id is the newest
                // contract; the grid must follow the given list, not the key order.
                ids.prepend(db().lastInsertId());
            }
        });
        const Lista l = contrattiPerId(db(), ids);
        QCOMPARE(l.griglia.righe, 1203);
        QCOMPARE(l.griglia.testo(0, ColIdNoleggio).toLongLong(), ids.first());
        QCOMPARE(l.griglia.testo(1202, ColIdNoleggio).toLongLong(), ids.last());
        // Consegnata -1 for each multiple of 3 among 0 to 1202 (0, 3, …, 1200) gives 401 closed
        // contracts.
        QCOMPARE(l.contatori.chiusi, 401);
        // stili ends up with 1203 entries, one per row, however the ids were split across
        // statements.
        QCOMPARE(int(l.griglia.stili.size()), 1203);
    }

    // The grid is handed to the real model. QAbstractItemModelTester checks the model's invariants
    // as it is filled and reports through QtTest. riempiModello takes the grid by move, and
    // impostaLayoutLista applies the headings and alignments.
    void handedToTheGridModel()
    {
        const qint64 cu = addCustomer(QStringLiteral("Rossi Mario"));
        const qint64 open = rent(cu, addVehicle(QStringLiteral("Fiat"), QStringLiteral("AA111AA")));
        const qint64 closed = rent(cu, addVehicle(QStringLiteral("Opel"), QStringLiteral("BB222BB")));
        consegnaVeicolo(db(), closed, QDate(2024, 3, 4), QTime(10, 0), QString());

        ui::GridModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Lista l = cercaContratti(db(), QString());
        riempiModello(model, std::move(l.griglia));
        impostaLayoutLista(model);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 34);
        QCOMPARE(model.headerData(ColCitta, Qt::Horizontal).toString(), QStringLiteral("Città"));
        QCOMPARE(model.text(0, ColIdNoleggio).toLongLong(), open);
        QCOMPARE(model.data(model.index(0, ColMarcatore), Qt::BackgroundRole).value<QColor>(),
                 coloreVerdeAperto());
        QCOMPARE(model.text(1, ColMarcatore), QStringLiteral("C"));
        QCOMPARE(model.data(model.index(1, ColMarcatore), Qt::BackgroundRole).value<QColor>(),
                 coloreRosaChiuso());
        // A cell with the default Stile gives no BackgroundRole value at all, not a default
        // colour.
        QVERIFY(!model.data(model.index(1, ColCliente), Qt::BackgroundRole).isValid());
        QVERIFY(Qt::Alignment(model.data(model.index(0, ColTotale), Qt::TextAlignmentRole).toInt()) &
                Qt::AlignRight);
    }
};

QTEST_MAIN(TestContractList)
#include "tst_contract_list.moc"
