// The editor's file buttons, "Crea fattura" and "Apri Fattura": the dialogs, the wait cursor and the
// messages around the writer and the reader, which only report what happened.
#include "data/database.h"
#include "invoicing/emissione_fattura.h"
#include "invoicing/fattura_editor_map.h"
#include "invoicing/fattura_elettronica.h"
#include "invoicing/fattura_reader.h"
#include "invoicing/fattura_writer.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace invoicing {

namespace {

const QString kTitoloCreazione = QStringLiteral("Creazione Fattura Elettronica");
const QString kTitoloApertura = QStringLiteral("Apri Fattura Elettronica");

// A short Italian reading of the schema checker's most common complaints.
QString spiegazione(const QString &messaggio)
{
    if (messaggio.contains(QLatin1String("The value ''")))
        return QStringLiteral("valore mancante");
    if (messaggio.contains(QLatin1String("[facet ")))
        return QStringLiteral("valore non ammesso");
    if (messaggio.contains(QLatin1String("Missing child element")))
        return QStringLiteral("mancano dati obbligatori");
    if (messaggio.contains(QLatin1String("is not expected")))
        return QStringLiteral("elemento non previsto");
    if (messaggio.contains(QLatin1String("is not a valid value")))
        return QStringLiteral("valore non valido");
    return QString();
}

// The archive on the server failed before the invoice was recorded: nothing was issued.
QString erroreArchivio(const data::EngineError &e)
{
    return QStringLiteral("ATTENZIONE!! FATTURA NON CREATA: NESSUN NUMERO E' STATO USATO.\n") +
           (e.number() == data::ErrConnectionLost ? data::connectionLostMessage() : e.description());
}

QString testoRifiuto(const QList<xml::ErroreXml> &errori)
{
    QString testo =
        QStringLiteral("ATTENZIONE!! FATTURA NON CREATA: IL FILE NON RISPETTA LO SCHEMA FatturaPA 1.2.");
    const int mostrati = qMin(int(errori.size()), 3);
    for (int i = 0; i < mostrati; ++i) {
        const xml::ErroreXml &e = errori.at(i);
        testo += QStringLiteral("\n\nElemento errato: ") +
                 (e.elemento.isEmpty() ? QStringLiteral("(documento)") : e.elemento);
        if (e.riga > 0)
            testo += QStringLiteral(" (riga %1)").arg(e.riga);
        const QString italiano = spiegazione(e.messaggio);
        if (!italiano.isEmpty())
            testo += QStringLiteral(": ") + italiano;
        testo += QStringLiteral("\n") + e.messaggio;
    }
    if (errori.size() > mostrati)
        testo += QStringLiteral("\n\n... e altri %1 errori.").arg(errori.size() - mostrati);
    return testo;
}

// The hourglass while the file is checked and written; gone before any message.
class CursoreAttesa
{
public:
    CursoreAttesa()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_attivo = true;
        }
    }
    ~CursoreAttesa() { ripristina(); }
    void ripristina()
    {
        if (m_attivo)
            QGuiApplication::restoreOverrideCursor();
        m_attivo = false;
    }
    CursoreAttesa(const CursoreAttesa &) = delete;
    CursoreAttesa &operator=(const CursoreAttesa &) = delete;

private:
    bool m_attivo = false;
};

// A value read from a file that the editor's box could not hold whole: the box would cut it
// silently, so the file is refused naming the field. Empty when every value fits.
QString campoTroppoLungo(const FatturaElettronica::Controlli &c, const FatturaDati &d)
{
    const struct
    {
        const char *campo;
        const QString &valore;
        int massimo;
    } campi[] = {
        {"Identificativo del soggetto trasmittente (IdCodice)", d.codiceTrasmittente,
         c.codiceTrasmittente->maxLength()},
        {"Progressivo di Invio", d.progressivoInvio, c.progressivo->maxLength()},
        {"Partita IVA del cedente (IdCodice)", d.cedentePartitaIva, c.cedentePartitaIva->maxLength()},
        {"Codice Fiscale del cessionario", d.cessionarioCodiceFiscale,
         c.cessionarioCodiceFiscale->maxLength()},
        {"CAP del cedente", d.cedenteCap, c.cedenteCap->maxLength()},
        {"CAP del cessionario", d.cessionarioCap, c.cessionarioCap->maxLength()},
        {"Provincia del cedente", d.cedenteProvincia, c.cedenteProvincia->maxLength()},
        {"Provincia del cessionario", d.cessionarioProvincia, c.cessionarioProvincia->maxLength()},
        {"Nazione del cedente", d.cedenteNazione, c.cedenteNazione->maxLength()},
        {"Nazione del cessionario", d.cessionarioNazione, c.cessionarioNazione->maxLength()},
        {"Numero Documento", d.numeroDocumento, c.numeroDocumento->maxLength()},
        {"Causale", d.causale, kMaxCausale},
        {"seconda Causale", d.causale2, kMaxCausale},
        {"Denominazione del cedente", d.cedenteDenominazione, kMaxDenominazione},
        {"Denominazione del cessionario", d.cessionarioDenominazione, kMaxDenominazione},
        {"Partita IVA del vettore", d.vettorePartitaIva, c.vettorePartitaIva->maxLength()},
        {"IBAN", d.iban, c.iban->maxLength()},
    };
    for (const auto &f : campi) {
        if (f.massimo > 0 && f.valore.size() > f.massimo)
            return QStringLiteral(
                       "IL CAMPO \"%1\" DEL FILE HA %2 CARATTERI E LA FINESTRA NE PUO' MOSTRARE %3: "
                       "FILE NON APERTO PER NON TAGLIARLO")
                .arg(QString::fromUtf8(f.campo))
                .arg(f.valore.size())
                .arg(f.massimo);
    }
    for (int i = 0; i < d.righe.size(); ++i)
        if (d.righe.at(i).descrizione.size() > kMaxDescrizione)
            return QStringLiteral(
                       "LA DESCRIZIONE DELLA LINEA %1 HA %2 CARATTERI E LA FINESTRA NE PUO' MOSTRARE "
                       "%3: FILE NON APERTO PER NON TAGLIARLA")
                .arg(i + 1)
                .arg(d.righe.at(i).descrizione.size())
                .arg(kMaxDescrizione);
    return {};
}

} // namespace

RisultatoCreazione FatturaElettronica::crea_fattura_xml(FatturaDati &dati, bool riemissione)
{
    RisultatoCreazione r;
    r.esito = controllaFattura(dati);
    if (r.esito == EsitoCreazione::ClienteSenzaIdentificativo) {
        ui::MessageBox::critical(
            this, kTitoloCreazione,
            QStringLiteral("Attenzione!! Partita Iva o Codice Fiscale Cliente NON valida"));
        return r;
    }
    if (r.esito == EsitoCreazione::NumeroDocumentoVuoto) {
        ui::MessageBox::critical(this, kTitoloCreazione,
                                 QStringLiteral("Attenzione!! Numero Documento Vuoto"));
        return r;
    }

    const data::Database &db = data::Database::shared();
    const bool inArchivio = contatoriInArchivio(db);
    // The counter wins over a progressive typed by hand.
    try {
        dati.progressivoInvio = prossimoProgressivo(db);
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitoloCreazione, erroreArchivio(e));
        r.esito = EsitoCreazione::Annullata;
        return r;
    }
    const QString scelto = ui::FileDialog::getSaveFileName(
        this, QStringLiteral("Salva Fattura Elettronica"), percorsoProposto(dati),
        QStringLiteral("XML Files (*.xml);;All Files (*.*)"));
    CursoreAttesa cursore;
    if (inArchivio) {
        try {
            r = creaFatturaInArchivio(db, scelto, dati, riemissione);
        } catch (const data::EngineError &e) {
            cursore.ripristina();
            ui::MessageBox::critical(this, kTitoloCreazione, erroreArchivio(e));
            r.esito = EsitoCreazione::ErroreScrittura;
            r.errori = {xml::ErroreXml{QString(), e.description(), 0}};
            return r;
        }
    } else {
        r = invoicing::creaFatturaXml(scelto, dati);
    }
    switch (r.esito) {
    case EsitoCreazione::Creata: {
        // The counters move only for a file that was written and passed every check; an invoice
        // issued again under its own number takes no new number. In a server archive both moved
        // already, with the file, in the archive's transaction.
        const bool numeroSalvato = inArchivio || riemissione || avanzaNumeroFatturaIni(dati.numeroDocumento);
        cursore.ripristina();
        ui::MessageBox::information(
            this, QStringLiteral("Fattura Elettronica"),
            QStringLiteral("FATTURA CREATA CON SUCCESSO!\n%1")
                .arg(QDir::toNativeSeparators(QFileInfo(r.percorso).absoluteFilePath())));
        const bool progressivoSalvato = inArchivio || avanzaProgressivoIni(dati.progressivoInvio);
        if (!numeroSalvato || !progressivoSalvato)
            ui::MessageBox::warning(
                this, kTitoloCreazione,
                QStringLiteral("ATTENZIONE!! IMPOSSIBILE AGGIORNARE I CONTATORI (prog_fat.ini, "
                               "Config.ini) NELLA CARTELLA DEL PROGRAMMA"));
        break;
    }
    case EsitoCreazione::NumeroGiaUsato:
        cursore.ripristina();
        ui::MessageBox::critical(this, kTitoloCreazione,
                                 QStringLiteral("ATTENZIONE!! IL NUMERO %1 E' GIA' STATO USATO PER UN'ALTRA "
                                                "FATTURA (DA QUESTA O DA UN'ALTRA POSTAZIONE).\n"
                                                "IL PROSSIMO NUMERO LIBERO E' %2.\nFATTURA NON CREATA.")
                                     .arg(dati.numeroDocumento, r.numeroLibero));
        break;
    case EsitoCreazione::ErroreScrittura:
        cursore.ripristina();
        ui::MessageBox::critical(this, kTitoloCreazione,
                                 QStringLiteral("ATTENZIONE!! IMPOSSIBILE SCRIVERE IL FILE\n%1\n%2")
                                     .arg(QDir::toNativeSeparators(r.percorso),
                                          r.errori.isEmpty() ? QString() : r.errori.first().messaggio));
        break;
    case EsitoCreazione::NonValida:
        cursore.ripristina();
        ui::MessageBox::critical(this, kTitoloCreazione, testoRifiuto(r.errori));
        break;
    case EsitoCreazione::Scartata:
        cursore.ripristina();
        ui::MessageBox::critical(this, kTitoloCreazione, testoControlliSdi(r.controlli));
        break;
    default:
        break; // cancelled: nothing to say
    }
    return r;
}

void FatturaElettronica::crea_fattura()
{
    chiudi_editor_cella();
    const QStringList cattive = celleNonValide(righe());
    if (!cattive.isEmpty()) {
        ui::MessageBox::critical(
            this, kTitoloCreazione,
            QStringLiteral("Attenzione!! Importi non validi nelle righe della fattura:\n") +
                cattive.join(QLatin1Char('\n')));
        m_c.schede->setCurrentIndex(2);
        m_c.schedeRighe->setCurrentIndex(1);
        return;
    }
    // A file opened and created again under its own number and date is the same invoice sent anew
    // (after the exchange system rejected it): offer to keep them; the file gets a new progressive.
    bool riemissione = false;
    if (!m_percorsoAperto.isEmpty() && !m_numeroAperto.isEmpty() &&
        m_c.numeroDocumento->text() == m_numeroAperto && m_c.dataDocumento->text() == m_dataAperta) {
        riemissione = ui::MessageBox::question(
                          this, kTitoloCreazione,
                          QStringLiteral("LA FATTURA N. %1 DEL %2 E' STATA APERTA DA UN FILE.\n"
                                         "VUOI EMETTERLA DI NUOVO CON LO STESSO NUMERO E LA STESSA DATA "
                                         "(AD ESEMPIO DOPO UNO SCARTO DEL SISTEMA DI INTERSCAMBIO)?\n\n"
                                         "Il file avra' comunque un nuovo progressivo di invio.\n"
                                         "Rispondendo No la fattura prende il prossimo numero e la data "
                                         "di oggi.")
                              .arg(m_numeroAperto, m_dataAperta)) == ui::MessageBox::Yes;
        if (!riemissione) {
            try {
                m_c.numeroDocumento->setText(prossimoNumeroFattura(data::Database::shared()));
            } catch (const data::EngineError &) {
                // the server cannot be reached: the creation below says so
            }
            m_c.dataDocumento->setText(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
        }
    }
    // A second reason alone goes first: the file cannot carry an empty first one.
    if (m_c.causale->toPlainText().trimmed().isEmpty() && m_c.attivaCausale2->isChecked() &&
        !m_c.causale2->toPlainText().isEmpty()) {
        m_c.causale->setPlainText(m_c.causale2->toPlainText());
        m_c.causale2->clear();
        m_c.attivaCausale2->setChecked(false);
    }
    // A prefilled invoice whose payment was not recognised leaves the choice to the operator.
    if (m_c.modalita->currentIndex() < 0) {
        ui::MessageBox::critical(this, kTitoloCreazione,
                                 QStringLiteral("Attenzione!! Scegliere la Modalita' di pagamento"));
        m_c.schede->setCurrentIndex(2);
        m_c.modalita->setFocus();
        return;
    }
    FatturaDati dati = daEditor(*this);
    const RisultatoCreazione esito = crea_fattura_xml(dati, riemissione);
    // The progressive is read again from its counter at every creation.
    m_c.progressivo->setText(dati.progressivoInvio);
    switch (esito.esito) {
    case EsitoCreazione::Creata:
        m_percorsoCreato = esito.percorso;
        if (m_clienteDaCreare) {
            // Stored only now: an editor closed without a file leaves the customer list untouched.
            m_clienteDaCreare->id = inserisciClienteFattura(data::Database::shared(), *m_clienteDaCreare);
            m_clienteDaCreare.reset();
        }
        accept();
        break;
    case EsitoCreazione::ClienteSenzaIdentificativo:
        m_c.schede->setCurrentIndex(0);
        m_c.cessionarioPartitaIva->setFocus();
        break;
    case EsitoCreazione::NumeroDocumentoVuoto:
        m_c.schede->setCurrentIndex(1);
        m_c.numeroDocumento->setFocus();
        break;
    case EsitoCreazione::NumeroGiaUsato:
        // Taken by another desk meanwhile: the next free number is proposed, for the operator to check.
        m_c.numeroDocumento->setText(esito.numeroLibero);
        m_c.schede->setCurrentIndex(1);
        m_c.numeroDocumento->setFocus();
        break;
    default:
        break;
    }
}

void FatturaElettronica::apri_fattura()
{
    chiudi_editor_cella();
    const QString scelto = ui::FileDialog::getOpenFileName(this, kTitoloApertura, cartellaFatture(),
                                                           QStringLiteral("Xml Files (*.xml *.Xml *.XML)"));
    if (scelto.isEmpty())
        return; // cancelled: nothing changed
    apri_file(scelto);
}

bool FatturaElettronica::apri_file(const QString &path)
{
    chiudi_editor_cella();
    FatturaDati dati = daEditor(*this);
    EsitoLettura esito = leggiFileFattura(path, dati);
    if (esito.ok) {
        esito.errore = campoTroppoLungo(m_c, dati);
        esito.ok = esito.errore.isEmpty();
    }
    if (!esito.ok) {
        ui::MessageBox::critical(this, kTitoloApertura, esito.errore);
        return false; // the window is left as it was
    }
    caricaLetta(dati, path, esito.lineeNelFile);
    return true;
}

void FatturaElettronica::caricaLetta(const FatturaDati &dati, const QString &percorso, int lineeNelFile)
{
    m_percorsoAperto = percorso;
    m_numeroAperto = dati.numeroDocumento;
    m_dataAperta =
        dati.dataDocumento.isValid() ? dati.dataDocumento.toString(QStringLiteral("dd-MM-yyyy")) : QString();
    m_c.percorso->setText(percorso);
    m_c.invia->setEnabled(true);
    versoEditor(*this, dati);
    impostaNumeroLinea(lineeNelFile + 1);
    m_salvata = daEditor(*this); // just read: nothing to lose yet
    // The progressive now shows the file's; the next creation reads the counter again.
    QPalette p = m_c.progressivo->palette();
    p.setColor(QPalette::Base, QColor(0xFF, 0xC0, 0xCB));
    m_c.progressivo->setPalette(p);
}

} // namespace invoicing
