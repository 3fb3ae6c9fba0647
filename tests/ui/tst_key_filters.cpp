// The shared keyboard filters and focus colouring of the text boxes.
#include "tests/common/widgets.h"
#include "ui/key_filters.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace ui;

namespace {

// Gives each key rule a value, so that a data row can name its rule as an int. regolaDi turns that
// value into the RegolaTasti that filtraTasti takes.
enum class Regola {
    Cifre,
    CifreESpazio,
    Lettere,
    LettereMaiuscole,
    Importo,
    ImportoPuntoVirgola,
    ImportoPuntoLibero,
    ImportoPercento,
    Data,
    DataSenzaBarraNellAnno,
    DataOra
};

RegolaTasti regolaDi(Regola r)
{
    // Every enumerator returns from the switch. The final return is reached only for an int
    // outside them.
    switch (r) {
    case Regola::Cifre:
        return regole::cifre();
    case Regola::CifreESpazio:
        return regole::cifre(QStringLiteral(" "));
    case Regola::Lettere:
        return regole::lettere();
    case Regola::LettereMaiuscole:
        return regole::maiuscolo(regole::lettere());
    case Regola::Importo:
        return regole::importo();
    case Regola::ImportoPuntoVirgola:
        // The rows below show these options at work. With Virgola and true, a typed point becomes
        // a comma and a second separator is refused. With Accetta and false, points and repeated
        // commas are kept. The third field lets "%" through as well.
        return regole::importo({PuntoImporto::Virgola, true, {}});
    case Regola::ImportoPuntoLibero:
        return regole::importo({PuntoImporto::Accetta, false, {}});
    case Regola::ImportoPercento:
        return regole::importo({PuntoImporto::Virgola, false, QStringLiteral("%")});
    case Regola::Data:
        return regole::data();
    case Regola::DataSenzaBarraNellAnno:
        return regole::data(false);
    case Regola::DataOra:
        return regole::dataOra();
    }
    return {};
}

// Types `keys` into `box`: "\b" is Backspace, every other character a key of its own.
void digita(QWidget *box, const QString &keys)
{
    // ASCII characters go through keyClick, which derives both the key code and the text from the
    // character. Other characters need sendKeyEvent, so that the event text keeps the original
    // lower-case letter.
    for (QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(box, Qt::Key_Backspace);
        else if (c.unicode() < 0x80)
            QTest::keyClick(box, c.toLatin1());
        else // Qt's key codes for Latin-1 letters are their upper-case code points
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

} // namespace

class TestKeyFilters : public QObject
{
    Q_OBJECT
private slots:
    void regola_data();
    void regola();
    void regolaSuCombo();
    void regolaSuTestoLungo();
    void casellaData_data();
    void casellaData();
    void casellaDataSoloSeAttiva();
    void soloCifre();
    void maiuscolo();
    void lunghezzaMassima();
    void suTastoEAllUscita();
    void coloraFocus();
    void coloraFocus2_data();
    void coloraFocus2();
    void aggiornaColoreFocus();
};

// Each row sets a starting text, optionally selected, types keys through the rule and compares the
// result.
void TestKeyFilters::regola_data()
{
    QTest::addColumn<int>("regola");
    QTest::addColumn<QString>("prima"); // text already in the box, caret at its end
    QTest::addColumn<bool>("tutto");    // the whole text selected before typing
    QTest::addColumn<QString>("tasti");
    QTest::addColumn<QString>("dopo");

    auto row = [](const char *name, Regola r, const char *prima, bool tutto, const char *tasti,
                  const char *dopo) {
        QTest::newRow(name) << int(r) << QString::fromUtf8(prima) << tutto << QString::fromUtf8(tasti)
                            << QString::fromUtf8(dopo);
    };
    // Only digits pass, so "1a2,-3 ." leaves "123". Backspace passes every rule: in the next row,
    // "12", Backspace, a refused x and 3 give "13".
    row("cifre", Regola::Cifre, "", false, "1a2,-3 .", "123");
    row("cifre backspace", Regola::Cifre, "12", false, "\bx3", "13");
    row("cifre e spazio", Regola::CifreESpazio, "", false, "1 2a", "1 2");
    // A letter outside ASCII such as é is refused, like the digit, the sign and the blank.
    row("lettere", Regola::Lettere, "", false, "aB1c-d é", "aBcd");
    row("lettere maiuscole", Regola::LettereMaiuscole, "", false, "ab1C", "ABC");
    row("importo", Regola::Importo, "", false, "12,5a.", "12,5");
    // A second comma is refused while the text holds one. With the text selected, though, the
    // comma replaces it, so ",5" typed over "1,2" gives ",5".
    row("importo una virgola", Regola::Importo, "1,2", false, ",3", "1,23");
    row("importo virgola sostituita", Regola::Importo, "1,2", true, ",5", ",5");
    // On "12" the first point becomes a comma, and the second is refused because a comma is now
    // there.
    row("importo punto diventa virgola", Regola::ImportoPuntoVirgola, "12", false, ".5.", "12,5");
    row("importo punto e virgole libere", Regola::ImportoPuntoLibero, "", false, "1.250,0,", "1.250,0,");
    row("importo percentuale", Regola::ImportoPercento, "", false, "10.5%x", "10,5%");
    row("data in ordine", Regola::Data, "", false, "12/05/2024", "12/05/2024");
    // A slash after one digit is out of place, so "1/2" gives "12". On "12" the next position
    // needs a slash, so "3" is refused and "/" accepted.
    row("data barra fuori posto", Regola::Data, "", false, "1/2", "12");
    row("data cifra al posto della barra", Regola::Data, "12", false, "3/", "12/");
    // After the year's first digit, a slash is accepted by data() but refused by data(false),
    // where the next digit carries on to give "12/05/24".
    row("data barra dopo l'anno", Regola::Data, "12/05/2", false, "/", "12/05/2/");
    row("data senza barra nell'anno", Regola::DataSenzaBarraNellAnno, "12/05/2", false, "/4", "12/05/24");
    row("data sostituita", Regola::Data, "12/05", true, "3", "3");
    row("data e ora", Regola::DataOra, "", false, "12/05/2024 10:30", "12/05/2024 10:30");
    // The starting text is not filtered, so "1." stays. At the next position a colon is refused
    // and the slash accepted.
    row("data e ora barra ai posti", Regola::DataOra, "1.", false, ":/3", "1./3");
    row("data e ora lettere", Regola::DataOra, "", false, "a1", "1");
}

// The text and selection are set before the filter is installed, so prima itself never passes
// through the rule.
void TestKeyFilters::regola()
{
    QFETCH(int, regola);
    QFETCH(QString, prima);
    QFETCH(bool, tutto);
    QFETCH(QString, tasti);
    QFETCH(QString, dopo);
    QLineEdit box(prima);
    box.setCursorPosition(int(prima.size()));
    if (tutto)
        box.selectAll();
    filtraTasti(&box, regolaDi(Regola(regola)));
    digita(&box, tasti);
    QCOMPARE(box.text(), dopo);
}

void TestKeyFilters::regolaSuCombo()
{
    // Keys reach an editable combo and, through it, its line edit: the rule holds on both paths, and
    // an upper-cased letter still counts as typed (completion listens to textEdited).
    QComboBox combo;
    combo.setEditable(true);
    int edited = 0;
    connect(combo.lineEdit(), &QLineEdit::textEdited, &combo, [&] { ++edited; });
    filtraTasti(&combo, regole::maiuscolo(regole::lettere()));
    digita(&combo, QStringLiteral("ab1"));
    digita(combo.lineEdit(), QStringLiteral("c2"));
    QCOMPARE(combo.currentText(), QStringLiteral("ABC"));
    // The digits 1 and 2 are refused on both paths and fire no textEdited, while each of the three
    // letters fires one.
    QCOMPARE(edited, 3);
}

void TestKeyFilters::regolaSuTestoLungo()
{
    QPlainTextEdit box;
    filtraTasti(&box, regole::importo({PuntoImporto::Virgola, true, {}}));
    // Under the Virgola rule the point becomes a comma, x is refused, and so is the second comma.
    digita(&box, QStringLiteral("3.5x,"));
    QCOMPARE(box.toPlainText(), QStringLiteral("3,5"));
    QTest::keyClick(&box, Qt::Key_Return); // keys that type nothing pass
    QCOMPARE(box.toPlainText(), QStringLiteral("3,5\n"));
}

// TastiData picks which keys the date box accepts, and the box adds a slash after day and month by
// itself, so "12052024" becomes "12/05/2024". In Liberi mode any character passes and slashes
// still come after the second and fifth characters, so "ab1x" gives "ab/1x/". After the year
// nothing is added, so a slash typed there stays.
void TestKeyFilters::casellaData_data()
{
    QTest::addColumn<int>("tasti");
    QTest::addColumn<QString>("digitati");
    QTest::addColumn<QString>("dopo");
    QTest::newRow("barre da sole") << int(TastiData::Data) << "12052024"
                                   << "12/05/2024";
    QTest::newRow("barra scritta") << int(TastiData::Data) << "12/05/2024"
                                   << "12/05/2024";
    // Backspace right after the added slash leaves "12/", and a digit typed next goes after that
    // slash.
    QTest::newRow("indietro dopo la barra") << int(TastiData::Data) << "12\b"
                                            << "12/";
    QTest::newRow("indietro e cifra") << int(TastiData::Data) << "12\b3"
                                      << "12/3";
    // Refused letters do not count towards the day, so "1a2b" still gives "12/".
    QTest::newRow("lettere rifiutate") << int(TastiData::Data) << "1a2b"
                                       << "12/";
    QTest::newRow("tasti liberi") << int(TastiData::Liberi) << "ab1x"
                                  << "ab/1x/";
    QTest::newRow("data e ora") << int(TastiData::DataOra) << "12052024 10:30"
                                << "12/05/2024 10:30";
    // A "/" typed where the box has just added one is that one, whatever the key rule.
    QTest::newRow("tasti liberi, barre scritte") << int(TastiData::Liberi) << "05/03/2024"
                                                 << "05/03/2024";
    QTest::newRow("data e ora, barre scritte") << int(TastiData::DataOra) << "05/03/2024 11:42"
                                               << "05/03/2024 11:42";
    QTest::newRow("barre miste") << int(TastiData::Liberi) << "0503/2024"
                                 << "05/03/2024";
    QTest::newRow("indietro e barra scritta") << int(TastiData::Liberi) << "05\b/03"
                                              << "05/03/";
    QTest::newRow("barra scritta altrove resta") << int(TastiData::Liberi) << "05/03/2024/"
                                                 << "05/03/2024/";
}

void TestKeyFilters::casellaData()
{
    QFETCH(int, tasti);
    QFETCH(QString, digitati);
    QFETCH(QString, dopo);
    QLineEdit box;
    ui::casellaData(&box, TastiData(tasti));
    digita(&box, digitati);
    QCOMPARE(box.text(), dopo);
    // The caret must end at the end of the text, after any slash the box added.
    QCOMPARE(box.cursorPosition(), int(dopo.size()));

    // A date set by the program is left as it is.
    box.setText(QStringLiteral("01"));
    QCOMPARE(box.text(), QStringLiteral("01"));
}

void TestKeyFilters::casellaDataSoloSeAttiva()
{
    // A grid's cell editor is a date box over one column only: elsewhere a "/" is an ordinary key.
    QLineEdit box;
    bool attiva = false;
    // The third argument is asked at each key. While it returns false, "ab//c" goes in unchanged;
    // once it returns true, the date behaviour applies again.
    ui::casellaData(&box, TastiData::Liberi, [&attiva] { return attiva; });
    QTest::keyClicks(&box, QStringLiteral("ab//c"));
    QCOMPARE(box.text(), QStringLiteral("ab//c"));
    box.clear();
    attiva = true;
    QTest::keyClicks(&box, QStringLiteral("05/03/2024"));
    QCOMPARE(box.text(), QStringLiteral("05/03/2024"));
}

// insert goes through the same filter as typed keys, so "4x5" pasted over the selected "12" leaves
// "45". Backspace passes the filter.
void TestKeyFilters::soloCifre()
{
    QLineEdit box;
    ui::soloCifre(&box);
    QTest::keyClicks(&box, QStringLiteral("1a2,-3 "));
    QCOMPARE(box.text(), QStringLiteral("123"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), QStringLiteral("12"));
    box.selectAll();
    box.insert(QStringLiteral("4x5")); // what a paste does
    QCOMPARE(box.text(), QStringLiteral("45"));
}

// Letters become upper case as they are typed. Typing in the middle keeps the caret right after
// the new letter, at position 3.
void TestKeyFilters::maiuscolo()
{
    QLineEdit box;
    ui::maiuscoloMentreScrivi(&box);
    QTest::keyClicks(&box, QStringLiteral("ab12cd"));
    QCOMPARE(box.text(), QStringLiteral("AB12CD"));
    box.setCursorPosition(2);
    QTest::keyClicks(&box, QStringLiteral("x"));
    QCOMPARE(box.text(), QStringLiteral("ABX12CD"));
    QCOMPARE(box.cursorPosition(), 3);
}

// The line edit stops typed keys at 3 characters. The plain text box cuts a paste to 5, leaves the
// cursor at 5 and then refuses further keys.
void TestKeyFilters::lunghezzaMassima()
{
    QLineEdit line;
    ui::lunghezzaMassima(&line, 3);
    QTest::keyClicks(&line, QStringLiteral("abcd"));
    QCOMPARE(line.text(), QStringLiteral("abc"));

    QPlainTextEdit text;
    ui::lunghezzaMassima(&text, 5);
    text.insertPlainText(QStringLiteral("abcdefgh")); // a paste
    QCOMPARE(text.toPlainText(), QStringLiteral("abcde"));
    QCOMPARE(text.textCursor().position(), 5);
    QTest::keyClicks(&text, QStringLiteral("x"));
    QCOMPARE(text.toPlainText(), QStringLiteral("abcde"));
}

// suTasto's handler returns true to consume a key and false to let it through, so "ab" arrives
// while Return is swallowed and counted. allUscita runs when focus leaves a, not before.
// showActive is needed because focus changes reach only an active window.
void TestKeyFilters::suTastoEAllUscita()
{
    QWidget w;
    auto *a = new QLineEdit(&w);
    auto *b = new QLineEdit(&w);
    auto *l = new QVBoxLayout(&w);
    l->addWidget(a);
    l->addWidget(b);
    int enters = 0, uscite = 0;
    suTasto(a, [&](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return)
            return false;
        ++enters;
        return true;
    });
    allUscita(a, [&] { ++uscite; });
    QVERIFY(test::showActive(&w));
    a->setFocus();
    QTRY_VERIFY(a->hasFocus());
    QTest::keyClicks(a, QStringLiteral("ab"));
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(a->text(), QStringLiteral("ab"));
    QCOMPARE(enters, 1);
    QCOMPARE(uscite, 0);
    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    QCOMPARE(uscite, 1);
}

// While a has focus, its Base colour is the given one and entering it selects the whole text. On
// leaving, Base returns to the window's colour. QTRY allows the selection to be made after the
// focus event.
void TestKeyFilters::coloraFocus()
{
    QWidget w;
    auto *a = new QLineEdit(QStringLiteral("Rossi"), &w);
    auto *b = new QLineEdit(&w);
    auto *l = new QVBoxLayout(&w);
    l->addWidget(a);
    l->addWidget(b);
    const QColor light(0xC0, 0xFF, 0xFF);
    ui::coloraFocus(a, light);
    QVERIFY(test::showActive(&w));
    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    a->setCursorPosition(0);
    a->setFocus(Qt::MouseFocusReason); // a mouse entry would not select by itself
    QTRY_VERIFY(a->hasFocus());
    QCOMPARE(a->palette().color(QPalette::Base), light);
    QTRY_COMPARE(a->selectedText(), QStringLiteral("Rossi"));
    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    QCOMPARE(a->palette().color(QPalette::Base), w.palette().color(QPalette::Base));
}

// caso picks one setup in coloraFocus2's switch. durante is the Base colour while focused, dopo
// the one after leaving, and selezionato says whether entering selects "Roma".
void TestKeyFilters::coloraFocus2_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<QColor>("durante");
    QTest::addColumn<QColor>("dopo");
    QTest::addColumn<bool>("selezionato");
    const QColor giallo = gialloFocus(), verde(0xC0, 0xFF, 0xC0);
    // The box's normal colour is known only at run time: an invalid colour stands for it below.
    QTest::newRow("colore proprio") << 0 << giallo << verde << true;
    QTest::newRow("senza selezione") << 1 << giallo << QColor() << false;
    QTest::newRow("non ora") << 2 << verde << QColor() << false;
    QTest::newRow("tiene i suoi colori") << 3 << verde << verde << false;
    QTest::newRow("nominata due volte") << 4 << QColor(Qt::cyan) << verde << true;
}

void TestKeyFilters::coloraFocus2()
{
    QFETCH(int, caso);
    QFETCH(QColor, durante);
    QFETCH(QColor, dopo);
    QFETCH(bool, selezionato);
    QWidget w;
    auto *combo = new QComboBox(&w);
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("Roma"));
    auto *b = new QLineEdit(&w);
    auto *l = new QVBoxLayout(&w);
    l->addWidget(combo);
    l->addWidget(b);
    QPalette p = combo->palette();
    p.setColor(QPalette::Base, QColor(0xC0, 0xFF, 0xC0)); // rests on green
    combo->setPalette(p);
    // Case 0 restores the combo's own green afterwards, and case 1 returns to the window colour
    // without selecting. Case 2's provider gives no colour, and case 3's kTieniColori property
    // keeps green throughout. In case 4 the second call, with cyan, wins over the first.
    switch (caso) {
    case 0:
        ui::coloraFocus(combo, gialloFocus(), DopoFocus::ColoreProprio);
        break;
    case 1:
        ui::coloraFocus(combo, gialloFocus(), DopoFocus::ColoreCasella, false);
        break;
    case 2:
        ui::coloraFocus(combo, [] { return QColor(); });
        break;
    case 3:
        combo->setProperty(kTieniColori, true);
        ui::coloraFocus(combo);
        break;
    case 4:
        ui::coloraFocus(combo);
        ui::coloraFocus(combo, QColor(Qt::cyan), DopoFocus::ColoreProprio);
        break;
    }
    QVERIFY(test::showActive(&w));
    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    // Clearing the selection first means any selection seen later comes from this focus entry.
    combo->lineEdit()->deselect();
    combo->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(combo->hasFocus());
    // Case 2's colour while focused and case 3's line edit colour are not checked.
    if (caso != 2)
        QCOMPARE(combo->palette().color(QPalette::Base), durante);
    if (caso != 2 && caso != 3)
        QCOMPARE(combo->lineEdit()->palette().color(QPalette::Base), durante);
    // The wait lets a deferred selection happen. Its absence in cases 1 to 3 cannot be polled for,
    // so one fixed wait serves both outcomes.
    QTest::qWait(20);
    QCOMPARE(combo->lineEdit()->selectedText(), selezionato ? QStringLiteral("Roma") : QString());
    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    const QColor expected = dopo.isValid() ? dopo : w.palette().color(QPalette::Base);
    QCOMPARE(combo->palette().color(QPalette::Base), expected);
}

// The provider is consulted when focus enters, so changing the mode alone changes nothing.
// aggiornaColoreFocus applies the provider's current answer to the box that has focus, and an
// invalid colour brings back the window's.
void TestKeyFilters::aggiornaColoreFocus()
{
    // A window that colours only while editing: entering the edit mode colours the box that already
    // has the focus, leaving it gives the window colour back.
    QWidget w;
    auto *a = new QLineEdit(&w);
    auto *l = new QVBoxLayout(&w);
    l->addWidget(a);
    bool editing = false;
    ui::coloraFocus(a, [&] { return editing ? gialloFocus() : QColor(); });
    QVERIFY(test::showActive(&w));
    a->setFocus();
    QTRY_VERIFY(a->hasFocus());
    const QColor normale = w.palette().color(QPalette::Base);
    QCOMPARE(a->palette().color(QPalette::Base), normale);
    editing = true;
    ui::aggiornaColoreFocus(a);
    QCOMPARE(a->palette().color(QPalette::Base), gialloFocus());
    editing = false;
    ui::aggiornaColoreFocus(a);
    QCOMPARE(a->palette().color(QPalette::Base), normale);
}

// QTEST_MAIN creates the application object and runs each private slot with its data rows.
QTEST_MAIN(TestKeyFilters)
#include "tst_key_filters.moc"
