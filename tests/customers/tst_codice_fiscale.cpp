// Fiscal-code computation checked against codes worked out by hand from the decree's tables
// (odd/even values, month letters), not against the program's own output.
#include "customers/codice_fiscale.h"
#include "customers/comuni_store.h"
#include "data/database.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace customers::cf;

// Data-driven QtTest class: QtTest calls each "_data" slot to build the row table for the slot of
// the same name without the suffix, then runs that slot once per row. The slots run in declaration
// order, so comunePreferisceAttivo, which inserts rows into the citta table, comes after every
// other lookup in this class.
class TstCodiceFiscale : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all tests, so one environment serves the whole class; if the QVERIFY2 fails
    // here, QtTest skips every test function and reports the environment's error text.
    void initTestCase();

    void dividiNome_data();
    void dividiNome();
    void parteCognome_data();
    void parteCognome();
    void parteNome_data();
    void parteNome();
    void parteData_data();
    void parteData();
    void carattereControllo_data();
    void carattereControllo();
    void tabelle();
    void codiceCompleto_data();
    void codiceCompleto();
    void errori_data();
    void errori();
    void comuni_data();
    void comuni();
    void comunePreferisceAttivo();

private:
    // Kept alive until the test object is destroyed, so it lasts for every test function in this
    // class.
    std::unique_ptr<TestEnv> m_env;
};

void TstCodiceFiscale::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
}

// Expected split of the registry's customer text into surname and first name. With two or three
// words the last word is the first name and the rest is the surname. A quoted group counts as one
// word. "riscritto" is the customer text the split asks to be stored instead, or empty when none
// is needed. For example, "\"De La\" Cruz Maria" gives surname "De La Cruz" and the rewrite "\"De
// La Cruz\" Maria", which puts the whole surname in quotes. One word or four words fail.
void TstCodiceFiscale::dividiNome_data()
{
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("riscritto");
    QTest::newRow("due parole") << "Rossi Mario" << true << "Rossi"
                                << "Mario"
                                << "";
    QTest::newRow("tre parole") << "De Luca Anna" << true << "De Luca"
                                << "Anna"
                                << "";
    QTest::newRow("virgolette") << "\"De Luca\" Anna" << true << "De Luca"
                                << "Anna"
                                << "";
    QTest::newRow("cognome lungo") << "\"De La Cruz\" Maria" << true << "De La Cruz"
                                   << "Maria"
                                   << "\"De La Cruz\" Maria";
    QTest::newRow("gruppo e parola") << "\"De La\" Cruz Maria" << true << "De La Cruz"
                                     << "Maria"
                                     << "\"De La Cruz\" Maria";
    QTest::newRow("blank finale") << "Rossi Mario " << true << "Rossi"
                                  << "Mario"
                                  << "";
    QTest::newRow("una parola") << "Rossi" << false << ""
                                << ""
                                << "";
    QTest::newRow("quattro parole") << "Rossi Mario Luigi Carlo" << false << ""
                                    << ""
                                    << "";
    QTest::newRow("vuoto") << "" << false << ""
                           << ""
                           << "";
    // Two blanks make an empty word: three words, so the surname carries a trailing blank.
    QTest::newRow("doppio blank") << "Rossi  Mario" << true << "Rossi "
                                  << "Mario"
                                  << "";
}

// When the split fails, only the flag is checked and the other fields of the result are not
// compared.
void TstCodiceFiscale::dividiNome()
{
    QFETCH(QString, cliente);
    QFETCH(bool, ok);
    const NomeCognome r = customers::cf::dividiNome(cliente);
    QCOMPARE(r.ok, ok);
    if (!ok)
        return;
    QTEST(r.cognome, "cognome");
    QTEST(r.nome, "nome");
    QTEST(r.clienteRiscritto, "riscritto");
}

// Surname part: consonants first, then vowels, padded with X to three letters. Accents,
// apostrophes, blanks and hyphens are dropped and the result is in capitals. For example, "Al"
// gives consonant L, vowel A, then X, so "LAX". "Rossi-Bianchi" stops after the first three
// consonants R, S, S.
void TstCodiceFiscale::parteCognome_data()
{
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("parte");
    QTest::newRow("rossi") << "Rossi"
                           << "RSS";
    QTest::newRow("due lettere") << "Li"
                                 << "LIX";
    QTest::newRow("vocale prima") << "Ai"
                                  << "AIX";
    QTest::newRow("consonante dopo vocale") << "Al"
                                            << "LAX";
    QTest::newRow("una lettera") << "O"
                                 << "OXX";
    QTest::newRow("poche consonanti") << "Bianchi"
                                      << "BNC";
    QTest::newRow("consonanti e vocali") << "Poe"
                                         << "POE";
    QTest::newRow("composto") << "De Luca"
                              << "DLC";
    QTest::newRow("apostrofo") << "D'Amico"
                               << "DMC";
    QTest::newRow("trattino") << "Rossi-Bianchi"
                              << "RSS";
    QTest::newRow("accento") << "Dò"
                             << "DOX";
    QTest::newRow("minuscole") << "ferrari"
                               << "FRR";
}

// QTEST compares the function's result with the "parte" column of the current row.
void TstCodiceFiscale::parteCognome()
{
    QFETCH(QString, cognome);
    QTEST(customers::cf::parteCognome(cognome), "parte");
}

// First-name part: with four or more consonants it takes the first, third and fourth. "Gianfranco"
// has G N F R N C and gives G F R. "Maria Grazia" has M R G R Z and gives M G R. With exactly
// three consonants they are taken in order, as in "Matteo". With fewer, vowels follow and X pads
// the rest, as in "Anna" (N N A) and "Al" (LAX).
void TstCodiceFiscale::parteNome_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("parte");
    QTest::newRow("quattro consonanti") << "Gianfranco"
                                        << "GFR";
    QTest::newRow("giuseppe") << "Giuseppe"
                              << "GPP";
    QTest::newRow("tre consonanti") << "Matteo"
                                    << "MTT";
    QTest::newRow("john") << "John"
                          << "JHN";
    QTest::newRow("due consonanti") << "Mario"
                                    << "MRA";
    QTest::newRow("anna") << "Anna"
                          << "NNA";
    QTest::newRow("tre lettere") << "Ugo"
                                 << "GUO";
    QTest::newRow("due lettere") << "Al"
                                 << "LAX";
    QTest::newRow("accento") << "Zoè"
                             << "ZOE";
    QTest::newRow("doppio nome") << "Maria Grazia"
                                 << "MGR";
}

void TstCodiceFiscale::parteNome()
{
    QFETCH(QString, nome);
    QTEST(customers::cf::parteNome(nome), "parte");
}

// Date part: two-digit year, month letter, then the day, with 40 added for women. For example,
// 05/01/80 with "F" gives day 45, so "80A45". The sex letter is accepted in lower case. A
// four-digit year keeps its last two digits. Any bad day, month, sex or layout (such as "5/1/80")
// gives an empty string instead of a partial part.
void TstCodiceFiscale::parteData_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("sesso");
    QTest::addColumn<QString>("parte");
    QTest::newRow("gennaio M") << "05/01/80"
                               << "M"
                               << "80A05";
    QTest::newRow("gennaio F") << "05/01/80"
                               << "F"
                               << "80A45";
    QTest::newRow("dicembre F") << "25/12/75"
                                << "f"
                                << "75T65";
    QTest::newRow("anno intero") << "09/04/1925"
                                 << "M"
                                 << "25D09";
    QTest::newRow("giugno") << "15/06/85"
                            << "M"
                            << "85H15";
    QTest::newRow("luglio") << "07/07/77"
                            << "M"
                            << "77L07";
    QTest::newRow("mese 13") << "01/13/80"
                             << "M"
                             << "";
    QTest::newRow("giorno 32") << "32/01/80"
                               << "M"
                               << "";
    QTest::newRow("giorno 0") << "00/01/80"
                              << "M"
                              << "";
    QTest::newRow("malformata") << "5/1/80"
                                << "M"
                                << "";
    QTest::newRow("vuota") << ""
                           << "M"
                           << "";
    QTest::newRow("sesso errato") << "05/01/80"
                                  << "X"
                                  << "";
}

void TstCodiceFiscale::parteData()
{
    QFETCH(QString, data);
    QFETCH(QString, sesso);
    QTEST(customers::cf::parteData(data, sesso), "parte");
}

// The control letter is the sum modulo 26, read as a letter from A = 0. For example, 98 mod 26 =
// 20 gives U, and 159 mod 26 = 3 gives D. Input that is not exactly fifteen characters, or that
// holds a symbol outside the tables, gives no letter.
void TstCodiceFiscale::carattereControllo_data()
{
    // Sums worked out position by position with the odd/even tables.
    QTest::addColumn<QString>("primi15");
    QTest::addColumn<QString>("controllo");
    QTest::newRow("RSSMRA80A01H501") << "RSSMRA80A01H501"
                                     << "U"; // sum 98
    QTest::newRow("RSSMRA80A05H501") << "RSSMRA80A05H501"
                                     << "H"; // sum 111
    QTest::newRow("MRTMTT25D09F205") << "MRTMTT25D09F205"
                                     << "Z"; // sum 155
    QTest::newRow("DLCNNA75T65F839") << "DLCNNA75T65F839"
                                     << "D"; // sum 159
    QTest::newRow("SMTJHN85H15Z114") << "SMTJHN85H15Z114"
                                     << "L"; // sum 167
    QTest::newRow("FOXGUO00B01A345") << "FOXGUO00B01A345"
                                     << "J"; // sum 113
    QTest::newRow("troppo corto") << "RSSMRA80A01H50"
                                  << "";
    QTest::newRow("carattere non valido") << "RSSMRA80A01H5-1"
                                          << "";
}

// A null QChar is turned into an empty string so that it can match the empty "controllo" of the
// failing rows.
void TstCodiceFiscale::carattereControllo()
{
    QFETCH(QString, primi15);
    QFETCH(QString, controllo);
    const QChar c = customers::cf::carattereControllo(primi15);
    QCOMPARE(c.isNull() ? QString() : QString(c), controllo);
    if (!controllo.isEmpty()) {
        // The computed letter must also pass the full 16-character validity check. The altered
        // letter is A, or B when the correct one is A, so the tampered code always differs from
        // the real one.
        QVERIFY(codiceValido(primi15 + controllo));
        // Any other final letter is refused.
        QVERIFY(!codiceValido(primi15 + (controllo == QLatin1String("A") ? u'B' : u'A')));
    }
}

// Checks the two per-symbol tables and the month letters for every input, independently of the
// worked codes above.
void TstCodiceFiscale::tabelle()
{
    // The decree's odd-position table for every symbol.
    const int odd[36] = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3,  6,  8,
                         12, 14, 16, 10, 22, 25, 24, 23, 1,  0,  5, 7, 9,  13, 15, 17, 19, 21};
    const QString symbols = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // In both tables the digits 0 to 9 take the values of the letters A to J. The even table
    // numbers the letters 0 to 25, so a digit's even value is the digit itself, i - 26.
    for (int i = 0; i < 36; ++i) {
        QCOMPARE(valoreDispari(symbols.at(i)), odd[i]);
        QCOMPARE(valorePari(symbols.at(i)), i < 26 ? i : i - 26);
    }
    // A symbol outside the 36 gives -1. This includes lower case, so callers must pass capitals.
    QCOMPARE(valoreDispari(u'-'), -1);
    QCOMPARE(valorePari(u'a'), -1);
    const QString months = QStringLiteral("ABCDEHLMPRST");
    for (int m = 1; m <= 12; ++m)
        QCOMPARE(letteraMese(m), months.at(m - 1));
    // Months outside 1 to 12 give a null QChar.
    QVERIFY(letteraMese(0).isNull());
    QVERIFY(letteraMese(13).isNull());
}

// Whole-code rows that go through the database's municipality codes, such as Roma H501, Milano
// F205 and Napoli F839. A foreign country takes a Z code, such as Regno Unito Z114. Each expected
// code matches the worked control sums in carattereControllo_data.
void TstCodiceFiscale::codiceCompleto_data()
{
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("sesso");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("comune");
    QTest::addColumn<QString>("codice");
    QTest::newRow("rossi mario") << "Rossi"
                                 << "Mario"
                                 << "M"
                                 << "01/01/80"
                                 << "Roma"
                                 << "RSSMRA80A01H501U";
    QTest::newRow("rossi mario 5") << "ROSSI"
                                   << "MARIO"
                                   << "M"
                                   << "05/01/80"
                                   << "ROMA"
                                   << "RSSMRA80A05H501H";
    QTest::newRow("rossi maria") << "Rossi"
                                 << "Maria"
                                 << "F"
                                 << "05/01/80"
                                 << "Roma"
                                 << "RSSMRA80A45H501L";
    QTest::newRow("moretti matteo") << "Moretti"
                                    << "Matteo"
                                    << "M"
                                    << "09/04/25"
                                    << "milano"
                                    << "MRTMTT25D09F205Z";
    QTest::newRow("li gianfranco") << "Li"
                                   << "Gianfranco"
                                   << "M"
                                   << "10/03/90"
                                   << "Milano"
                                   << "LIXGFR90C10F205U";
    QTest::newRow("de luca anna") << "De Luca"
                                  << "Anna"
                                  << "F"
                                  << "25/12/75"
                                  << "Napoli"
                                  << "DLCNNA75T65F839D";
    QTest::newRow("d'amico") << "D'Amico"
                             << "Giuseppe"
                             << "M"
                             << "30/09/90"
                             << "Napoli"
                             << "DMCGPP90P30F839U";
    QTest::newRow("stato estero") << "Smith"
                                  << "John"
                                  << "M"
                                  << "15/06/85"
                                  << "Regno Unito"
                                  << "SMTJHN85H15Z114L";
    QTest::newRow("l'aquila") << "Fo"
                              << "Ugo"
                              << "M"
                              << "01/02/00"
                              << "L'Aquila"
                              << "FOXGUO00B01A345J";
    QTest::newRow("accenti") << "Dò"
                             << "Zoè"
                             << "F"
                             << "07/07/77"
                             << "Roma"
                             << "DOXZOE77L47H501Z";
    // The sex and the municipality are trimmed and matched in any case, so " m " and "  roma  "
    // give the same code as the first row.
    QTest::newRow("blank intorno") << "Rossi"
                                   << "Mario"
                                   << " m "
                                   << "01/01/80"
                                   << "  roma  "
                                   << "RSSMRA80A01H501U";
}

// The outcome is compared as an int, so a failure prints numbers; each produced code must also
// pass codiceValido.
void TstCodiceFiscale::codiceCompleto()
{
    QFETCH(QString, cognome);
    QFETCH(QString, nome);
    QFETCH(QString, sesso);
    QFETCH(QString, data);
    QFETCH(QString, comune);
    QFETCH(QString, codice);
    const Risultato r = calcolaCodiceFiscale(data::Database::shared(), cognome, nome, sesso, data, comune);
    QCOMPARE(int(r.esito), int(Esito::Ok));
    QCOMPARE(r.codice, codice);
    QVERIFY(codiceValido(r.codice));
}

// Each row breaks exactly one input and expects the outcome for that defect. The municipality name
// must match whole: the prefix "ROM" is not enough, and "%" is not a wildcard.
void TstCodiceFiscale::errori_data()
{
    QTest::addColumn<QString>("cognome");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("sesso");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("comune");
    QTest::addColumn<int>("esito");
    QTest::newRow("sesso") << "Rossi"
                           << "Mario"
                           << "X"
                           << "01/01/80"
                           << "Roma" << int(Esito::SessoInesistente);
    QTest::newRow("sesso vuoto") << "Rossi"
                                 << "Mario"
                                 << ""
                                 << "01/01/80"
                                 << "Roma" << int(Esito::SessoInesistente);
    QTest::newRow("prefisso") << "Rossi"
                              << "Mario"
                              << "M"
                              << "01/01/80"
                              << "ROM" << int(Esito::ComuneInesistente);
    QTest::newRow("sconosciuto") << "Rossi"
                                 << "Mario"
                                 << "M"
                                 << "01/01/80"
                                 << "Atlantide" << int(Esito::ComuneInesistente);
    QTest::newRow("comune vuoto") << "Rossi"
                                  << "Mario"
                                  << "M"
                                  << "01/01/80"
                                  << "" << int(Esito::ComuneInesistente);
    QTest::newRow("jolly") << "Rossi"
                           << "Mario"
                           << "M"
                           << "01/01/80"
                           << "ROM%" << int(Esito::ComuneInesistente);
    QTest::newRow("data vuota") << "Rossi"
                                << "Mario"
                                << "M"
                                << ""
                                << "Roma" << int(Esito::DatiNonCorretti);
    QTest::newRow("data errata") << "Rossi"
                                 << "Mario"
                                 << "M"
                                 << "1/1/80"
                                 << "Roma" << int(Esito::DatiNonCorretti);
    QTest::newRow("cognome vuoto") << ""
                                   << "Mario"
                                   << "M"
                                   << "01/01/80"
                                   << "Roma" << int(Esito::DatiNonCorretti);
    // A first name with no letters, only an apostrophe, is refused as incorrect data, like an
    // empty surname.
    QTest::newRow("nome senza lettere") << "Rossi"
                                        << "'"
                                        << "M"
                                        << "01/01/80"
                                        << "Roma" << int(Esito::DatiNonCorretti);
}

// A failed computation must leave the code empty, whatever the reason.
void TstCodiceFiscale::errori()
{
    QFETCH(QString, cognome);
    QFETCH(QString, nome);
    QFETCH(QString, sesso);
    QFETCH(QString, data);
    QFETCH(QString, comune);
    const Risultato r = calcolaCodiceFiscale(data::Database::shared(), cognome, nome, sesso, data, comune);
    QTEST(int(r.esito), "esito");
    QVERIFY(r.codice.isEmpty());
}

// Municipality lookup by name in any case. An apostrophe in the text and an accented final letter
// match each other, so "Forlì" finds the table's "FORLI'". A plain "FORLI" matches neither form
// and is not found. A country that exists only as a ceased entry, such as GERMANIA, is still
// found.
void TstCodiceFiscale::comuni_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("codice");
    QTest::newRow("roma") << "Roma"
                          << "H501";
    QTest::newRow("apostrofo") << "L'AQUILA"
                               << "A345";
    QTest::newRow("apostrofo minuscolo") << "l'aquila"
                                         << "A345";
    QTest::newRow("accento finale") << "Forlì"
                                    << "D704";
    QTest::newRow("apostrofo tabella") << "FORLI'"
                                       << "D704";
    QTest::newRow("stato") << "REGNO UNITO"
                           << "Z114";
    QTest::newRow("solo cessato") << "GERMANIA"
                                  << "Z112";
    QTest::newRow("prefisso") << "FORLI"
                              << "";
}

// Each row expects trovato only when it gives a code; a row that is not found expects an empty
// code.
void TstCodiceFiscale::comuni()
{
    QFETCH(QString, testo);
    QFETCH(QString, codice);
    const Comune c = cercaComune(data::Database::shared(), testo);
    QCOMPARE(c.trovato, !codice.isEmpty());
    QCOMPARE(c.codice, codice);
}

// The inactive row is inserted first, so a lookup that took the first match would return A998. The
// test requires the active row's code and province instead.
void TstCodiceFiscale::comunePreferisceAttivo()
{
    auto &db = data::Database::shared();
    // A merged municipality listed first, the current one after it.
    db.run(QStringLiteral("INSERT INTO citta (citta, provincia, codice_catastale, attivo) VALUES (?,?,?,?)"),
           {QStringLiteral("BORGO DI PROVA"), QStringLiteral("XX"), QStringLiteral("A998"), 0});
    db.run(QStringLiteral("INSERT INTO citta (citta, provincia, codice_catastale, attivo) VALUES (?,?,?,?)"),
           {QStringLiteral("BORGO DI PROVA"), QStringLiteral("YY"), QStringLiteral("B123"), 1});
    const Comune c = cercaComune(db, QStringLiteral("Borgo di Prova"));
    QVERIFY(c.trovato);
    QCOMPARE(c.codice, QStringLiteral("B123"));
    QCOMPARE(c.provincia, QStringLiteral("YY"));

    // The window's list names it once, in alphabetical order with the others.
    const QStringList elenco = customers::comuni::elenco(db);
    // Both rows share one name, and the list shows that name only once.
    QCOMPARE(elenco.count(QStringLiteral("BORGO DI PROVA")), 1);
    QVERIFY(std::is_sorted(elenco.cbegin(), elenco.cend()));
}

QTEST_MAIN(TstCodiceFiscale)
#include "tst_codice_fiscale.moc"
