// What the police platform answered, kept with each contract: the receipt of an accepted contract,
// the platform's words for a refused one, the mark of a contract changed after it was sent, and the
// three lists and the day's register the communications window shows; and the record of a contract
// not saved yet, read without leaving a trace. Both engines.
#include "tests/common/server_test.h"

#include "data/clock.h"
#include "data/database.h"
#include "police/cargos_bozza_store.h"
#include "police/cargos_invii_store.h"

#include <QtTest>

#include <memory>

using namespace police;

namespace {

// Reduces a list to its contract ids in the order the store returned it, so one QCOMPARE checks
// both which contracts a list holds and their order.
QList<qint64> ids(const QList<VoceInvio> &voci)
{
    QList<qint64> out;
    for (const VoceInvio &v : voci)
        out << v.idNoleggio;
    return out;
}

} // namespace

class TestCargosInviiStore : public QObject
{
    Q_OBJECT

    const data::Database &db() const { return *m_db; }

    // Inserts a rental of the fixture vehicle to the fixture customer with the given exit date and
    // a fixed 09:00 exit time, and returns the new id. On a fresh archive the first call returns
    // 1, which bozza relies on.
    qint64 contratto(const QString &uscita)
    {
        m_db->run(QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Rel_Noleggio, Id_relazione_cliente, "
                                 "Data_Uscita, Ora_Uscita) VALUES (?, ?, ?, '09:00')"),
                  {m_veicolo, m_cliente, uscita});
        return m_db->lastInsertId();
    }

    // Fixes the time the store reads through data::clock, so send stamps such as inviatoIl can be
    // compared exactly; cleanup passes an empty function to drop it.
    void adesso(const QDate &giorno, const QTime &ora)
    {
        data::clock::imposta([giorno, ora] { return QDateTime(giorno, ora); });
    }

private slots:
    // Each test gets a fresh archive with one customer and one vehicle, and a clock set to 10 May
    // 2026 09:15. The customer's name holds two spaces between surname and name, and the lists are
    // expected to give it back with one.
    void init()
    {
        m_archivio = std::make_unique<test::TestArchive>();
        m_db = std::make_unique<data::Database>();
        m_archivio->create(*m_db);
        m_db->run(QStringLiteral("INSERT INTO Anagrafica_Cliente (Cliente) VALUES ('Rossi  Mario')"));
        m_cliente = m_db->lastInsertId();
        m_db->run(QStringLiteral("INSERT INTO Veicoli_anagrafica (Marca, Targa) VALUES ('Fiat', 'AB123CD')"));
        m_veicolo = m_db->lastInsertId();
        adesso(QDate(2026, 5, 10), QTime(9, 15));
    }

    // The fixed clock is dropped before anything else so that no later test reads it; the database
    // and the archive are then released in the reverse of the order init made them.
    void cleanup()
    {
        data::clock::imposta({});
        m_db.reset();
        m_archivio.reset();
    }

    // The exit dates 8, 10 and 9 May give contracts a, b and c. Before any answer, DaComunicare
    // holds all three by exit date, newest first (b, c, a). A contract with no answer has an empty
    // state and counts as not communicated.
    void esitiEdElenchi()
    {
        const qint64 a = contratto(QStringLiteral("2026-05-08"));
        const qint64 b = contratto(QStringLiteral("2026-05-10"));
        const qint64 c = contratto(QStringLiteral("2026-05-09"));
        QCOMPARE(ids(elencoInvii(db(), Elenco::DaComunicare)), (QList<qint64>{b, c, a}));
        QVERIFY(elencoInvii(db(), Elenco::Inviate).isEmpty());
        QVERIFY(elencoInvii(db(), Elenco::Rifiutate).isEmpty());
        QVERIFY(statoInvio(db(), a).stato.isEmpty());
        QVERIFY(!comunicato(statoInvio(db(), a)));

        // Each answer is {contract, accepted, transaction, message}, and one call records them all
        // under the operator given last. The accepted a leaves DaComunicare, while the refused b
        // stays there and also appears in Rifiutate.
        registraEsiti(db(),
                      {{a, true, QStringLiteral("TX-0001"), {}},
                       {b, false, {}, QStringLiteral("CONTRATTO_CHECKOUT_LUOGO_COD non valido")}},
                      QStringLiteral("MARIO"));

        QCOMPARE(ids(elencoInvii(db(), Elenco::DaComunicare)), (QList<qint64>{b, c}));
        const QList<VoceInvio> inviate = elencoInvii(db(), Elenco::Inviate);
        QCOMPARE(ids(inviate), QList<qint64>{a});
        const VoceInvio &v = inviate.first();
        QCOMPARE(v.uscita, QDate(2026, 5, 8));
        // The customer was stored as "Rossi  Mario" with two spaces and is listed with one.
        QCOMPARE(v.cliente, QStringLiteral("Rossi Mario"));
        QCOMPARE(v.targa, QStringLiteral("AB123CD"));
        QCOMPARE(v.stato, QStringLiteral("inviato"));
        QCOMPARE(v.transazione, QStringLiteral("TX-0001"));
        // The send time is the clock fixed in init, 10 May 09:15, written as "yyyy-MM-dd HH:mm".
        QCOMPARE(v.inviatoIl, QStringLiteral("2026-05-10 09:15"));
        QCOMPARE(v.operatore, QStringLiteral("MARIO"));
        QVERIFY(comunicato(statoInvio(db(), a)));

        const QList<VoceInvio> rifiutate = elencoInvii(db(), Elenco::Rifiutate);
        QCOMPARE(ids(rifiutate), QList<qint64>{b});
        QCOMPARE(rifiutate.first().messaggio, QStringLiteral("CONTRATTO_CHECKOUT_LUOGO_COD non valido"));
        // A refusal carries the platform's message and no transaction.
        QVERIFY(rifiutate.first().transazione.isEmpty());
        QVERIFY(!comunicato(statoInvio(db(), b)));
    }

    // A contract changed after it was sent goes back among those to communicate until it is sent
    // again; a refusal after an acceptance keeps the earlier receipt, an acceptance after a refusal
    // drops the old message.
    void rinvii()
    {
        const qint64 a = contratto(QStringLiteral("2026-05-08"));
        const qint64 b = contratto(QStringLiteral("2026-05-09"));
        registraEsiti(db(), {{a, true, QStringLiteral("TX-1"), {}}, {b, false, {}, QStringLiteral("Errato")}},
                      QStringLiteral("MARIO"));
        // What the contract's save does once it was sent.
        m_db->run(QStringLiteral("UPDATE cargos_invii SET Da_rinviare = -1 WHERE Id_Noleggio = ?"), {a});
        // Once the flag is set, statoInvio reports the contract as needing a resend and comunicato
        // turns false, although the contract was accepted. The contract then leaves Inviate and
        // goes back to DaComunicare after b, because its exit date is older.
        QVERIFY(statoInvio(db(), a).daRinviare);
        QVERIFY(!comunicato(statoInvio(db(), a)));
        QCOMPARE(ids(elencoInvii(db(), Elenco::DaComunicare)), (QList<qint64>{b, a}));
        QVERIFY(elencoInvii(db(), Elenco::Inviate).isEmpty());

        // The clock moves to 11 May 08:00 so the test can show that a resend replaces the time,
        // the transaction and the operator of the earlier acceptance.
        adesso(QDate(2026, 5, 11), QTime(8, 0));
        registraEsiti(db(), {{a, true, QStringLiteral("TX-2"), {}}, {b, true, QStringLiteral("TX-3"), {}}},
                      QStringLiteral("LUCA"));
        VoceInvio va = statoInvio(db(), a);
        QVERIFY(comunicato(va));
        QCOMPARE(va.transazione, QStringLiteral("TX-2"));
        QCOMPARE(va.inviatoIl, QStringLiteral("2026-05-11 08:00"));
        QCOMPARE(va.operatore, QStringLiteral("LUCA"));
        const VoceInvio vb = statoInvio(db(), b);
        QVERIFY(comunicato(vb));
        // The acceptance of b clears the old "Errato" message.
        QVERIFY(vb.messaggio.isEmpty());
        QVERIFY(elencoInvii(db(), Elenco::DaComunicare).isEmpty());

        // A refusal after an acceptance changes the state and stores the message but keeps TX-2.
        // The refused contract is again to communicate.
        registraEsiti(db(), {{a, false, {}, QStringLiteral("Targa errata")}}, QStringLiteral("LUCA"));
        va = statoInvio(db(), a);
        QCOMPARE(va.stato, QStringLiteral("rifiutato"));
        QCOMPARE(va.transazione, QStringLiteral("TX-2"));
        QCOMPARE(va.messaggio, QStringLiteral("Targa errata"));
        QCOMPARE(ids(elencoInvii(db(), Elenco::DaComunicare)), QList<qint64>{a});
    }

    void registroDelGiorno()
    {
        const qint64 a = contratto(QStringLiteral("2026-05-10"));
        const qint64 b = contratto(QStringLiteral("2026-05-10"));
        const qint64 c = contratto(QStringLiteral("2026-05-11"));
        const qint64 d = contratto(QStringLiteral("2026-05-10"));
        const QDate giorno(2026, 5, 10);
        // b and d are answered at 23:59 and a at 00:00 of the same day, and c at 00:00 of the next
        // day, so the answers sit on both edges of 10 May.
        adesso(giorno, QTime(23, 59));
        registraEsiti(db(), {{b, true, QStringLiteral("TX-B"), {}}, {d, false, {}, QStringLiteral("No")}},
                      QStringLiteral("MARIO"));
        adesso(giorno, QTime(0, 0));
        registraEsiti(db(), {{a, true, QStringLiteral("TX-A"), {}}}, QStringLiteral("MARIO"));
        adesso(giorno.addDays(1), QTime(0, 0));
        registraEsiti(db(), {{c, true, QStringLiteral("TX-C"), {}}}, QStringLiteral("MARIO"));

        // The refused one is not in the register; the day ends at midnight.
        QCOMPARE(ids(inviatiIl(db(), giorno)), (QList<qint64>{a, b}));
        // An answer stamped 00:00 of 11 May belongs to 11 May only. The day before holds nothing.
        // On 10 May, a is listed before b although it was answered later, so the register is not
        // ordered by send time.
        QCOMPARE(ids(inviatiIl(db(), giorno.addDays(1))), QList<qint64>{c});
        QVERIFY(inviatiIl(db(), giorno.addDays(-1)).isEmpty());
    }

    // The answers of one sending are kept together or not at all.
    void tuttoONiente()
    {
        const qint64 a = contratto(QStringLiteral("2026-05-08"));
        const qint64 b = contratto(QStringLiteral("2026-05-09"));
        registraEsiti(db(), {{a, true, QStringLiteral("TX-1"), {}}}, QStringLiteral("MARIO"));
        // The trigger makes every UPDATE of cargos_invii fail, and the store reports the failure
        // as data::EngineError. b is listed before a in the batch, so its answer is handled before
        // the failing change to a's existing row. b ends with no state and a keeps TX-1, which
        // shows that the whole batch was undone.
        test::failingTrigger(db(), QStringLiteral("BEFORE UPDATE"), QStringLiteral("cargos_invii"));
        QVERIFY_THROWS_EXCEPTION(data::EngineError, registraEsiti(db(),
                                                                  {{b, true, QStringLiteral("TX-2"), {}},
                                                                   {a, true, QStringLiteral("TX-3"), {}}},
                                                                  QStringLiteral("MARIO")));
        QVERIFY(statoInvio(db(), b).stato.isEmpty());
        QCOMPARE(statoInvio(db(), a).transazione, QStringLiteral("TX-1"));
    }

    // The record of a contract being made is read as a saved one's, and the archive is left as it was:
    // no row, no contract number used up.
    void bozza()
    {
        // The update has no WHERE and changes every customer row, but only the one from init
        // exists. It supplies the birth date and licence number that the record takes from the
        // registry.
        m_db->run(QStringLiteral("UPDATE Anagrafica_Cliente SET Data_Nascita = '1980-01-01', Patente_N = "
                                 "'MI123'"));
        BozzaContratto b;
        b.idCliente = m_cliente;
        b.idVeicolo = m_veicolo;
        b.dataUscita = QDate(2026, 5, 10);
        b.oraUscita = QTime(9, 30);
        b.rientroPattuito = QDateTime(QDate(2026, 5, 12), QTime(18, 0));
        b.pagamento = QStringLiteral("Contanti");
        b.luogoRiconsegna = QStringLiteral("Stazione Termini");
        // The third element of the triple reaches contratto.operatore, as the check below shows.
        const RecordCargos r =
            recordBozza(db(), b, {QStringLiteral("AG1"), QString(), QStringLiteral("MARIO")});
        // The registry name "Rossi  Mario" is split into surname and name, with the extra space
        // gone.
        QCOMPARE(r.conducente.cognome + QLatin1Char('|') + r.conducente.nome, QStringLiteral("Rossi|Mario"));
        QCOMPARE(r.conducente.nascita, QDate(1980, 1, 1));
        QCOMPARE(r.conducente.patenteNumero, QStringLiteral("MI123"));
        QCOMPARE(r.veicolo.targa, QStringLiteral("AB123CD"));
        // The exit instant is built from the draft's date and time, 10 May at 09:30, and
        // dataOraItaliana writes it as dd/MM/yyyy HH:mm.
        QCOMPARE(dataOraItaliana(r.contratto.uscita), QStringLiteral("10/05/2026 09:30"));
        QCOMPARE(dataOraItaliana(r.contratto.rientro), QStringLiteral("12/05/2026 18:00"));
        QCOMPARE(r.contratto.tipoPagamento.origine, QStringLiteral("Contanti"));
        QCOMPARE(r.contratto.rientroIndirizzo, QStringLiteral("Stazione Termini"));
        QCOMPARE(r.contratto.operatore, QStringLiteral("MARIO"));
        // Reading the draft inserted no rental.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM Noleggio_Veicolo")).toInt(), 0);
        // The next real insert still gets id 1, so reading the draft used up no number of the id
        // sequence.
        QCOMPARE(contratto(QStringLiteral("2026-05-10")), qint64(1));
    }

private:
    std::unique_ptr<test::TestArchive> m_archivio;
    // Built on the archive in init and released before it in cleanup.
    std::unique_ptr<data::Database> m_db;
    // Ids of the rows inserted in init, used by contratto and bozza.
    qint64 m_cliente = 0;
    qint64 m_veicolo = 0;
};

QTEST_GUILESS_MAIN(TestCargosInviiStore)
#include "tst_cargos_invii_store.moc"
