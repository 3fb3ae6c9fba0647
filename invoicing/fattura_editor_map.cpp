/*
 * Moves an invoice between the editor window and FatturaDati. The codici lists fill the editor's
 * combo boxes with "code - text" items. codiceDaVoce cuts an item down to its code and
 * selezionaCodice finds the item of a stored code, so the data carries codes while the combos show
 * text. righeDaGriglia and grigliaDaRighe turn grid rows into invoice lines and back, and
 * celleNonValide names the cells that would not convert. daEditor copies every widget into a
 * FatturaDati and versoEditor copies one back, dates in dd-MM-yyyy form both ways, filling the
 * grid before it calls the editor's ricalcola.
 */
#include "invoicing/fattura_editor_map.h"

#include "invoicing/fattura_elettronica.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace invoicing {

namespace codici {

const QStringList &regimiFiscali()
{
    // The list is built once on the first call and returned by reference, as every list below is.
    // The order is the order of the combo items, so index 0 is RF01. RF03 is absent here;
    // versoEditor adds it to the combo only when a file carries it.
    static const QStringList l{
        QStringLiteral("RF01 - Ordinario"),
        QStringLiteral("RF02 - Contribuenti minimi (art.1, c.96-117, L. 244/07)"),
        QStringLiteral("RF04 - Agricoltura e attività connesse e pesca (artt.34 e 34-bis, DPR 633/72)"),
        QStringLiteral("RF05 - Vendita sali e tabacchi (art.74, c.1, DPR. 633/72)"),
        QStringLiteral("RF06 - Commercio fiammiferi (art.74, c.1, DPR 633/72)"),
        QStringLiteral("RF07 - Editoria (art.74, c.1, DPR 633/72)"),
        QStringLiteral("RF08 - Gestione servizi telefonia pubblica (art.74, c.1, DPR 633/72)"),
        QStringLiteral(
            "RF09 - Rivendita documenti di trasporto pubblico e di sosta (art.74, c.1, DPR 633/72)"),
        QStringLiteral(
            "RF10 - Intrattenimenti, giochi e altre attività di cui alla tariffa allegata al DPR 640/72 "
            "(art.74, c.6, DPR 633/72)"),
        QStringLiteral("RF11 - Agenzie viaggi e turismo (art.74-ter, DPR 633/72)"),
        QStringLiteral("RF12 - Agriturismo (art.5, c.2, L. 413/91)"),
        QStringLiteral("RF13 - Vendite a domicilio (art.25-bis, c.6, DPR 600/73)"),
        QStringLiteral(
            "RF14 - Rivendita beni usati, oggetti d’arte, d’antiquariato o da collezione (art.36, DL 41/95)"),
        QStringLiteral("RF15 - Agenzie di vendite all’asta di oggetti d’arte, antiquariato o da collezione "
                       "(art.40-bis, DL 41/95)"),
        QStringLiteral("RF16 - IVA per cassa P.A. (art.6, c.5, DPR 633/72)"),
        QStringLiteral("RF17 - IVA per cassa (art. 32-bis, DL 83/2012)"),
        QStringLiteral("RF18 -Altro"),
        QStringLiteral("RF19 - Regime forfettario (art.1, c.54-89, L. 190/2014)"),
    };
    return l;
}

const QStringList &tipiDocumento()
{
    static const QStringList l{QStringLiteral("TD01 - fattura"),
                               QStringLiteral("TD02 - acconto/anticipo su fattura"),
                               QStringLiteral("TD03 - acconto/anticipo su parcella"),
                               QStringLiteral("TD04 - nota di credito"),
                               QStringLiteral("TD05 - nota di debito"),
                               QStringLiteral("TD06 - parcella")};
    return l;
}

const QStringList &modalitaPagamento()
{
    // MP05 sits at index 4. Its code equals kModalitaBonifico, which the editor uses to decide
    // whether the IBAN box is shown.
    static const QStringList l{QStringLiteral("MP01 - contanti"),
                               QStringLiteral("MP02 - assegno"),
                               QStringLiteral("MP03 - assegno circolare"),
                               QStringLiteral("MP04 - contanti presso Tesoreria"),
                               QStringLiteral("MP05 - bonifico"),
                               QStringLiteral("MP06 - vaglia cambiario"),
                               QStringLiteral("MP07 - bollettino bancario"),
                               QStringLiteral("MP08 - carta di pagamento"),
                               QStringLiteral("MP09 - RID"),
                               QStringLiteral("MP10 - RID utenze"),
                               QStringLiteral("MP11 - RID veloce"),
                               QStringLiteral("MP12 - RIBA"),
                               QStringLiteral("MP13 - MAV"),
                               QStringLiteral("MP14 - quietanza erario"),
                               QStringLiteral("MP15 - giroconto su conti di contabilità speciale"),
                               QStringLiteral("MP16 - domiciliazione bancaria"),
                               QStringLiteral("MP17 - domiciliazione postale"),
                               QStringLiteral("MP18 - bollettino di c/c postale"),
                               QStringLiteral("MP19 - SEPA Direct Debit"),
                               QStringLiteral("MP20 - SEPA Direct Debit CORE"),
                               QStringLiteral("MP21 - SEPA Direct Debit B2B"),
                               QStringLiteral("MP22 - Trattenuta su somme già riscosse")};
    return l;
}

const QStringList &condizioniPagamento()
{
    static const QStringList l{QStringLiteral("TP01 - pagamento a rate"),
                               QStringLiteral("TP02 - pagamento completo"),
                               QStringLiteral("TP03 - anticipo")};
    return l;
}

const QStringList &esigibilitaIva()
{
    static const QStringList l{QStringLiteral("I - IVA ad esigibilità immediata"),
                               QStringLiteral("D - IVA ad esigibilità differita"),
                               QStringLiteral("S - scissione dei pagamenti")};
    return l;
}

const QStringList &addebitoBollo()
{
    // These items contain no dash, so codiceDaVoce returns the whole trimmed text for them.
    static const QStringList l{QStringLiteral("Addebito Cedente/Prestatore"),
                               QStringLiteral("Addebito Cessionario/Committente")};
    return l;
}

QString codiceDaVoce(const QString &voce)
{
    // The first dash ends the code. In "RF01 - Ordinario" the dash is at 5, so left(5) is "RF01 "
    // and trimming gives "RF01". A text with no dash, such as a bare code, comes back trimmed.
    const qsizetype dash = voce.indexOf(QLatin1Char('-'));
    return (dash < 0 ? voce : voce.left(dash)).trimmed();
}

int posizioneDaCodice(const QStringList &voci, const QString &codice)
{
    const QString c = codice.trimmed();
    // A blank code never matches, so selezionaCodice leaves the combo as it was.
    if (c.isEmpty())
        return -1;
    for (int i = 0; i < voci.size(); ++i) {
        // Only the list items are cut to their code. codice is compared as given after trimming,
        // so a whole item such as "RF01 - Ordinario" finds nothing. The first matching item wins.
        if (codiceDaVoce(voci.at(i)).compare(c, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool selezionaCodice(QComboBox *combo, const QString &codice)
{
    // The texts are read from the combo at each call, so an item added at run time, like RF03 in
    // versoEditor, can be selected too.
    QStringList voci;
    for (int i = 0; i < combo->count(); ++i)
        voci << combo->itemText(i);
    const int pos = posizioneDaCodice(voci, codice);
    if (pos < 0)
        return false;
    // setCurrentIndex emits currentIndexChanged when the index actually moves, so the editor's
    // handlers on that signal run; for example, the payment method shows or hides the IBAN box.
    // activated is not emitted, so the regime's causale handler does not fire.
    combo->setCurrentIndex(pos);
    return true;
}

} // namespace codici

QList<RigaFattura> righeDaGriglia(const RigheGriglia &righe)
{
    QList<RigaFattura> out;
    out.reserve(righe.size());
    for (const auto &g : righe) {
        RigaFattura r;
        r.descrizione = g.descrizione;
        // A blank cell marks the line senzaQuantita. A blank cell and text that does not parse
        // both leave a default Decimale; the text that does not parse is one of the cells
        // celleNonValide reports.
        r.senzaQuantita = g.quantita.trimmed().isEmpty();
        r.quantita = Decimale::parse(g.quantita).value_or(Decimale());
        r.prezzoUnitario = valoreUnitarioDi(g).value_or(Decimale());
        r.prezzoTotale = importoDaTesto(g.valoreTotale);
        r.aliquota = valoreAliquota(g.aliquota);
        out << r;
    }
    return out;
}

RigheGriglia grigliaDaRighe(const QList<RigaFattura> &righe)
{
    RigheGriglia out;
    out.reserve(righe.size());
    for (const auto &r : righe) {
        // Quantities and unit values are shown with every decimal the file gives them.
        out << RigaGriglia{r.descrizione,
                           r.senzaQuantita ? QString() : r.quantita.toItalianPlain(2),
                           r.prezzoUnitario.toItalianPlain(2),
                           r.prezzoTotale.toItalianPlain(2),
                           r.aliquota.toDotString(2),
                           QString()};
    }
    return out;
}

QStringList celleNonValide(const RigheGriglia &righe)
{
    QStringList out;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const auto &g = righe.at(i);
        // Blank counts as valid here, because a quantity may be left empty. The unit and total
        // values add their own blank test below, so for them an empty cell is reported too.
        const auto cattivo = [](const QString &t) { return !t.trimmed().isEmpty() && !Decimale::parse(t); };
        if (cattivo(g.quantita))
            out << QStringLiteral("riga %1: quantità \"%2\"").arg(i + 1).arg(g.quantita);
        if (g.valoreUnitario.trimmed().isEmpty() || cattivo(g.valoreUnitario))
            out << QStringLiteral("riga %1: valore unitario \"%2\"").arg(i + 1).arg(g.valoreUnitario);
        // Rows are numbered from 1, so an empty total on the first row gives riga 1: valore totale
        // "".
        if (g.valoreTotale.trimmed().isEmpty() || cattivo(g.valoreTotale))
            out << QStringLiteral("riga %1: valore totale \"%2\"").arg(i + 1).arg(g.valoreTotale);
        // The rate is judged by aliquotaDaTesto alone, blank cells included.
        if (!aliquotaDaTesto(g.aliquota))
            out << QStringLiteral("riga %1: aliquota IVA \"%2\"").arg(i + 1).arg(g.aliquota);
    }
    return out;
}

namespace {

QDate dataTrattino(const QString &text)
{
    // Only the exact dd-MM-yyyy form reads. Anything else, blank included, gives an invalid QDate,
    // which daEditor stores as it is and versoEditor never writes back into a box.
    return QDate::fromString(text.trimmed(), QStringLiteral("dd-MM-yyyy"));
}

QString testoData(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

QTime oraDaTesto(const QString &text)
{
    const QString t = text.trimmed();
    // The three forms are tried in turn and the first valid time is kept, with seconds included
    // when they were typed. When none is valid the result is an invalid QTime, so versoEditor
    // leaves the hour box untouched.
    QTime o = QTime::fromString(t, QStringLiteral("HH:mm"));
    if (!o.isValid())
        o = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!o.isValid())
        o = QTime::fromString(t, QStringLiteral("H:mm"));
    return o;
}

} // namespace

FatturaDati daEditor(const FatturaElettronica &editor)
{
    const auto &c = editor.c();
    // FatturaDati compares every field in operator==, so everything read here also counts in the
    // editor's test for unsaved changes when the window closes.
    FatturaDati d;
    d.paeseTrasmittente = c.paeseTrasmittente->text();
    d.codiceTrasmittente = c.codiceTrasmittente->text();
    d.progressivoInvio = c.progressivo->text();
    d.formatoTrasmissione = c.formato->text();
    d.codiceDestinatario = c.codiceDestinatario->text();
    d.abilitaAltriIndirizzi = c.abilitaAltriIndirizzi->isChecked();
    // The PEC box and the carrier-country box are editable combos, so their typed text is taken,
    // not a list item.
    d.pecDestinatario = c.pec->currentText();

    d.cedentePaese = c.cedentePaese->text();
    d.cedentePartitaIva = c.cedentePartitaIva->text();
    d.cedenteCodiceFiscale = c.cedenteCodiceFiscale->text();
    d.cedenteDenominazione = c.cedenteDenominazione->toPlainText();
    // Combo items are cut to their code here, so the data never holds the descriptive text.
    d.regimeFiscale = codici::codiceDaVoce(c.regime->currentText());
    d.cedenteIndirizzo = c.cedenteIndirizzo->text();
    d.cedenteCap = c.cedenteCap->text();
    d.cedenteComune = c.cedenteComune->text();
    d.cedenteProvincia = c.cedenteProvincia->text();
    d.cedenteNazione = c.cedenteNazione->text();

    d.cessionarioPaese = c.cessionarioPaese->text();
    d.cessionarioPartitaIva = c.cessionarioPartitaIva->text();
    d.cessionarioCodiceFiscale = c.cessionarioCodiceFiscale->text();
    d.cessionarioDenominazione = c.cessionarioDenominazione->toPlainText();
    d.cessionarioIndirizzo = c.cessionarioIndirizzo->text();
    d.cessionarioCap = c.cessionarioCap->text();
    d.cessionarioComune = c.cessionarioComune->text();
    d.cessionarioProvincia = c.cessionarioProvincia->text();
    d.cessionarioNazione = c.cessionarioNazione->text();

    d.tipoDocumento = codici::codiceDaVoce(c.tipoDocumento->currentText());
    d.divisa = c.divisa->text();
    d.dataDocumento = dataTrattino(c.dataDocumento->text());
    d.numeroDocumento = c.numeroDocumento->text();
    d.bollo = c.bollo->isChecked();
    d.causale = c.causale->toPlainText();
    d.attivaSecondaCausale = c.attivaCausale2->isChecked();
    d.causale2 = c.causale2->toPlainText();

    d.abilitaOrdineContratto = c.abilitaOrdineContratto->isChecked();
    d.ordineRiferimentoLinea = c.ordineRiferimentoLinea->text();
    d.ordineIdDocumento = c.ordineId->text();
    d.ordineNumItem = c.ordineNumItem->text();
    d.contrattoRiferimentoLinea = c.contrattoRiferimentoLinea->text();
    d.contrattoIdDocumento = c.contrattoId->text();
    d.contrattoData = dataTrattino(c.contrattoData->text());
    d.contrattoNumItem = c.contrattoNumItem->text();
    d.codiceCUP = c.cup->text();
    d.codiceCIG = c.cig->text();

    d.abilitaTrasporto = c.abilitaTrasporto->isChecked();
    d.vettorePaese = c.vettorePaese->currentText();
    d.vettorePartitaIva = c.vettorePartitaIva->text();
    d.vettoreDenominazione = c.vettoreDenominazione->text();
    d.dataConsegna = dataTrattino(c.dataConsegna->text());
    d.oraConsegna = oraDaTesto(c.oraConsegna->text());

    d.righe = righeDaGriglia(editor.righe());
    // The VAT summary is taken from the editor's own summary entries, with the rate text going
    // through valoreAliquota; it is not recomputed from the lines here.
    for (const auto &v : editor.riepilogo().voci)
        d.riepilogo << RiepilogoIva{valoreAliquota(v.aliquota), v.imponibile, v.imposta};

    d.esigibilitaIva = codici::codiceDaVoce(c.esigibilita->currentText());
    d.condizioniPagamento = codici::codiceDaVoce(c.condizioni->currentText());
    d.modalitaPagamento = codici::codiceDaVoce(c.modalita->currentText());
    d.dataScadenzaPagamento = dataTrattino(c.dataScadenza->text());
    // An amount that does not read becomes zero.
    d.importoPagamento = data::Money::parseOrZero(c.importo->text());
    // The IBAN goes to the file only while its box is shown (payment by bank transfer).
    d.iban = c.iban->isHidden() ? QString() : c.iban->text();
    return d;
}

void versoEditor(FatturaElettronica &editor, const FatturaDati &d)
{
    const auto &c = editor.c();
    c.paeseTrasmittente->setText(d.paeseTrasmittente);
    c.codiceTrasmittente->setText(d.codiceTrasmittente);
    c.progressivo->setText(d.progressivoInvio);
    c.formato->setText(d.formatoTrasmissione);
    c.codiceDestinatario->setText(d.codiceDestinatario);
    c.pec->setEditText(d.pecDestinatario);
    c.abilitaAltriIndirizzi->setChecked(d.abilitaAltriIndirizzi);

    c.cedentePaese->setText(d.cedentePaese);
    c.cedentePartitaIva->setText(d.cedentePartitaIva);
    c.cedenteCodiceFiscale->setText(d.cedenteCodiceFiscale);
    c.cedenteDenominazione->setPlainText(d.cedenteDenominazione);
    // A regime the list no longer offers (RF03, refused by the published schema) is still shown as
    // the file has it.
    if (!codici::selezionaCodice(c.regime, d.regimeFiscale) &&
        d.regimeFiscale.trimmed().compare(QLatin1String("RF03"), Qt::CaseInsensitive) == 0) {
        c.regime->addItem(QStringLiteral("RF03 - Nuove iniziative produttive (art.13, L. 388/00)"));
        // The item is appended and selected, and it stays in the combo afterwards. Any other code
        // missing from the list leaves the regime combo on its previous item.
        c.regime->setCurrentIndex(c.regime->count() - 1);
    }
    c.cedenteIndirizzo->setText(d.cedenteIndirizzo);
    c.cedenteCap->setText(d.cedenteCap);
    c.cedenteComune->setText(d.cedenteComune);
    c.cedenteProvincia->setText(d.cedenteProvincia);
    c.cedenteNazione->setText(d.cedenteNazione);

    c.cessionarioPaese->setText(d.cessionarioPaese);
    c.cessionarioPartitaIva->setText(d.cessionarioPartitaIva);
    c.cessionarioCodiceFiscale->setText(d.cessionarioCodiceFiscale);
    c.cessionarioDenominazione->setPlainText(d.cessionarioDenominazione);
    c.cessionarioIndirizzo->setText(d.cessionarioIndirizzo);
    c.cessionarioCap->setText(d.cessionarioCap);
    c.cessionarioComune->setText(d.cessionarioComune);
    c.cessionarioProvincia->setText(d.cessionarioProvincia);
    c.cessionarioNazione->setText(d.cessionarioNazione);

    // An unknown code leaves the combo where it was, as it does for the three payment lists below.
    codici::selezionaCodice(c.tipoDocumento, d.tipoDocumento);
    c.divisa->setText(d.divisa);
    // An invalid date leaves the box with what it held, which is today's date on a freshly built
    // editor.
    if (d.dataDocumento.isValid())
        c.dataDocumento->setText(testoData(d.dataDocumento));
    c.numeroDocumento->setText(d.numeroDocumento);
    c.causale->setPlainText(d.causale);
    c.causale2->setPlainText(d.causale2);
    // Setting the checkbox emits toggled only when its state changes. The editor's handler then
    // enables the second causale box and, when the box is ticked, gives it the focus.
    c.attivaCausale2->setChecked(d.attivaSecondaCausale);

    // As with the second causale, the toggled handlers enable or disable the order, contract and
    // transport fields to match their boxes.
    c.abilitaOrdineContratto->setChecked(d.abilitaOrdineContratto);
    c.ordineRiferimentoLinea->setText(d.ordineRiferimentoLinea);
    c.ordineId->setText(d.ordineIdDocumento);
    c.ordineNumItem->setText(d.ordineNumItem);
    c.contrattoRiferimentoLinea->setText(d.contrattoRiferimentoLinea);
    c.contrattoId->setText(d.contrattoIdDocumento);
    if (d.contrattoData.isValid())
        c.contrattoData->setText(testoData(d.contrattoData));
    c.contrattoNumItem->setText(d.contrattoNumItem);
    c.cup->setText(d.codiceCUP);
    c.cig->setText(d.codiceCIG);

    c.abilitaTrasporto->setChecked(d.abilitaTrasporto);
    c.vettorePaese->setEditText(d.vettorePaese);
    c.vettorePartitaIva->setText(d.vettorePartitaIva);
    c.vettoreDenominazione->setText(d.vettoreDenominazione);
    if (d.dataConsegna.isValid())
        c.dataConsegna->setText(testoData(d.dataConsegna));
    if (d.oraConsegna.isValid())
        c.oraConsegna->setText(d.oraConsegna.toString(QStringLiteral("HH:mm")));

    codici::selezionaCodice(c.esigibilita, d.esigibilitaIva);
    codici::selezionaCodice(c.condizioni, d.condizioniPagamento);
    // The payment method is selected before the IBAN is set. When the selection changes, its
    // handler shows the IBAN box for MP05 and hides it otherwise. A non-empty IBAN below then
    // shows the box whatever the method, so daEditor, which drops a hidden IBAN, gives it back.
    codici::selezionaCodice(c.modalita, d.modalitaPagamento);
    if (d.dataScadenzaPagamento.isValid())
        c.dataScadenza->setText(testoData(d.dataScadenzaPagamento));
    c.iban->setText(d.iban);
    // A file that names an IBAN shows it; one without leaves the box as the payment method wants it.
    if (!d.iban.isEmpty()) {
        c.iban->show();
        c.etichettaIban->show();
    }

    // The grid is filled before ricalcola runs, so the recomputed figures come from the file's
    // lines.
    editor.impostaRighe(grigliaDaRighe(d.righe));
    editor.ricalcola(1);
}

} // namespace invoicing
