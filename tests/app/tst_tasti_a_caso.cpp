// Every window of the program in turn, on the demo data, gets a few hundred random keys, key chords
// and clicks, the same ones on every run (a fixed seed per window): an operator who presses anything
// anywhere. The dialogs a window opens get their share and are then closed, popup menus are used or
// dismissed. The run must come to its end: no crash, no hang, no window left waiting.
//
// Nothing leaves the test's own folders: PATH is an empty folder (no word processor, mail client,
// file opener, printer spooler or clock setter can start), the scanner helper does not exist, the
// removable media are a temporary folder, no printer is chosen (and the print dialogs are closed as
// soon as they appear), HOME is a temporary folder, and every message box, input box and file
// chooser answers from the test hooks.
#include "tests/common/fake_program.h"
#include "tests/common/testenv.h"

#include "app/options/opzioni_form.h"
#include "app/shell/mdi_form1.h"
#include "app/shell/riepilogo.h"
#include "app/shell/wiring.h"
#include "app/users/frm_login.h"
#include "app/users/password_server.h"
#include "app/users/utente.h"
#include "calendar/assegna_appuntamento.h"
#include "calendar/memo_form.h"
#include "calendar/mostra_testo_lungo.h"
#include "calendar/outlook.h"
#include "calendar/stampa_outlook.h"
#include "customers/comuni.h"
#include "customers/frm_scanner.h"
#include "customers/nuovo_cliente_ana.h"
#include "data/database.h"
#include "deadlines/scadenze.h"
#include "deadlines/scadenze_in_griglia.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/invia_mail.h"
#include "invoicing/lista_clienti_fattura.h"
#include "invoicing/miei_dati_fat_elettronica.h"
#include "invoicing/nuovo_cliente_fattura.h"
#include "platform/display.h"
#include "platform/media.h"
#include "platform/printer_choice.h"
#include "platform/tray.h"
#include "police/comunicazioni.h"
#include "police/controllo_uscita.h"
#include "rental/aggiugi_a_volo.h"
#include "rental/ausiliare.h"
#include "rental/carica_noleggi.h"
#include "rental/collega.h"
#include "rental/dettaglio_noleggio.h"
#include "rental/planning_window.h"
#include "rental/prolunga.h"
#include "ui/date_picker.h"
#include "ui/messagebox.h"
#include "ui/orologio.h"
#include "ui/orologio_lungo.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/veicoli_aux.h"
#include "vehicles/veicolo_noleggio.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The seed of the whole run; each window adds its place in the list, so that a window's sequence
// stays the same when windows are added to or taken from the list.
constexpr quint32 kSeme = 23051977;
// Actions per window (its own dialogs included).
constexpr int kAzioniPerFinestra = 250;
// Actions a dialog opened by the window gets before it is closed.
constexpr int kAzioniPerDialogo = 20;
// Nested event loops (dialogs opening dialogs) deeper than this are closed from the top.
constexpr int kProfonditaMassima = 4;

data::Database &db()
{
    return data::Database::shared();
}

qint64 primo(const QString &sql)
{
    return db().scalar(sql).toLongLong();
}

// The window under test, made anew whenever the operator closed it and actions remain.
using Apri = std::function<QWidget *(app::shell::MDIForm1 &)>;

template <typename T> Apri dialogo()
{
    return [](app::shell::MDIForm1 &main) -> QWidget * { return new T(&main); };
}

struct Finestra
{
    const char *nome;
    Apri apri;
};

// Every window of the program, each made as its opener makes it.
const QList<Finestra> &finestre()
{
    using app::shell::MDIForm1;
    // The frame's child windows open inside it, as its buttons open them.
    const auto figlia = [](const char *nome, std::function<QWidget *(QWidget *)> crea) -> Apri {
        return [nome, crea](MDIForm1 &main) -> QWidget * {
            QWidget *w = main.openChild(QString::fromLatin1(nome), [&] { return crea(main.mdiArea()); });
            return w ? w->parentWidget() : nullptr;
        };
    };
    static const QList<Finestra> elenco{
        {"MDIForm1", [](MDIForm1 &main) -> QWidget * { return &main; }},
        {"nuovo_cliente_ana",
         figlia("nuovo_cliente_ana", [](QWidget *p) { return new customers::nuovo_cliente_ana(p); })},
        {"outlook", figlia("outlook", [](QWidget *p) { return new calendar::outlook(p); })},
        {"Veicolo_noleggio", dialogo<vehicles::Veicolo_noleggio>()},
        {"Veicoli_aux",
         [](MDIForm1 &main) -> QWidget * {
             return new vehicles::Veicoli_aux(
                 &main, primo(QStringLiteral("SELECT MIN(Id_Veicolo) FROM Veicoli_anagrafica")));
         }},
        {"intervento_manutenzione",
         [](MDIForm1 &main) -> QWidget * {
             return new vehicles::intervento_manutenzione(
                 &main, primo(QStringLiteral("SELECT MIN(Id_Veicolo) FROM Veicoli_anagrafica")));
         }},
        {"Carica_noleggi", dialogo<rental::Carica_noleggi>()},
        {"Dettaglio_noleggio", dialogo<rental::Dettaglio_noleggio>()},
        {"Collega", dialogo<rental::Collega>()},
        {"Planning", dialogo<rental::Planning>()},
        {"Ausiliare",
         [](MDIForm1 &main) -> QWidget * {
             return new rental::Ausiliare(
                 primo(QStringLiteral("SELECT MIN(Id_Noleggio) FROM Noleggio_Veicolo")), &main);
         }},
        {"prolunga",
         [](MDIForm1 &main) -> QWidget * {
             rental::prolunga::Apertura a;
             a.idNoleggio = primo(QStringLiteral("SELECT MIN(Id_Noleggio) FROM Noleggio_Veicolo"));
             a.idCliente = primo(
                 QStringLiteral("SELECT Id_relazione_cliente FROM Noleggio_Veicolo WHERE Id_Noleggio = %1")
                     .arg(a.idNoleggio));
             a.idVeicolo =
                 primo(QStringLiteral("SELECT Id_Rel_Noleggio FROM Noleggio_Veicolo WHERE Id_Noleggio = %1")
                           .arg(a.idNoleggio));
             a.bannerCliente = QStringLiteral("Cliente, Via, Città");
             a.bannerVeicolo = QStringLiteral("Marca, Modello, Targa");
             return new rental::prolunga(a, &main);
         }},
        {"Aggiugi_a_volo",
         [](MDIForm1 &main) -> QWidget * {
             // What the fine's heading is used for is the contract list's affair: here it goes nowhere.
             return new rental::Aggiugi_a_volo(
                 [](const rental::multa::Intestazione &, rental::Aggiugi_a_volo::Uscita, int) {}, &main);
         }},
        {"Scadenze", dialogo<deadlines::Scadenze>()},
        {"scadenze_in_griglia", dialogo<deadlines::scadenze_in_griglia>()},
        {"Memo_form", dialogo<calendar::Memo_form>()},
        {"Assegna_appuntamento",
         [](MDIForm1 &main) -> QWidget * {
             return new calendar::Assegna_appuntamento(
                 &main, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                 {QStringLiteral("09:00"), QStringLiteral("09:30")});
         }},
        {"Stampa_Outlook",
         [](MDIForm1 &main) -> QWidget * {
             QList<QDate> giorni;
             for (int i = 0; i < 7; ++i)
                 giorni << QDate::currentDate().addDays(i);
             return new calendar::Stampa_Outlook(&main, giorni, QDate::currentDate());
         }},
        {"Mostra_testo_lungo",
         [](MDIForm1 &main) -> QWidget * {
             auto *w = new calendar::Mostra_testo_lungo(&main);
             w->mostra(QStringLiteral("09:00"), QStringLiteral("01/01/2025"), QStringLiteral("Testo"));
             return w;
         }},
        {"utente", dialogo<app::users::utente>()},
        {"frmLogin", dialogo<app::users::frmLogin>()},
        {"frmPasswordServer",
         [](MDIForm1 &main) -> QWidget * {
             return new app::users::frmPasswordServer(
                 QStringLiteral("tarvio@localhost"), [](const QString &) {}, &main);
         }},
        {"opzioni_form", dialogo<app::options::opzioni_form>()},
        {"riepilogo",
         [](MDIForm1 &main) -> QWidget * {
             auto *w = new app::shell::riepilogo(&main);
             w->setWindowFlag(Qt::Window);
             return w;
         }},
        {"COMUNI",
         [](MDIForm1 &main) -> QWidget * {
             auto *cliente = new customers::nuovo_cliente_ana(main.mdiArea());
             cliente->hide();
             auto *w = new customers::COMUNI(cliente);
             QObject::connect(w, &QObject::destroyed, cliente, &QObject::deleteLater);
             return w;
         }},
        {"frmScanner",
         [](MDIForm1 &main) -> QWidget * {
             auto *cliente = new customers::nuovo_cliente_ana(main.mdiArea());
             cliente->hide();
             auto *w = new customers::frmScanner(cliente, &main);
             QObject::connect(w, &QObject::destroyed, cliente, &QObject::deleteLater);
             return w;
         }},
        {"FatturaElettronica", dialogo<invoicing::FatturaElettronica>()},
        {"invia_mail", dialogo<invoicing::invia_mail>()},
        {"ListaClientiFattura", dialogo<invoicing::ListaClientiFattura>()},
        {"MieiDatiFatElettronica", dialogo<invoicing::MieiDatiFatElettronica>()},
        {"NuovoClienteFattura", dialogo<invoicing::NuovoClienteFattura>()},
        {"Comunicazioni", dialogo<police::Comunicazioni>()},
        {"Controllo_uscita",
         [](MDIForm1 &main) -> QWidget * {
             return new police::Controllo_uscita(
                 {QStringLiteral("Manca: cittadinanza del conducente")},
                 [](QWidget *parent) {
                     ui::MessageBox::information(parent, QString(), QStringLiteral("cliente"));
                 },
                 {}, [] { return QStringList{QStringLiteral("Manca: cittadinanza del conducente")}; }, &main);
         }},
        {"Date_Picker", dialogo<ui::Date_Picker>()},
        {"orologio", dialogo<ui::orologio>()},
        {"orologio_lungo", dialogo<ui::orologio_lungo>()},
    };
    return elenco;
}

// Dialogs that hand the work to the system (choosing a file or a printer, printing from a preview)
// are closed as soon as they show: a random click there could print or write outside the test.
bool daChiudereSubito(QWidget *w)
{
    return qobject_cast<QFileDialog *>(w) || qobject_cast<QPrintDialog *>(w) ||
           qobject_cast<QPrintPreviewDialog *>(w);
}

// Closes a window as its Cancel would; one that refuses (it insists on an answer) is hidden, which
// ends its event loop all the same.
void chiudi(QWidget *w)
{
    QPointer<QWidget> finestra(w);
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    if (finestra && finestra->isVisible())
        finestra->close();
    if (finestra && finestra->isVisible())
        finestra->hide();
}

// The operator: one random action every millisecond, also inside the event loops of the dialogs
// it opens (each step schedules the next before acting), on whatever is on top: a popup, a dialog
// opened by the window, or the window itself.
class Operatore : public QObject
{
public:
    // `cornice` is the program's frame: it is never closed or deleted here.
    Operatore(quint32 seme, int azioni, QWidget *cornice, std::function<QWidget *()> apri)
        : m_caso(seme), m_budget(azioni), m_cornice(cornice), m_apri(std::move(apri))
    {
    }

    void avvia()
    {
        QTimer::singleShot(0, this, [this] { passo(); });
    }
    bool finito() const { return m_finito; }
    int azioni() const { return m_azioni; }
    int aperture() const { return m_aperture; }
    const QStringList &dialoghi() const { return m_dialoghi; }

private:
    void passo()
    {
        if (m_finito)
            return;
        QTimer::singleShot(1, this, [this] { passo(); });
        if (m_profondita >= kProfonditaMassima) {
            // Dialogs opening dialogs without end: the top one goes.
            if (QWidget *m = QApplication::activeModalWidget(); m && m != m_finestra)
                chiudi(m);
            return;
        }
        ++m_profondita;
        agisci();
        --m_profondita;
    }

    void agisci()
    {
        const bool speso = m_azioni >= m_budget;
        if (QWidget *popup = QApplication::activePopupWidget()) {
            if (speso || m_caso.bounded(4) == 0)
                popup->close();
            else
                azione(popup);
            return;
        }
        QWidget *modale = QApplication::activeModalWidget();
        if (modale && modale != m_finestra) {
            // The dialog keeps its own count (an address could come back for the next one).
            const QVariant conteggio = modale->property("tarvio_azioni_a_caso");
            if (!conteggio.isValid())
                m_dialoghi << QString::fromLatin1(modale->metaObject()->className());
            const int fatte = conteggio.toInt();
            modale->setProperty("tarvio_azioni_a_caso", fatte + 1);
            if (speso || daChiudereSubito(modale) || fatte >= kAzioniPerDialogo)
                chiudi(modale);
            else
                azione(modale);
            return;
        }
        // Only the outermost step opens, closes and replaces the window under test: a step inside a
        // dialog's event loop must not pull the window from under that dialog.
        const bool esterno = m_profondita == 1;
        if (speso) {
            if (!esterno)
                return;
            butta();
            m_finito = true;
            return;
        }
        if (!m_finestra || !m_finestra->isVisible()) {
            if (!esterno)
                return;
            butta();
            // Opening counts as an action: a window that closes itself at once still ends the run.
            ++m_azioni;
            ++m_aperture;
            m_finestra = m_apri();
            if (!m_finestra)
                m_finito = true;
            return;
        }
        azione(m_finestra);
    }

    void butta()
    {
        if (!m_finestra || m_finestra == m_cornice)
            return;
        chiudi(m_finestra);
        // A child window of the frame is gone with its closing already.
        if (m_finestra)
            m_finestra->deleteLater();
        m_finestra = nullptr;
    }

    // One action on `finestra` (a window, or the frame's child window) and its controls.
    void azione(QWidget *finestra)
    {
        ++m_azioni;
        const int r = int(m_caso.bounded(100));
        if (r < 55)
            tasto(finestra);
        else if (r < 65)
            accordo(finestra);
        else if (r < 88)
            clic(finestra, Qt::LeftButton, false);
        else if (r < 95)
            clic(finestra, Qt::LeftButton, true);
        else
            clic(finestra, Qt::RightButton, false);
    }

    // Keys go where the operator's keys go: to the focused control of the window on top.
    QWidget *destinatarioTasti(QWidget *finestra) const
    {
        QWidget *f = QApplication::focusWidget();
        return f && f->window() == finestra->window() ? f : finestra;
    }

    void premi(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mod)
    {
        QPointer<QWidget> bersaglio(w);
        QTest::keyPress(w, key, mod);
        // The key may have closed and deleted its window (a dialog's own event loop ends with it).
        if (bersaglio)
            QTest::keyRelease(bersaglio, key, mod);
    }

    void tasto(QWidget *finestra)
    {
        static const Qt::Key altri[] = {
            Qt::Key_Space,      Qt::Key_Slash,     Qt::Key_Period,   Qt::Key_Comma,  Qt::Key_Minus,
            Qt::Key_Apostrophe, Qt::Key_Return,    Qt::Key_Enter,    Qt::Key_Escape, Qt::Key_Tab,
            Qt::Key_Backtab,    Qt::Key_Backspace, Qt::Key_Delete,   Qt::Key_Insert, Qt::Key_Home,
            Qt::Key_End,        Qt::Key_PageUp,    Qt::Key_PageDown, Qt::Key_Left,   Qt::Key_Right,
            Qt::Key_Up,         Qt::Key_Down,      Qt::Key_F1,       Qt::Key_F2,     Qt::Key_F3,
            Qt::Key_F4,         Qt::Key_F5,        Qt::Key_F6,       Qt::Key_F7,     Qt::Key_F8,
            Qt::Key_F9,         Qt::Key_F10,       Qt::Key_F11,      Qt::Key_F12,
        };
        Qt::Key key;
        const int r = int(m_caso.bounded(100));
        if (r < 35)
            key = Qt::Key(Qt::Key_A + int(m_caso.bounded(26)));
        else if (r < 50)
            key = Qt::Key(Qt::Key_0 + int(m_caso.bounded(10)));
        else
            key = altri[m_caso.bounded(int(std::size(altri)))];
        Qt::KeyboardModifiers mod = Qt::NoModifier;
        const int m = int(m_caso.bounded(100));
        if (m >= 80 && m < 92)
            mod = Qt::ShiftModifier;
        else if (m >= 92 && m < 97)
            mod = Qt::ControlModifier;
        else if (m >= 97)
            mod = Qt::AltModifier;
        premi(destinatarioTasti(finestra), key, mod);
    }

    // The chords an operator reaches for: select all, copy, cut, paste, undo, the mnemonics.
    void accordo(QWidget *finestra)
    {
        static const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers mod;
        } accordi[] = {
            {Qt::Key_A, Qt::ControlModifier},    {Qt::Key_C, Qt::ControlModifier},
            {Qt::Key_X, Qt::ControlModifier},    {Qt::Key_V, Qt::ControlModifier},
            {Qt::Key_Z, Qt::ControlModifier},    {Qt::Key_Y, Qt::ControlModifier},
            {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_End, Qt::ControlModifier},
            {Qt::Key_Tab, Qt::ControlModifier},  {Qt::Key_Tab, Qt::ShiftModifier},
            {Qt::Key_Left, Qt::ShiftModifier},   {Qt::Key_End, Qt::ShiftModifier},
        };
        if (m_caso.bounded(3) == 0) {
            // Alt and a letter: the mnemonic of a button or a tab, if the window has one.
            premi(destinatarioTasti(finestra), Qt::Key(Qt::Key_A + int(m_caso.bounded(26))), Qt::AltModifier);
            return;
        }
        const auto &a = accordi[m_caso.bounded(int(std::size(accordi)))];
        premi(destinatarioTasti(finestra), a.key, a.mod);
    }

    void clic(QWidget *finestra, Qt::MouseButton tasto, bool doppio)
    {
        QList<QWidget *> candidati{finestra};
        for (QWidget *w : finestra->findChildren<QWidget *>())
            if (w->isVisible() && w->isEnabled() && w->window() == finestra->window() && !w->size().isEmpty())
                candidati << w;
        QWidget *w = candidati.at(int(m_caso.bounded(int(candidati.size()))));
        const QPoint p(int(m_caso.bounded(std::max(1, w->width()))),
                       int(m_caso.bounded(std::max(1, w->height()))));
        QPointer<QWidget> bersaglio(w);
        if (tasto == Qt::RightButton) {
            // The context menu the platform would ask for on a right click.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
            QCoreApplication::sendEvent(w, &menu);
            return;
        }
        // The click goes to the control itself (the events are not routed by position).
        QTest::mousePress(w, tasto, {}, p);
        if (bersaglio)
            QTest::mouseRelease(bersaglio, tasto, {}, p);
        if (doppio && bersaglio)
            QTest::mouseDClick(bersaglio, tasto, {}, p);
        if (doppio && bersaglio)
            QTest::mouseRelease(bersaglio, tasto, {}, p);
    }

    QRandomGenerator m_caso;
    int m_budget;
    QPointer<QWidget> m_cornice;
    std::function<QWidget *()> m_apri;
    QPointer<QWidget> m_finestra;
    QStringList m_dialoghi;
    int m_azioni = 0;
    int m_aperture = 0;
    int m_profondita = 0;
    bool m_finito = false;
};

} // namespace

class TestTastiACaso : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_vuota;
    QTemporaryDir m_supporti;
    std::unique_ptr<OnlyOnPath> m_path;
    int m_totale = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_vuota.isValid() && m_supporti.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TARVIO_SOFFICE"})
            qunsetenv(v);
        qputenv("TARVIO_SCAN_HELPER", QByteArray(m_vuota.path().toUtf8() + "/nessuno-scanner"));
        m_path = std::make_unique<OnlyOnPath>(m_vuota.path());
        platform::media::setRootsForTests({m_supporti.path()});
        platform::display::setProgramForTests(m_vuota.path() + QStringLiteral("/nessuno-schermo"));
        platform::display::setScreenSizeForTests(QSize(1280, 1024));
        platform::printers::setNextChoices({});
        platform::Tray::setTrayAvailableForTests(false);
    }

    void cleanupTestCase()
    {
        platform::media::clearRootsForTests();
        platform::display::setProgramForTests({});
        platform::display::setScreenSizeForTests({});
        platform::Tray::setTrayAvailableForTests(std::nullopt);
        m_path.reset();
        qInfo("seme %u, %d azioni in tutto", kSeme, m_totale);
    }

    void ogniFinestra_data()
    {
        QTest::addColumn<int>("posto");
        for (int i = 0; i < finestre().size(); ++i)
            QTest::newRow(finestre().at(i).nome) << i;
    }

    void ogniFinestra()
    {
        QFETCH(int, posto);
        TestEnv env(true);
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Two more drivers on the first contract, so that its drivers' grid has rows to edit.
        const qint64 contratto = primo(QStringLiteral("SELECT MIN(Id_Noleggio) FROM Noleggio_Veicolo"));
        for (const char *nome : {"Rossi Mario", "Bianchi Anna"})
            db().run(QStringLiteral("INSERT INTO responsabile (legato_a, cognome_Nome, data_nascita, Luogo, "
                                    "tipo_doc, numero) VALUES (?, ?, '1975-06-30', 'Bari', 'Patente', 'U1')"),
                     {contratto, QString::fromLatin1(nome)});

        app::shell::MDIForm1 main;
        app::shell::wireMainWindow(main);
        main.inizializza();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        const quint32 seme = kSeme + quint32(posto);
        // Said first: a crash then names the window and the seed that brought it.
        qInfo("%s: seme %u", finestre().at(posto).nome, seme);
        Operatore operatore(seme, kAzioniPerFinestra, &main, [&]() -> QWidget * {
            QWidget *w = finestre().at(posto).apri(main);
            if (!w)
                return nullptr;
            if (w != &main) {
                // Modal as the program opens its dialogs, without a nested event loop of the test's own.
                if (w->isWindow())
                    w->setWindowModality(Qt::ApplicationModal);
                w->show();
            }
            w->activateWindow();
            return w;
        });
        operatore.avvia();
        QTRY_VERIFY_WITH_TIMEOUT(operatore.finito(), 50000);
        // Whatever the window left open goes before the frame does.
        for (int i = 0; i < 20 && QApplication::activeModalWidget(); ++i) {
            chiudi(QApplication::activeModalWidget());
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_totale += operatore.azioni();
        qInfo("seme %u: %d azioni, finestra aperta %d volte, dialoghi: %s", seme, operatore.azioni(),
              operatore.aperture(), qPrintable(operatore.dialoghi().join(QLatin1Char(' '))));
        QCOMPARE(operatore.azioni(), kAzioniPerFinestra);
    }
};

QTEST_MAIN(TestTastiACaso)
#include "tst_tasti_a_caso.moc"
