// The police record of a contract: the fixed-width line against lines laid out by hand from the field
// table (1-based positions), and the local check's findings.
#include "police/cargos_record.h"

#include <QTimeZone>
#include <QtTest>

#include <ctime>
#include <functional>

using namespace police;

namespace {

// Tests give instants in UTC, so each expected Italian time is the UTC time plus two hours in
// summer or plus one hour in winter.
QDateTime utc(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
}

// A main driver with every field filled. Each coded field is a {code, text} pair; here the code is
// set and the text is empty, which means the code was found.
ConducenteCargos conducente()
{
    ConducenteCargos d;
    d.cognome = QStringLiteral("Rossi");
    d.nome = QStringLiteral("Mario");
    d.nascita = QDate(1980, 1, 1);
    d.nascitaLuogo = {QStringLiteral("412015146"), {}};
    d.cittadinanza = {QStringLiteral("100000100"), {}};
    d.residenzaLuogo = {QStringLiteral("412015146"), {}};
    d.residenzaIndirizzo = QStringLiteral("Via Milano 2");
    d.documentoTipo = {QStringLiteral("IDENT"), {}};
    d.documentoNumero = QStringLiteral("CA12345AB");
    d.documentoLuogo = {QStringLiteral("412015146"), {}};
    d.patenteNumero = QStringLiteral("MI1234567A");
    d.patenteLuogo = {QStringLiteral("412015146"), {}};
    d.recapito = QStringLiteral("3331234567");
    return d;
}

// A second driver with no residence. The second driver's block in the line has no residence
// fields, so pezziSecondo goes straight from citizenship at 1414 to document type at 1423.
ConducenteCargos secondo()
{
    ConducenteCargos d;
    d.cognome = QStringLiteral("Bianchi");
    d.nome = QStringLiteral("Laura");
    d.nascita = QDate(1975, 5, 12);
    d.nascitaLuogo = {QStringLiteral("412001272"), {}};
    d.cittadinanza = {QStringLiteral("100000100"), {}};
    d.documentoTipo = {QStringLiteral("PASOR"), {}};
    d.documentoNumero = QStringLiteral("YA1234567");
    d.documentoLuogo = {QStringLiteral("412001272"), {}};
    d.patenteNumero = QStringLiteral("TO7654321B");
    d.patenteLuogo = {QStringLiteral("412001272"), {}};
    d.recapito = QStringLiteral("3477654321");
    return d;
}

// A complete record of a summer contract (Italian time is UTC+2).
RecordCargos completo()
{
    // The contract date 07:30 UTC is 09:30 in Rome and the exit 08:00 UTC is 10:00, as
    // pezziCompleto expects at positions 51 and 68.
    RecordCargos r;
    r.contratto.id = QStringLiteral("N-2026/0042");
    r.contratto.data = utc(2026, 6, 15, 7, 30);
    r.contratto.tipoPagamento = {QStringLiteral("1"), {}};
    r.contratto.uscita = utc(2026, 6, 15, 8, 0);
    r.contratto.uscitaLuogo = {QStringLiteral("412058091"), {}};
    r.contratto.uscitaIndirizzo = QStringLiteral("Via Roma 1, Roma");
    r.contratto.rientro = utc(2026, 6, 20, 16, 0);
    r.contratto.rientroLuogo = {QStringLiteral("412058091"), {}};
    r.contratto.rientroIndirizzo = QStringLiteral("Piazza Re di Roma 5");
    r.contratto.operatore = QStringLiteral("ADMINISTRATOR");
    r.agenzia.id = QStringLiteral("AG001");
    r.agenzia.nome = QStringLiteral("Autonoleggio Prova");
    r.agenzia.luogo = {QStringLiteral("412058091"), {}};
    r.agenzia.indirizzo = QStringLiteral("Via Roma 1");
    r.agenzia.telefono = QStringLiteral("0612345678");
    r.veicolo.tipo = {QStringLiteral("0"), {}};
    r.veicolo.marca = QStringLiteral("Fiat");
    r.veicolo.modello = QStringLiteral("Panda");
    r.veicolo.targa = QStringLiteral("AB123CD");
    r.veicolo.colore = QStringLiteral("Bianco");
    r.veicolo.gps = true;
    r.veicolo.bloccoMotore = false;
    r.conducente = conducente();
    return r;
}

// One expected field of the line: its text, and its start position counted from 1 like the field
// table.
struct Pezzo
{
    int posizione; // 1-based, as in the field table
    QString testo;
};

using Pezzi = QList<Pezzo>;

// Every field of completo() at its place; the second driver is separate.
Pezzi pezziCompleto()
{
    // Each field runs until the start of the next one, so widths can be read off the table. The
    // contract id spans positions 1 to 50, the plate spans 898 to 912 (15 characters), and GPS and
    // engine block are one character each, at 963 and 964.
    return {{1, "N-2026/0042"},
            {51, "15/06/2026 09:30"},
            {67, "1"},
            {68, "15/06/2026 10:00"},
            {84, "412058091"},
            {93, "Via Roma 1, Roma"},
            {243, "20/06/2026 18:00"},
            {259, "412058091"},
            {268, "Piazza Re di Roma 5"},
            {418, "ADMINISTRATOR"},
            {468, "AG001"},
            {498, "Autonoleggio Prova"},
            {568, "412058091"},
            {577, "Via Roma 1"},
            {727, "0612345678"},
            {747, "0"},
            {748, "Fiat"},
            {798, "Panda"},
            {898, "AB123CD"},
            {913, "Bianco"},
            {963, "1"},
            {964, "0"},
            {965, "Rossi"},
            {1015, "Mario"},
            {1045, "01/01/1980"},
            {1055, "412015146"},
            {1064, "100000100"},
            {1073, "412015146"},
            {1082, "Via Milano 2"},
            {1232, "IDENT"},
            {1237, "CA12345AB"},
            {1257, "412015146"},
            {1266, "MI1234567A"},
            {1286, "412015146"},
            {1295, "3331234567"}};
}

// The second driver's block starts at 1315. Its contact number is the last of its 11 pieces, so
// mid(0, 10) gives the expected pieces without it.
Pezzi pezziSecondo()
{
    return {{1315, "Bianchi"},    {1365, "Laura"},     {1395, "12/05/1975"}, {1405, "412001272"},
            {1414, "100000100"},  {1423, "PASOR"},     {1428, "YA1234567"},  {1448, "412001272"},
            {1457, "TO7654321B"}, {1477, "412001272"}, {1486, "3477654321"}};
}

// Replaces the piece at `posizione` (or adds it).
Pezzi con(Pezzi pezzi, int posizione, const QString &testo)
{
    // A piece is replaced rather than added again, so each position keeps one piece. A replacement
    // with empty text makes riga write nothing there, and the field stays blank.
    for (Pezzo &p : pezzi)
        if (p.posizione == posizione) {
            p.testo = testo;
            return pezzi;
        }
    pezzi.append({posizione, testo});
    return pezzi;
}

QString riga(const Pezzi &pezzi)
{
    // The line starts as kLunghezzaRiga spaces. Each piece overwrites exactly its own length at
    // its 0-based place, so the length never changes and the unused rest of a field stays as
    // spaces.
    QString r(kLunghezzaRiga, QLatin1Char(' '));
    for (const Pezzo &p : pezzi)
        r.replace(p.posizione - 1, p.testo.size(), p.testo);
    return r;
}

// A case of the line test: modifica is applied to completo() and the result is compared with the
// line that riga builds from attesi.
struct CasoRiga
{
    const char *nome;
    std::function<void(RecordCargos &)> modifica;
    Pezzi attesi;
};

QList<CasoRiga> casiRiga()
{
    // The text is 64 characters, 60 X and then "fine". Only the first 50 fit the contract id field
    // at positions 1 to 50, so "fine" is expected nowhere in the line.
    const QString lungo = QString(60, QLatin1Char('X')) + QStringLiteral("fine");
    return {
        {"completo, senza secondo conducente", [](RecordCargos &) {}, pezziCompleto()},
        {"secondo conducente", [](RecordCargos &r) { r.secondoConducente = secondo(); },
         pezziCompleto() + pezziSecondo()},
        {"secondo conducente senza recapito",
         [](RecordCargos &r) {
             r.secondoConducente = secondo();
             r.secondoConducente->recapito.clear();
         },
         pezziCompleto() + pezziSecondo().mid(0, 10)},
        {"campi tagliati alla loro lunghezza",
         [lungo](RecordCargos &r) {
             r.contratto.id = lungo;
             // Over-long values are cut to their field width. The plate keeps 15 of its 19
             // characters, the name keeps 30 of its 34, and the phone keeps 20 of its 24, the last
             // of which is a space that blends into the blank.
             r.veicolo.targa = QStringLiteral("ABCDEFGHIJKLMNOPQRS");
             r.conducente.nome = QStringLiteral("Maria Giovanna Immacolata Concetta");
             r.agenzia.telefono = QStringLiteral("+39 06 1234567 int. 1234");
         },
         con(con(con(con(pezziCompleto(), 1, QString(50, QLatin1Char('X'))), 898, "ABCDEFGHIJKLMNO"), 1015,
                 "Maria Giovanna Immacolata Conc"),
             727, "+39 06 1234567 int.")},
        {"lettere accentate e a capo",
         [](RecordCargos &r) {
             // The newline and the tab each become a single space, and the accented letters are
             // written as they are, one character each.
             r.conducente.cognome = QStringLiteral("Niccolò\nD'Amelio");
             r.agenzia.nome = QStringLiteral("Città\tdi Prova");
         },
         con(con(pezziCompleto(), 965, "Niccolò D'Amelio"), 498, "Città di Prova")},
        {"facoltativi assenti",
         [](RecordCargos &r) {
             // When optional values are missing, their fields are left blank: colour, the two
             // one-character flags, and the driver's residence and contact.
             r.veicolo.colore.clear();
             r.veicolo.gps.reset();
             r.veicolo.bloccoMotore.reset();
             r.conducente.residenzaLuogo = {};
             r.conducente.residenzaIndirizzo.clear();
             r.conducente.recapito.clear();
         },
         con(con(con(con(con(con(pezziCompleto(), 913, ""), 963, ""), 964, ""), 1073, ""), 1082, ""), 1295,
             "")},
        {"codice non risolto lascia il campo vuoto",
         [](RecordCargos &r) {
             // A place given only as text that matched no code leaves its field blank. The text
             // itself is not written into the line.
             r.conducente.nascitaLuogo = {{}, QStringLiteral("Atlantide")};
         },
         con(pezziCompleto(), 1055, "")},
        // The night of the change to summer time: 02:00 Italian becomes 03:00.
        {"ora legale: prima del cambio", [](RecordCargos &r) { r.contratto.data = utc(2026, 3, 29, 0, 59); },
         con(pezziCompleto(), 51, "29/03/2026 01:59")},
        {"ora legale: dopo il cambio", [](RecordCargos &r) { r.contratto.data = utc(2026, 3, 29, 1, 0); },
         con(pezziCompleto(), 51, "29/03/2026 03:00")},
        // Back to winter time: 03:00 Italian becomes 02:00, so 02:30 happens twice.
        {"ora solare: prima del cambio",
         [](RecordCargos &r) { r.contratto.uscita = utc(2026, 10, 25, 0, 30); },
         con(pezziCompleto(), 68, "25/10/2026 02:30")},
        {"ora solare: dopo il cambio", [](RecordCargos &r) { r.contratto.uscita = utc(2026, 10, 25, 1, 30); },
         con(pezziCompleto(), 68, "25/10/2026 02:30")},
        {"inverno", [](RecordCargos &r) { r.contratto.rientro = utc(2026, 12, 31, 23, 15); },
         con(pezziCompleto(), 243, "01/01/2027 00:15")},
        {"istante in un altro fuso",
         [](RecordCargos &r) {
             // New York is UTC-4 in June, so 12:00 there is 16:00 UTC, which is 18:00 in Rome. The
             // instant's own zone makes no difference to the line.
             r.contratto.rientro = QDateTime(QDate(2026, 6, 20), QTime(12, 0),
                                             QTimeZone(QByteArrayLiteral("America/New_York")));
         },
         con(pezziCompleto(), 243, "20/06/2026 18:00")},
    };
}

} // namespace

class TestCargosRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A machine far from Italy: the line must not depend on the machine's zone.
        qputenv("TZ", "Pacific/Auckland");
        // tzset makes the C library read the new TZ, so any local-time conversion would show up as
        // a wrong hour. The check stops the run early if the system lacks the zone data for Rome.
        tzset();
        QVERIFY2(QTimeZone(QByteArrayLiteral("Europe/Rome")).isValid(),
                 "zona Europe/Rome assente: installare il pacchetto tzdata");
    }

    void riga_data()
    {
        // Rows carry only an index into casiRiga, which riga rebuilds, because a case holds a
        // std::function that is not passed through the data table.
        QTest::addColumn<int>("caso");
        const auto casi = casiRiga();
        for (int i = 0; i < casi.size(); ++i)
            QTest::newRow(casi[i].nome) << i;
    }

    void riga()
    {
        QFETCH(int, caso);
        const CasoRiga c = casiRiga().at(caso);
        RecordCargos r = completo();
        c.modifica(r);
        const QString ottenuta = rigaCargos(r);
        const QString attesa = ::riga(c.attesi);
        // The lengths are checked first, and QCOMPARE returns on a mismatch, so the loop only
        // indexes two strings of equal length. The loop reports the first differing position
        // counted from 1, with 20 characters of each line from there on.
        QCOMPARE(ottenuta.size(), kLunghezzaRiga);
        for (int i = 0; i < kLunghezzaRiga; ++i)
            if (ottenuta.at(i) != attesa.at(i))
                QFAIL(qPrintable(QStringLiteral("posizione %1: \"%2\" invece di \"%3\"")
                                     .arg(i + 1)
                                     .arg(ottenuta.mid(i, 20), attesa.mid(i, 20))));
    }

    // An invalid instant gives an empty string, not a formatted date.
    void dataOraNonValida() { QCOMPARE(dataOraItaliana(QDateTime()), QString()); }

    // Each text no code was found for is given with the table it belongs to and the very entry of
    // the check that names it; codes found, and values simply missing, are not.
    void testiNonRiconosciuti()
    {
        RecordCargos r = completo();
        // The complete record has no unresolved text.
        QVERIFY(testiIgnoti(r).isEmpty());
        r.contratto.tipoPagamento = {{}, QStringLiteral("Assegno")};
        r.veicolo.tipo = {{}, QStringLiteral("Quad")};
        r.conducente.nascitaLuogo = {{}, QStringLiteral("Mlano (MI)")};
        r.conducente.documentoTipo = {{}, QStringLiteral("Tessera")};
        // An empty pair counts as missing, not as unresolved, so it is absent from testiIgnoti and
        // shows up only as a "Manca" finding.
        r.conducente.patenteLuogo = {};
        const QList<TestoIgnoto> ignoti = testiIgnoti(r);
        QStringList visti;
        for (const TestoIgnoto &t : ignoti)
            visti << QStringLiteral("%1 %2").arg(t.tabella).arg(t.testo);
        // The unresolved texts come in the record's order (payment, vehicle type, birthplace,
        // document type), each with its own table number: 0, 2, 1 and 3.
        QCOMPARE(visti, (QStringList{QStringLiteral("0 Assegno"), QStringLiteral("2 Quad"),
                                     QStringLiteral("1 Mlano (MI)"), QStringLiteral("3 Tessera")}));
        const QStringList controllo = controllaRecord(r);
        // The message of each unresolved text appears word for word among the check's findings.
        for (const TestoIgnoto &t : ignoti)
            QVERIFY2(controllo.contains(t.messaggio), qPrintable(t.messaggio));
        QVERIFY(controllo.contains(QStringLiteral("Manca: luogo di rilascio della patente del conducente")));
        // Entry 2 of the list is the birthplace, and its message quotes the text exactly as it was
        // given.
        QCOMPARE(ignoti.value(2).messaggio,
                 QStringLiteral("luogo di nascita del conducente: \"Mlano (MI)\" non trovato nella tabella "
                                "dei luoghi"));
    }

    void controllo_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QStringList>("attesi");
        // The expected findings must match in content and in order, one row for each case of the
        // switch in controllo.
        QTest::newRow("completo") << 0 << QStringList();
        QTest::newRow("dati che l'anagrafica non ha")
            << 1
            << QStringList{"Manca: cittadinanza del conducente", "Manca: tipo di documento del conducente",
                           "Manca: luogo di rilascio del documento del conducente",
                           "Manca: luogo di rilascio della patente del conducente"};
        QTest::newRow("codici non trovati")
            << 2
            << QStringList{
                   "tipo di pagamento: \"Assegno circolare\" non trovato nella tabella dei tipi di pagamento",
                   "luogo di nascita del conducente: \"Atlantide\" non trovato nella tabella dei luoghi"};
        QTest::newRow("contratto vuoto")
            << 3 << QStringList{"Manca: numero del contratto",  "Manca: data del contratto",
                                "Manca: data e ora di uscita",  "Manca: indirizzo di uscita",
                                "Manca: data e ora di rientro", "Manca: operatore"};
        QTest::newRow("troppo lunghi e date fuori ordine")
            << 4
            << QStringList{"La data di rientro non segue quella di uscita",
                           "targa del veicolo: troppo lungo (al massimo 15 caratteri)",
                           "La data di nascita del conducente non precede il contratto"};
        QTest::newRow("secondo conducente incompleto")
            << 5
            << QStringList{"Manca: data di nascita del secondo conducente",
                           "tipo di documento del secondo conducente: codice \"PASSAPORTO\" non valido",
                           "Manca: numero della patente del secondo conducente"};
        QTest::newRow("agenzia e veicolo")
            << 6
            << QStringList{"Manca: codice dell'agenzia", "Manca: telefono dell'agenzia",
                           "Manca: tipo di veicolo", "Manca: marca del veicolo"};
    }

    void controllo()
    {
        QFETCH(int, caso);
        QFETCH(QStringList, attesi);
        RecordCargos r = completo();
        switch (caso) {
        // Missing optional data, such as colour, flags, residence and contact, produces no
        // finding, so only the four mandatory fields are reported.
        case 1: // what the customer registry cannot give yet; the optional vehicle data missing too
            r.conducente.cittadinanza = {};
            r.conducente.documentoTipo = {};
            r.conducente.documentoLuogo = {};
            r.conducente.patenteLuogo = {};
            r.veicolo.colore.clear();
            r.veicolo.gps.reset();
            r.veicolo.bloccoMotore.reset();
            r.conducente.residenzaLuogo = {};
            r.conducente.recapito.clear();
            break;
        case 2:
            r.contratto.tipoPagamento = {{}, QStringLiteral("Assegno circolare")};
            // The surrounding spaces are gone from the quoted text in the expected message.
            r.conducente.nascitaLuogo = {{}, QStringLiteral(" Atlantide ")};
            break;
        case 3:
            // An id made only of spaces counts as missing.
            r.contratto.id = QStringLiteral("   ");
            r.contratto.data = QDateTime();
            r.contratto.uscita = QDateTime();
            r.contratto.uscitaIndirizzo.clear();
            r.contratto.rientro = QDateTime();
            r.contratto.operatore.clear();
            break;
        case 4:
            // A return equal to the exit is reported, as is a birth date on the day of the
            // contract. The plate "AB123CD-ESTERO-1" has 16 characters, one over the limit of 15.
            r.contratto.rientro = r.contratto.uscita;
            r.veicolo.targa = QStringLiteral("AB123CD-ESTERO-1");
            r.conducente.nascita = QDate(2026, 6, 15);
            break;
        case 5:
            // The second driver's missing contact number produces no finding. "PASSAPORTO" is
            // reported as an invalid code, unlike the "PASOR" used in secondo.
            r.secondoConducente = secondo();
            r.secondoConducente->nascita = QDate();
            r.secondoConducente->patenteNumero.clear();
            r.secondoConducente->documentoTipo = {QStringLiteral("PASSAPORTO"), {}};
            r.secondoConducente->recapito.clear();
            break;
        case 6:
            // The agency code, the agency phone, the vehicle type and the vehicle brand are each
            // reported as missing.
            r.agenzia.id.clear();
            r.agenzia.telefono.clear();
            r.veicolo.tipo = {};
            r.veicolo.marca.clear();
            break;
        default:
            break;
        }
        QCOMPARE(controllaRecord(r), attesi);
    }
};

QTEST_GUILESS_MAIN(TestCargosRecord)
#include "tst_cargos_record.moc"
