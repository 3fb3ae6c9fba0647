/*
 * Implements the program's options dialog on six tabs: backup and restore, data folder with names,
 * printer and screen, heading lines, counters and booking margin, business name, and the
 * Ca.R.G.O.S. settings. The actual work is done by cambiaCartellaDati, copiaArchivio,
 * ripristinaArchivio and the store functions. Each handler turns their outcome into a message box
 * and reloads its fields. All reads go through data::Database::shared() and
 * data::appstate::state(), and read errors are swallowed so the dialog still opens on a broken or
 * missing archive. Changes that other windows show are announced with impostazioniCambiate.
 * m_primaDelCambio is passed both to the folder change and to the restore, so windows holding old
 * rows can close first.
 */
#include "app/options/opzioni_form.h"

#include "app/options/cartella_dati.h"
#include "app/options/copie_sicurezza.h"
#include "app/options/opzioni_store.h"
#include "app/options/scheda_cargos.h"
#include "app/shell/resolution.h"
#include "app/users/password_server.h"
#include "data/appstate.h"
#include "data/archive.h"
#include "data/database.h"
#include "data/impegni.h"
#include "data/settings_files.h"
#include "platform/display.h"
#include "platform/media.h"
#include "platform/printer_choice.h"
#include "ui/clessidra.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTime>

namespace app::options {

namespace {

const QString kTitolo = QStringLiteral("Tarvio 1.1");
const QString kArchivioNonTrovato =
    QStringLiteral("ARCHIVIO NON TROVATO SU QUESTO PERCORSO, CONTROLLARE PERCORSO E FONTE DATI ");

// The archive file's path in the data folder in use. For a server folder this file plays no part.
QString archivio()
{
    return data::appstate::dataFile(QString::fromLatin1(data::archive::kFileName));
}

// True when the data folder in use names an archive on the server: its copies are not files here.
bool archivioSulServer()
{
    // Either test is enough: the folder may name a server while the connection failed, or the
    // connection may be on PostgreSQL.
    return data::archive::isServerFolder(data::appstate::state().dataFolder) ||
           data::Database::shared().engine() == data::Engine::PostgreSQL;
}

using ui::Clessidra;

// The copy in `cartella`: DB_LEGALE.MDB as the program writes it, or the same name in other letters
// (a medium written by another system).
QString copiaNellaCartella(const QString &cartella)
{
    const QString nome = QString::fromLatin1(kNomeCopia);
    QDir dir(cartella);
    // The exact name wins. Otherwise the first case-insensitive match is used, so db_legale.mdb
    // written by another system is still found.
    if (!dir.exists(nome)) {
        const QStringList simili = dir.entryList({nome}, QDir::Files); // filters ignore case
        if (!simili.isEmpty())
            return dir.filePath(simili.first());
    }
    // With no match, the path still names the expected file. ripristina skips its question for it,
    // and the copy's check then refuses the missing file.
    return data::appstate::withSeparator(cartella) + nome;
}

QString testoRisoluzione(const QSize &s)
{
    // A 1920 by 1080 screen is shown as "1920x1080", the same form as the items in m_risoluzioni.
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

} // namespace

opzioni_form::opzioni_form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("opzioni_form"));
    setWindowTitle(QStringLiteral("Opzioni Programma"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The widgets must exist before anything below fills them.
    costruisci();

    mostraRisoluzione();
    // The combo is filled before mostraCopia, which reads its current text to build the
    // destination.
    m_destinazioni->addItems(platform::media::removableRoots());
    m_destinazioni->addItem(QString::fromLatin1(kRete));
    m_destinazioni->setCurrentIndex(0);
    m_tab->setCurrentIndex(0);
    mostraCopia();
    carica();
    // Tab 1 and tab 3 read their values again each time they are shown.
    connect(m_tab, &QTabWidget::currentChanged, this, &opzioni_form::schedaCambiata);
}

void opzioni_form::mostraCopia()
{
    // The description is refreshed before the server test, so it is correct in both branches.
    m_archivio->setText(data::archive::describe(data::Database::shared()));
    if (archivioSulServer()) {
        m_sorgente->setText(data::Database::shared().description());
        // An archive on the server has no file to copy, so no destination is proposed.
        m_destinazione->clear();
        return;
    }
    m_sorgente->setText(archivio());
    const QString voce = m_destinazioni->currentText();
    // For "Rete" no folder has been chosen yet, so the destination stays empty until one is
    // picked.
    m_destinazione->setText(voce == QLatin1String(kRete) ? QString()
                                                         : voce + QString::fromLatin1(kNomeCopia));
}

void opzioni_form::carica()
{
    m_ditta->setText(data::settings::leggiIni(data::appstate::dataFile(QStringLiteral("Config.ini")),
                                              QStringLiteral("Ditta"), QStringLiteral("Nome_Ditta")));
    // The time separator of the desktop's own time format.
    m_separatore->setText(
        QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat).contains(QLatin1Char('.'))
            ? QStringLiteral("Punto")
            : QStringLiteral("Due Punti"));
    QStringList righe;
    data::settings::readLines(data::appstate::dataFile(QStringLiteral("opzioni.ini")), righe);
    // A file with fewer than three lines, or none at all, leaves the remaining boxes empty because
    // value() returns an empty string past the end.
    for (int i = 0; i < 3; ++i)
        m_opzioni[i]->setText(righe.value(i));
    {
        // The blocker keeps the programmatic setChecked from running the checkbox's handlers as if
        // the operator had clicked it.
        const QSignalBlocker quiet(m_pannello);
        m_pannello->setChecked(data::appstate::state().balloon);
    }
    caricaIntestazione();
    caricaContatori();
    caricaMargine();
}

void opzioni_form::caricaIntestazione()
{
    // Nothing is filled when the table is empty (or the archive cannot be read).
    try {
        // Returns no row when the table is empty, and in that case the id and the lines keep what
        // they showed.
        const auto riga = store::leggiIntestazione(data::Database::shared());
        if (!riga)
            return;
        m_idSettaggi->setText(QString::number(riga->id));
        for (int i = 0; i < store::kRigheIntestazione; ++i)
            m_righe[i]->setText(riga->righe.value(i));
    } catch (const data::EngineError &) {
    }
}

void opzioni_form::caricaContatori()
{
    // This order matches m_contatori 0 to 2 and the same array in salvaContatore.
    const store::Contatore quali[3] = {store::Contatore::NumeroFattura, store::Contatore::NumeroPreventivo,
                                       store::Contatore::Iva};
    for (int i = 0; i < 3; ++i) {
        // Each counter is read on its own, so one that cannot be read does not keep the others
        // empty.
        try {
            m_contatori[i]->setText(store::leggiContatore(data::Database::shared(), quali[i]));
        } catch (const data::EngineError &) {
        }
    }
}

void opzioni_form::mostraScheda(int tab)
{
    // The opener (the start-up's checks, the status bar) has already told the operator what is
    // missing: the tab is shown without a second message.
    m_aperturaDalProgramma = true;
    m_tab->setCurrentIndex(tab);
    m_aperturaDalProgramma = false;
}

void opzioni_form::proponiCartellaProgramma()
{
    // The tab is shown first because showing tab 1 loads percorso.txt. The proposed program folder
    // then overwrites that value instead of being overwritten by it.
    mostraScheda(1);
    m_etichettaPercorso->setText(QStringLiteral("Percorso fonte dati Rilevato:"));
    m_percorso->setText(data::appstate::programFolder());
    // Saving the names stays off until salvaPercorso actually changes the folder, which turns it
    // back on.
    m_salvaNomi->setEnabled(false);
    m_percorso->setFocus();
    m_percorso->selectAll();
}

void opzioni_form::schedaCambiata(int tab)
{
    // Tab 5 holds the Ca.R.G.O.S. settings, which reload themselves.
    if (tab == 5) {
        m_cargos->carica();
        return;
    }
    if (tab == 3) {
        try {
            // Only the invoice number is read again here. The other two counters keep what was
            // loaded when the dialog opened.
            m_contatori[0]->setText(
                store::leggiContatore(data::Database::shared(), store::Contatore::NumeroFattura));
        } catch (const data::EngineError &) {
        }
        // Another desk on the same archive may have changed it.
        caricaMargine();
        return;
    }
    if (tab != 1)
        return;
    QStringList valori;
    // A missing or empty percorso.txt leaves the path box as it was.
    if (data::settings::readValues(data::appstate::programFile(QStringLiteral("percorso.txt")), valori) &&
        !valori.isEmpty())
        m_percorso->setText(valori.first());
    valori.clear();
    data::settings::readValues(data::appstate::dataFile(QStringLiteral("nome.txt")), valori);
    m_nomi[0]->setText(valori.value(0));
    m_nomi[1]->setText(valori.value(1));
    // Without an archive the operator is told, and the window stays open on this tab: this is where
    // another data folder is chosen.
    m_archivio->setText(data::archive::describe(data::Database::shared()));
    // The warning is shown only when the operator switched tabs, the folder names no server and no
    // archive file is there.
    if (!m_aperturaDalProgramma && !QFileInfo(archivio()).isFile() &&
        !data::archive::isServerFolder(data::appstate::state().dataFolder))
        ui::MessageBox::information(this, QStringLiteral("CONTROLLO"), kArchivioNonTrovato);
}

// --- tab 1: data folder, names, printer, screen ---

void opzioni_form::scegli_cartella_dati()
{
    const QString scelta = ui::FileDialog::getExistingDirectory(
        this, QStringLiteral("Seleziona il percorso della fonte dati"), m_percorso->text());
    // An empty result means the choice was cancelled, and the box keeps its path.
    if (scelta.isEmpty())
        return;
    // The root "/" already ends in the separator; every other folder gets one.
    m_percorso->setText(data::appstate::withSeparator(scelta));
}

void opzioni_form::salvaPercorso()
{
    // The password callback uses this dialog as the parent of the password question, and
    // m_primaDelCambio decides whether windows with changes can close.
    const EsitoCartella esito =
        cambiaCartellaDati(m_percorso->text(), m_primaDelCambio,
                           [this](const QString &cartella, const std::function<void()> &apri) {
                               return users::apriChiedendoPassword(cartella, apri, this);
                           });
    switch (esito.stato) {
    case StatoCartella::Rinuncia:
        return;
    case StatoCartella::Cambiata:
        // The box shows the folder as it was stored: absolute, with forward slashes and a closing
        // separator.
        m_percorso->setText(data::appstate::state().dataFolder);
        m_etichettaPercorso->setText(QStringLiteral("Percorso"));
        m_salvaNomi->setEnabled(true);
        mostraCopia();
        // Every tab's values are read again from the new data folder and archive.
        carica();
        {
            const auto &st = data::appstate::state();
            m_nomi[0]->setText(st.windowTitle);
            m_nomi[1]->setText(st.businessName);
        }
        // Other windows can now show the new title and business name.
        emit impostazioniCambiate();
        return;
    case StatoCartella::ArchivioMancante:
        ui::MessageBox::information(this, QStringLiteral("CONTROLLO"), kArchivioNonTrovato);
        return;
    case StatoCartella::ArchivioGuasto:
        ui::MessageBox::critical(this, QStringLiteral("CONTROLLO"),
                                 QStringLiteral("L'ARCHIVIO DI QUESTO PERCORSO NON SI PUO' APRIRE: SI "
                                                "CONTINUA CON LA FONTE DATI DI PRIMA.\r") +
                                     esito.errore);
        return;
    case StatoCartella::NonScritta:
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("IMPOSSIBILE SALVARE IL PERCORSO.\r") + esito.errore);
        return;
    }
}

void opzioni_form::salvaNomi()
{
    const QStringList valori{m_nomi[0]->text(), m_nomi[1]->text()};
    // The file is written first. The shared state changes only when the write succeeds, so the
    // window title never shows names that are not saved.
    if (!data::settings::writeValues(data::appstate::dataFile(QStringLiteral("nome.txt")), valori)) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE ") +
                                     data::appstate::dataFile(QStringLiteral("nome.txt")));
        return;
    }
    auto &st = data::appstate::state();
    st.windowTitle = valori.at(0);
    st.businessName = valori.at(1);
    emit impostazioniCambiate();
}

void opzioni_form::scegliStampante()
{
    // Only a non-empty choice is announced.
    if (!platform::printers::choose(this).isEmpty())
        emit impostazioniCambiate();
}

void opzioni_form::mostraRisoluzione()
{
    m_risoluzione->setText(testoRisoluzione(platform::display::screenSize()));
}

void opzioni_form::risoluzioneScelta(int index)
{
    const QString voce = m_risoluzioni->itemText(index);
    // Choosing the size already in use does nothing.
    if (voce.isEmpty() || voce == m_risoluzione->text())
        return;
    // For "1280x1024", left(4) gives 1280, and the text after the x gives 1024.
    const int larghezza = voce.left(4).toInt();
    const int altezza = voce.section(QLatin1Char('x'), 1).left(4).toInt();
    shell::cambiaRisoluzione(parentWidget(), larghezza, altezza);
    // The label is read back from the display rather than from the choice, so it shows the size
    // the screen actually took.
    mostraRisoluzione();
}

// --- tab 2: heading lines ---

void opzioni_form::salvaIntestazione()
{
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CONFERMI IL SALVATAGGIO? ")) !=
        ui::MessageBox::Yes)
        return;
    QStringList righe;
    for (QLineEdit *r : m_righe)
        righe << r->text();
    try {
        // An empty id box converts to 0. The returned id is shown, so the next save addresses the
        // same row.
        const qint64 id =
            store::salvaIntestazione(data::Database::shared(), m_idSettaggi->text().toLongLong(), righe);
        m_idSettaggi->setText(QString::number(id));
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("IMPOSSIBILE SALVARE L'INTESTAZIONE.\r") + e.description());
    }
}

// --- tab 3: counters ---

void opzioni_form::salvaContatore(int i)
{
    const store::Contatore quali[3] = {store::Contatore::NumeroFattura, store::Contatore::NumeroPreventivo,
                                       store::Contatore::Iva};
    // As documented, a counter that cannot be stored is left without a word.
    try {
        // `i` indexes both quali and m_contatori, and must be 0, 1 or 2.
        store::salvaContatore(data::Database::shared(), quali[i], m_contatori[i]->text());
    } catch (const data::EngineError &) {
    }
}

void opzioni_form::caricaMargine()
{
    try {
        // The margin is given in minutes.
        m_margine->setValue(data::impegni::margineMinuti(data::Database::shared()));
    } catch (const data::EngineError &) {
        // Unreadable: the box keeps what it showed; nothing is saved until "Salva".
    }
}

void opzioni_form::salvaMargine()
{
    try {
        data::impegni::salvaMargineMinuti(data::Database::shared(), m_margine->value());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("IMPOSSIBILE SALVARE IL MARGINE TRA DUE NOLEGGI:\n") +
                                     e.description());
        // After a failed save, the box is set back to the stored value, so it never shows a margin
        // that is not in effect.
        caricaMargine();
    }
}

// --- tab 4: business name on the contract documents ---

void opzioni_form::salvaDitta()
{
    const QString file = data::appstate::dataFile(QStringLiteral("Config.ini"));
    if (!data::settings::scriviIni(file, QStringLiteral("Ditta"), QStringLiteral("Nome_Ditta"),
                                   m_ditta->text()))
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE ") + file);
}

// --- tab 0: backup copy and restore ---

bool opzioni_form::scegli_cartella_copia()
{
    const QString scelta = ui::FileDialog::getExistingDirectory(
        this, QStringLiteral("Seleziona il percorso del PC Portatile (o Laptop)"), m_cartellaRete);
    if (scelta.isEmpty())
        return false;
    // The separator is added here so that cartella + kNomeCopia is a path inside the folder.
    m_cartellaRete = data::appstate::withSeparator(scelta);
    return true;
}

// The folder of the copy for the item chosen in Combo1; for "Rete" the folder chosen in the browser,
// asked now when `chiedi` and none was chosen yet. Empty when there is none.
QString opzioni_form::cartellaCopia(bool chiedi)
{
    const QString voce = m_destinazioni->currentText();
    // Any item other than "Rete" is a removable root and is used as the folder directly.
    if (voce != QLatin1String(kRete))
        return voce;
    // A folder chosen earlier is reused without asking again. Passing chiedi false never opens the
    // browser.
    if (m_cartellaRete.isEmpty() && (!chiedi || !scegli_cartella_copia()))
        return {};
    return m_cartellaRete;
}

bool opzioni_form::copieSulServer()
{
    if (!archivioSulServer())
        return false;
    ui::MessageBox::information(this, kTitolo, messaggioCopieSulServer(data::Database::shared()));
    return true;
}

void opzioni_form::destinazioneScelta(int index)
{
    // Changing the medium on a server archive only repeats the server message.
    if (copieSulServer())
        return;
    const QString voce = m_destinazioni->itemText(index);
    if (voce != QLatin1String(kRete)) {
        m_destinazione->setText(voce + QString::fromLatin1(kNomeCopia));
        return;
    }
    // "Rete": a folder now, and the copy at once. A cancelled choice copies nothing.
    if (!scegli_cartella_copia())
        return;
    m_destinazione->setText(m_cartellaRete + QString::fromLatin1(kNomeCopia));
    m_sorgente->setText(archivio());
    eseguiCopia();
}

void opzioni_form::copia()
{
    if (copieSulServer())
        return;
    const QString cartella = cartellaCopia(true);
    if (cartella.isEmpty())
        return;
    m_sorgente->setText(archivio());
    m_destinazione->setText(cartella + QString::fromLatin1(kNomeCopia));
    eseguiCopia();
}

void opzioni_form::eseguiCopia()
{
    const QString destinazione = m_destinazione->text();
    // The confirmation comes before copiaArchivio, which keeps the replaced copy aside in any
    // case.
    if (QFileInfo::exists(destinazione) &&
        ui::MessageBox::question(
            this, QStringLiteral("Conferma sostituzione file"),
            QStringLiteral("Il file \"%1\" esiste già.\nVuoi sostituirlo?").arg(destinazione)) !=
            ui::MessageBox::Yes)
        return;
    EsitoCopia esito;
    {
        // The Clessidra lives only for the copy and is gone before any message box appears.
        Clessidra clessidra;
        esito = copiaArchivio(data::Database::shared(), destinazione);
    }
    // When an earlier copy was moved aside, the operator is told where it is now kept.
    if (esito.riuscita && !esito.precedente.isEmpty())
        ui::MessageBox::information(
            this, kTitolo,
            QStringLiteral("COPIA COMPLETATA\rLA COPIA CHE C'ERA E' CONSERVATA IN:\r") +
                QDir::toNativeSeparators(esito.precedente));
    else if (esito.riuscita)
        ui::MessageBox::information(this, kTitolo, QStringLiteral("COPIA COMPLETATA"));
    else
        ui::MessageBox::critical(this, kTitolo, QStringLiteral("COPIA NON RIUSCITA.\r") + esito.errore);
}

void opzioni_form::ripristina()
{
    if (copieSulServer())
        return;
    const QString cartella = cartellaCopia(true);
    if (cartella.isEmpty())
        return;
    // Looks for the copy on the chosen medium under any letter case.
    const QString sorgente = copiaNellaCartella(cartella);
    m_sorgente->setText(sorgente);
    m_destinazione->setText(archivio());
    // The same question the system's copy asks before it replaces a file (a missing copy is told
    // below, without asking).
    if (QFileInfo(sorgente).isFile() &&
        ui::MessageBox::question(
            this, QStringLiteral("Conferma sostituzione file"),
            QStringLiteral("Il file \"%1\" esiste già.\nVuoi sostituirlo?").arg(archivio())) !=
            ui::MessageBox::Yes)
        return;
    EsitoRipristino esito;
    {
        Clessidra clessidra;
        // No verificaDopo is passed here; that hook is for tests.
        esito = ripristinaArchivio(data::Database::shared(), sorgente, {}, m_primaDelCambio);
    }
    switch (esito.stato) {
    case StatoRipristino::Rinuncia:
        return;
    case StatoRipristino::Ripristinato:
        // The connection was reopened on a different file, so every tab is read again.
        carica();
        ui::MessageBox::information(this, kTitolo, QStringLiteral("RIPRISTINO COMPLETATO"));
        return;
    case StatoRipristino::Rifiutato:
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("RIPRISTINO NON ESEGUITO: L'ARCHIVIO IN USO NON E' STATO "
                                                "MODIFICATO.\r") +
                                     esito.errore);
        return;
    case StatoRipristino::Annullato:
        // The archive from before is reopened, so the fields are reloaded from it.
        carica();
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("RIPRISTINO NON RIUSCITO: E' STATO RIMESSO L'ARCHIVIO DI "
                                                "PRIMA, CHE NON E' STATO MODIFICATO.\r") +
                                     esito.errore);
        return;
    case StatoRipristino::Compromesso:
        // No reload here, because the connection may be closed. The path of the saved archive is
        // shown so the operator can recover it.
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("RIPRISTINO NON RIUSCITO E ARCHIVIO DI PRIMA NON RIAPERTO.\r"
                                                "LA COPIA DELL'ARCHIVIO DI PRIMA E' IN:\r") +
                                     esito.copiaDiSicurezza + QLatin1Char('\r') + esito.errore);
        return;
    }
}

} // namespace app::options
