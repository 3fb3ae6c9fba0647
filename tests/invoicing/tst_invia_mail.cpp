/*
 * These tests check clsMAPISendMail and the invoicing::invia_mail window against a recording
 * xdg-email program that init places first on PATH for every test, so each test starts with no
 * recorded call and exit code 0. The mail tests cover several things: error texts, the exact
 * argument list handed over, how exit codes turn into Send results, which inputs are refused
 * before the program runs, and what happens when no client can be found. The window tests drive
 * buttons and list double-clicks and read what ui::MessageBox recorded. Attachments are small
 * files written into one temporary directory shared by the whole run, and the message box record
 * is cleared before every test.
 */
#include "invoicing/invia_mail.h"
#include "platform/mail.h"

#include "data/appstate.h"
#include "data/settings_files.h"
#include "tests/common/fake_program.h"
#include "tests/common/testenv.h"
#include "ui/messagebox.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using platform::clsMAPISendMail;

class TestInviaMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void testiDegliErrori_data();
    void testiDegliErrori();
    void consegnaEsattaAlClientDiPosta();
    void codiciDiUscita_data();
    void codiciDiUscita();
    void nienteDaConsegnare_data();
    void nienteDaConsegnare();
    void senzaClientDiPosta();

    void finestraIndirizzi();
    void finestraPreparataDallaFatturaEInviata();
    void finestraSenzaDestinatari();
    void finestraAllegati();

private:
    void standIn(int codiceUscita);
    QStringList consegnati() const;
    QString allegato(const QString &nome);

    // Built once in initTestCase, and the whole run stops there if its ok() is false.
    std::unique_ptr<TestEnv> m_env;
    // Recreated in init and destroyed in cleanup, so the call record and the exit code never carry
    // over between tests.
    std::unique_ptr<FakeProgram> m_xdgEmail;
    // Lives for the whole run. Reusing a name such as f.xml overwrites the earlier file rather
    // than adding a new one.
    QTemporaryDir m_file;
};

void TestInviaMail::initTestCase()
{
    // QVERIFY2 in initTestCase aborts every test and prints the environment's own error text.
    m_env = std::make_unique<TestEnv>();
    QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
    QVERIFY(m_file.isValid());
}

void TestInviaMail::init()
{
    // The list of shown boxes is global, so without this a box from an earlier test would show up
    // in later shownTexts comparisons.
    ui::MessageBox::clearShown();
    // A recording xdg-email comes first on PATH, before any real one.
    m_xdgEmail = std::make_unique<FakeProgram>(QStringLiteral("xdg-email"), 0);
    QVERIFY(m_xdgEmail->ok());
}

void TestInviaMail::cleanup()
{
    m_xdgEmail.reset(); // PATH as it was
}

// The stand-in now ends with the chosen exit code.
void TestInviaMail::standIn(int codiceUscita)
{
    m_xdgEmail->setExitCode(codiceUscita);
    QVERIFY(m_xdgEmail->ok());
}

QStringList TestInviaMail::consegnati() const
{
    // A one-element marker is returned instead of an empty list, so a comparison can tell "never
    // ran" apart from "ran with no arguments".
    if (!m_xdgEmail->called())
        return {QStringLiteral("(xdg-email not called)")};
    return m_xdgEmail->arguments();
}

QString TestInviaMail::allegato(const QString &nome)
{
    // The file always holds the same four bytes. If open fails, the path is still returned, and
    // the test then sees how a missing attachment is handled.
    const QString path = m_file.filePath(nome);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("<x/>");
    return path;
}

void TestInviaMail::testiDegliErrori_data()
{
    // Code 0 maps to an empty text. Codes with no known text, such as 26 and -1, fall back to
    // "MAPI Error " followed by the number.
    QTest::addColumn<int>("codice");
    QTest::addColumn<QString>("testo");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << QStringLiteral("User Abort");
    QTest::newRow("10") << 10 << QStringLiteral("Attachment Not Found");
    QTest::newRow("19") << 19 << QStringLiteral("Type Not Suppported");
    QTest::newRow("24") << 24 << QStringLiteral("Invalid Recipient");
    QTest::newRow("25") << 25 << QStringLiteral("Not Supported");
    QTest::newRow("26") << 26 << QStringLiteral("MAPI Error 26");
    QTest::newRow("-1") << -1 << QStringLiteral("MAPI Error -1");
}

void TestInviaMail::testiDegliErrori()
{
    QFETCH(int, codice);
    QFETCH(QString, testo);
    // MAPIError is static, so no mail object is needed.
    QCOMPARE(clsMAPISendMail::MAPIError(codice), testo);
}

// The expected order is --utf8, subject, body, cc, bcc and each --attach, with the To addresses
// last in the order they were added, even though cc and bcc were added between them. The subject
// holds quotes, semicolons, $() and backticks, and it must arrive as one unchanged argument.
void TestInviaMail::consegnaEsattaAlClientDiPosta()
{
    const QString a1 = allegato(QStringLiteral("Fattura elettronica IT01234567890_00007.xml"));
    const QString a2 = allegato(QStringLiteral("contratto.pdf"));
    const QString oggetto = QStringLiteral("Fattura \"N. 12\"; rm -rf $HOME `id` $(id) & 'ok'");
    const QString corpo = QStringLiteral("Riga uno;\nRiga due \"due\" -- fine");

    clsMAPISendMail m;
    m.Clear();
    m.AddTo(QString(), QStringLiteral("primo@esempio.it"));
    m.AddCC(QString(), QStringLiteral("copia@esempio.it"));
    m.AddBCC(QString(), QStringLiteral("nascosta@esempio.it"));
    m.AddTo(QString(), QStringLiteral("secondo@esempio.it"));
    m.setSubject(oggetto);
    m.setBody(corpo);
    m.FileAdd(a1);
    m.FileAdd(a2);
    // To, CC and BCC are counted together: 2 + 1 + 1 = 4.
    QCOMPARE(m.RecipientsCount(), 4);
    QCOMPARE(m.AttachmentsCount(), 2);
    QCOMPARE(m.Send(), 0);
    const QStringList attesi = {QStringLiteral("--utf8"),
                                QStringLiteral("--subject"),
                                oggetto,
                                QStringLiteral("--body"),
                                corpo,
                                QStringLiteral("--cc"),
                                QStringLiteral("copia@esempio.it"),
                                QStringLiteral("--bcc"),
                                QStringLiteral("nascosta@esempio.it"),
                                QStringLiteral("--attach"),
                                a1,
                                QStringLiteral("--attach"),
                                a2,
                                QStringLiteral("primo@esempio.it"),
                                QStringLiteral("secondo@esempio.it")};
    QCOMPARE(consegnati(), attesi);

    // An empty subject and body are not handed over as empty options.
    m_xdgEmail->clearArguments();
    clsMAPISendMail vuoto;
    vuoto.AddTo(QString(), QStringLiteral("a@b.it"));
    QCOMPARE(vuoto.Send(), 0);
    QCOMPARE(consegnati(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("a@b.it")}));
}

void TestInviaMail::codiciDiUscita_data()
{
    // Each row is the xdg-email exit code and the expected Send result. 0, 3, 2 and 5 map to 0, 3,
    // 10 and 11, while 1, 4 and an unlisted code such as 9 all give 2.
    QTest::addColumn<int>("uscita");
    QTest::addColumn<int>("codice");
    QTest::newRow("success") << 0 << 0;
    QTest::newRow("bad arguments") << 1 << 2;
    QTest::newRow("file missing") << 2 << 10;
    QTest::newRow("no mail client") << 3 << 3;
    QTest::newRow("action failed") << 4 << 2;
    QTest::newRow("file not readable") << 5 << 11;
    QTest::newRow("unknown exit") << 9 << 2;
}

void TestInviaMail::codiciDiUscita()
{
    QFETCH(int, uscita);
    QFETCH(int, codice);
    standIn(uscita);
    clsMAPISendMail m;
    m.AddTo(QString(), QStringLiteral("a@b.it"));
    m.FileAdd(allegato(QStringLiteral("f.xml")));
    QCOMPARE(m.Send(), codice);
    // Four arguments are --utf8, --attach, the file path and the address, which proves the program
    // really ran before its exit code was mapped.
    QCOMPARE(consegnati().size(), 4); // it was called
}

void TestInviaMail::nienteDaConsegnare_data()
{
    QTest::addColumn<QString>("indirizzo");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("codice");
    // Every row must be refused inside Send before xdg-email runs. An address starting with '-' or
    // carrying a whole mailto link gives 24 instead of being passed on, and an attachment that
    // does not exist gives 10.
    QTest::newRow("no recipient") << QString() << QString() << 24;
    QTest::newRow("address read as an option") << QStringLiteral("-x@b.it") << QString() << 24;
    QTest::newRow("whole mailto link") << QStringLiteral("mailto:a@b.it?cc=c@d.it") << QString() << 24;
    QTest::newRow("missing attachment")
        << QStringLiteral("a@b.it") << QStringLiteral("/non/esiste.xml") << 10;
}

void TestInviaMail::nienteDaConsegnare()
{
    QFETCH(QString, indirizzo);
    QFETCH(QString, file);
    QFETCH(int, codice);
    clsMAPISendMail m;
    // An empty column means nothing of that kind is added.
    if (!indirizzo.isEmpty())
        m.AddTo(QString(), indirizzo);
    if (!file.isEmpty())
        m.FileAdd(file);
    QCOMPARE(m.Send(), codice);
    QCOMPARE(consegnati(), QStringList{QStringLiteral("(xdg-email not called)")});
}

void TestInviaMail::senzaClientDiPosta()
{
    QTemporaryDir vuota;
    // PATH now names only an empty directory, so even the recording xdg-email cannot be found, and
    // Send reports 3.
    OnlyOnPath nessunClient(vuota.path());
    clsMAPISendMail m;
    m.AddTo(QString(), QStringLiteral("a@b.it"));
    QCOMPARE(m.Send(), 3);
    QCOMPARE(clsMAPISendMail::MAPIError(3), QStringLiteral("LogIn Failure"));
}

void TestInviaMail::finestraIndirizzi()
{
    invoicing::invia_mail w;
    QCOMPARE(w.objectName(), QStringLiteral("invia_mail"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Invia E-Mail"));
    auto *nuovo = w.findChild<QLineEdit *>(QStringLiteral("txtNuovoDestinatario"));
    auto *aggiungi = w.findChild<QPushButton *>(QStringLiteral("cmdAggiungiIndirizzo"));
    auto *lista = w.findChild<QListWidget *>(QStringLiteral("lstDestinatari"));
    QVERIFY(nuovo && aggiungi && lista);

    // Input made only of spaces is ignored silently: no list line is added and no box is shown.
    nuovo->setText(QStringLiteral("   "));
    aggiungi->click();
    QCOMPARE(lista->count(), 0);
    QVERIFY(ui::MessageBox::shown().isEmpty());

    // Text without '@' is refused with a critical box, and the field keeps the text so it can be
    // corrected.
    nuovo->setText(QStringLiteral("mario.rossi.it"));
    aggiungi->click();
    QCOMPARE(lista->count(), 0);
    QCOMPARE(ui::MessageBox::shownTexts(),
             QStringList{QStringLiteral("ATTENZIONE!!MANCA LA CHIOCCIOLA (@)")});
    QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("ERRORE INDIRIZZO"));
    QCOMPARE(ui::MessageBox::shown().first().icon, ui::MessageBox::Critical);
    QCOMPARE(nuovo->text(), QStringLiteral("mario.rossi.it"));

    nuovo->setText(QStringLiteral(" ma rio @ross i.it "));
    aggiungi->click();
    QCOMPARE(w.righeDestinatari(), QStringList{QStringLiteral("To: mario@rossi.it")});
    QVERIFY(nuovo->text().isEmpty());

    // The two hidden buttons add the other kinds.
    nuovo->setText(QStringLiteral("c@d.it"));
    w.findChild<QPushButton *>(QStringLiteral("cmdCc"))->click();
    nuovo->setText(QStringLiteral("e@f.it"));
    w.findChild<QPushButton *>(QStringLiteral("cmdCcn"))->click();
    QCOMPARE(w.righeDestinatari(),
             (QStringList{QStringLiteral("To: mario@rossi.it"), QStringLiteral("Cc: c@d.it"),
                          QStringLiteral("Bcc: e@f.it")}));
    ui::MessageBox::clearShown();
    QCOMPARE(w.invia_email(), 0);
    // No --subject or --body appears because both are empty. The To address comes after the cc and
    // bcc pairs.
    QCOMPARE(consegnati(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--cc"),
                                        QStringLiteral("c@d.it"), QStringLiteral("--bcc"),
                                        QStringLiteral("e@f.it"), QStringLiteral("mario@rossi.it")}));

    // A double click removes a line.
    emit lista->itemDoubleClicked(lista->item(1));
    QCOMPARE(w.righeDestinatari(),
             (QStringList{QStringLiteral("To: mario@rossi.it"), QStringLiteral("Bcc: e@f.it")}));
}

void TestInviaMail::finestraPreparataDallaFatturaEInviata()
{
    // preparaInvioFattura reads the default recipient from key "a" in section "Destinatario" of
    // Config_posta.ini and adds it as a To line.
    QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("Config_posta.ini")),
                                      QStringLiteral("Destinatario"), QStringLiteral("a"),
                                      QStringLiteral("amministrazione@cliente.it")));
    const QString fattura = allegato(QStringLiteral("IT01234567890_00007.xml"));
    invoicing::invia_mail *w =
        invoicing::preparaInvioFattura(nullptr, fattura, QStringLiteral("12"), QStringLiteral("10-05-2024"),
                                       QStringLiteral("AUTONOLEGGIO TARVIO SRL"));
    // Opened again before closing: a second attachment and recipient line are added to the same window.
    QCOMPARE(invoicing::preparaInvioFattura(nullptr, fattura, QStringLiteral("12"),
                                            QStringLiteral("10-05-2024"),
                                            QStringLiteral("AUTONOLEGGIO TARVIO SRL")),
             w);
    QCOMPARE(w->allegati(), (QStringList{fattura, fattura}));
    QCOMPARE(w->righeDestinatari(), (QStringList{QStringLiteral("To: amministrazione@cliente.it"),
                                                 QStringLiteral("To: amministrazione@cliente.it")}));
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("txtOggetto"))->text(),
             QStringLiteral("Fattura Elettronica"));
    // The body is built as "Fattura N. " + number + " Del " + date + ", di " + name, while the
    // subject is fixed.
    const QString corpo = QStringLiteral("Fattura N. 12 Del 10-05-2024, di AUTONOLEGGIO TARVIO SRL");
    QCOMPARE(w->findChild<QPlainTextEdit *>(QStringLiteral("txtCorpo"))->toPlainText(), corpo);

    // A successful send shows an Information box titled "Invia E-Mail" and leaves the window's
    // contents in place.
    w->findChild<QPushButton *>(QStringLiteral("cmdInviaEmail"))->click();
    QCOMPARE(consegnati(),
             (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                          QStringLiteral("Fattura Elettronica"), QStringLiteral("--body"), corpo,
                          QStringLiteral("--attach"), fattura, QStringLiteral("--attach"), fattura,
                          QStringLiteral("amministrazione@cliente.it"),
                          QStringLiteral("amministrazione@cliente.it")}));
    QCOMPARE(ui::MessageBox::shownTexts(),
             QStringList{QStringLiteral("Messaggio pronto nel programma di posta")});
    QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("Invia E-Mail"));
    QCOMPARE(ui::MessageBox::shown().first().icon, ui::MessageBox::Information);
    QCOMPARE(w->allegati().size(), 2); // the window keeps its contents

    // A failure is reported with its text and the window stays as it was.
    standIn(3);
    ui::MessageBox::clearShown();
    QCOMPARE(w->invia_email(), 3);
    QCOMPARE(ui::MessageBox::shownTexts(), QStringList{QStringLiteral("LogIn Failure")});
    QCOMPARE(ui::MessageBox::shown().first().title, QStringLiteral("Errore nell'invio del messaggio"));
    QCOMPARE(ui::MessageBox::shown().first().icon, ui::MessageBox::Critical);

    // The QPointer turns null once the window is deleted. QTRY_VERIFY keeps processing events
    // while it waits, so a deletion that happens later through the event loop is still seen.
    QPointer<invoicing::invia_mail> guardia(w);
    w->findChild<QPushButton *>(QStringLiteral("cmdChiudi"))->click();
    QTRY_VERIFY(guardia.isNull()); // "Chiudi" ends the window: the next opening starts empty
    // Once the previous window is gone, finestra builds a new, empty one. The caller owns it and
    // deletes it.
    invoicing::invia_mail *nuova = invoicing::invia_mail::finestra(nullptr);
    QVERIFY(nuova->allegati().isEmpty());
    delete nuova;
}

void TestInviaMail::finestraSenzaDestinatari()
{
    QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("Config_posta.ini")),
                                      QStringLiteral("Destinatario"), QStringLiteral("a"),
                                      QStringLiteral("x@y.it")));
    invoicing::invia_mail *w =
        invoicing::preparaInvioFattura(nullptr, allegato(QStringLiteral("f.xml")), QStringLiteral("1"),
                                       QStringLiteral("01-01-2024"), QStringLiteral("D"));
    auto *lista = w->findChild<QListWidget *>(QStringLiteral("lstDestinatari"));
    // Removing the only recipient line makes invia_email return 24 and show "Invalid Recipient"
    // without running xdg-email.
    emit lista->itemDoubleClicked(lista->item(0));
    QVERIFY(w->righeDestinatari().isEmpty());
    QCOMPARE(w->invia_email(), 24);
    QCOMPARE(ui::MessageBox::shownTexts(), QStringList{QStringLiteral("Invalid Recipient")});
    QCOMPARE(consegnati(), QStringList{QStringLiteral("(xdg-email not called)")});
    // The window returned by preparaInvioFattura is owned by the caller.
    delete w;

    // Without a default recipient no empty "To: " line is prepared.
    QVERIFY(data::settings::scriviIni(data::appstate::programFile(QStringLiteral("Config_posta.ini")),
                                      QStringLiteral("Destinatario"), QStringLiteral("a"), QString()));
    // The default recipient is now empty, and preparaInvioFattura skips it instead of adding a
    // bare "To: " line.
    w = invoicing::preparaInvioFattura(nullptr, allegato(QStringLiteral("f.xml")), QStringLiteral("1"),
                                       QStringLiteral("01-01-2024"), QStringLiteral("D"));
    QVERIFY(w->righeDestinatari().isEmpty());
    delete w;
}

void TestInviaMail::finestraAllegati()
{
    invoicing::invia_mail w;
    const QString f = allegato(QStringLiteral("con spazi nel nome.pdf"));
    // The first answer is padded with spaces and trimmed to f, keeping the spaces inside the name.
    // The second answer is empty, which counts as a cancel and adds nothing.
    ui::FileDialog::setNextAnswers({QStringLiteral("  ") + f + QStringLiteral(" "), QString()});
    w.findChild<QPushButton *>(QStringLiteral("cmdAggiungiAllegato"))->click();
    w.findChild<QPushButton *>(QStringLiteral("cmdAggiungiAllegato"))->click(); // cancelled
    QCOMPARE(w.allegati(), QStringList{f});

    // "Recupera file" takes the file its opener points at.
    w.findChild<QPushButton *>(QStringLiteral("cmdRecuperaFile"))->click(); // no source: nothing
    QCOMPARE(w.allegati().size(), 1);
    const QString g = allegato(QStringLiteral("contratto 12.doc"));
    // The button appends whatever the installed callback returns. With no callback installed, the
    // click before this changed nothing.
    w.setRecuperaFile([g] { return g; });
    w.findChild<QPushButton *>(QStringLiteral("cmdRecuperaFile"))->click();
    QCOMPARE(w.allegati(), (QStringList{f, g}));

    auto *lista = w.findChild<QListWidget *>(QStringLiteral("lstAllegati"));
    // Double-clicking item 0 removes f and leaves only g.
    emit lista->itemDoubleClicked(lista->item(0));
    QCOMPARE(w.allegati(), QStringList{g});
}

// QTEST_MAIN runs every private slot as a test, calling initTestCase once and init and cleanup
// around each test, with _data slots supplying rows to the test of the same name.
QTEST_MAIN(TestInviaMail)
#include "tst_invia_mail.moc"
