// The fiscal-code window. Its documented form is named COMUNI (after the municipality list it is
// mostly made of), so the class and this file keep that name; the computation itself is in
// codice_fiscale.*, the municipality table in comuni_store.*.
#include "customers/comuni.h"

#include "customers/codice_fiscale.h"
#include "customers/comuni_store.h"
#include "customers/nuovo_cliente_ana.h"
#include "data/database.h"
#include "data/format.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace customers {

namespace {

const QString kTitolo = QStringLiteral("Tarvio 1.1");
// Pale yellow background given to each input box while it has the focus.
const QColor kFocus(0xFF, 0xFF, 0xC0); // &HC0FFFF

bool leavingForAnotherControl(QEvent *event)
{
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    // Focus lost because the window was deactivated or a popup opened, such as a message box or
    // the combo list, is not a move to another control and starts no check.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

COMUNI::COMUNI(nuovo_cliente_ana *cliente) : QDialog(cliente), m_cliente(cliente)
{
    // The caller showed the hourglass while this window was being made.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();

    setObjectName(QStringLiteral("COMUNI"));
    setWindowTitle(QStringLiteral("CODICE FISCALE"));

    auto *grid = new QGridLayout(this);
    m_cognome = new QLineEdit(this);
    m_cognome->setObjectName(QStringLiteral("cx_var"));
    m_cognome->setMaxLength(25);
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("nx_var"));
    m_nome->setMaxLength(25);
    m_sesso = new QLineEdit(this);
    m_sesso->setObjectName(QStringLiteral("sx"));
    m_sesso->setMaxLength(1);
    m_sesso->setMaximumWidth(30);
    m_data = new QLineEdit(this);
    m_data->setObjectName(QStringLiteral("DX"));
    // Eight characters fit exactly "dd/mm/yy", the form leggi_cliente writes and controlla_mese
    // reads.
    m_data->setMaxLength(8);
    m_data->setMaximumWidth(90);
    m_comune = new QComboBox(this);
    m_comune->setObjectName(QStringLiteral("Combo2"));
    m_comune->setEditable(true);
    // NoInsert keeps typed names out of the list, and with no completer, completion comes only
    // from ui::completaCombo in the textEdited handler.
    m_comune->setInsertPolicy(QComboBox::NoInsert);
    m_comune->setCompleter(nullptr);
    m_comune->setMinimumWidth(260);
    m_calcola = new QPushButton(QStringLiteral("..."), this);
    m_calcola->setObjectName(QStringLiteral("Command1"));
    // A NoFocus button does not take the focus when clicked, so clicking it does not also set off
    // the combo's focus-out computation.
    m_calcola->setFocusPolicy(Qt::NoFocus);
    m_calcola->setMaximumWidth(28);
    m_risultato = new QLabel(this);
    m_risultato->setObjectName(QStringLiteral("Label7"));
    QFont big = m_risultato->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    m_risultato->setFont(big);
    m_risultato->setMinimumHeight(40);
    // The code can be selected with the mouse and copied, but not edited.
    m_risultato->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_conferma = new QPushButton(QStringLiteral("Conferma"), this);
    m_conferma->setObjectName(QStringLiteral("Command2(0)"));
    m_chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    m_chiudi->setObjectName(QStringLiteral("Command2(1)"));

    grid->addWidget(new QLabel(QStringLiteral("Cognome"), this), 0, 0);
    grid->addWidget(m_cognome, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Nome"), this), 1, 0);
    grid->addWidget(m_nome, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Sesso"), this), 2, 0);
    grid->addWidget(m_sesso, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Data Nascita"), this), 3, 0);
    grid->addWidget(m_data, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("(gg/mm/aa)"), this), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Comune"), this), 4, 0);
    auto *comuneRow = new QHBoxLayout;
    comuneRow->addWidget(m_comune, 1);
    comuneRow->addWidget(m_calcola);
    grid->addLayout(comuneRow, 4, 1, 1, 2);
    grid->addWidget(m_risultato, 5, 0, 1, 3, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_conferma);
    buttons->addWidget(m_chiudi);
    grid->addLayout(buttons, 6, 0, 1, 3);

    setTabOrder(m_cognome, m_nome);
    setTabOrder(m_nome, m_sesso);
    setTabOrder(m_sesso, m_data);
    setTabOrder(m_data, m_comune);
    setTabOrder(m_comune, m_conferma);

    for (QWidget *w : std::initializer_list<QWidget *>{m_cognome, m_nome, m_sesso, m_data, m_comune}) {
        ui::coloraFocus(w, kFocus);
        ui::enterComeTab(w);
    }
    ui::maiuscoloMentreScrivi(m_cognome);
    ui::maiuscoloMentreScrivi(m_nome);
    ui::maiuscoloMentreScrivi(m_sesso);
    m_sesso->installEventFilter(this);
    m_data->installEventFilter(this);
    // Key presses reach the combo's line edit, not the combo, so both are filtered; focus-out is
    // handled on the combo itself.
    m_comune->installEventFilter(this);
    m_comune->lineEdit()->installEventFilter(this);
    // "dd/mm/yy": digits, and "/" only after day and month.
    ui::filtraTasti(m_data, ui::regole::data(false));
    // Upper case first, then the completion on the upper-cased text.
    ui::maiuscoloMentreScrivi(m_comune->lineEdit());
    connect(m_comune->lineEdit(), &QLineEdit::textEdited, this, [this] {
        // m_cancella is set by eventFilter on the key press, before the line edit changes its text
        // and emits textEdited, so a deletion is never undone by completion.
        if (!m_cancella)
            ui::completaCombo(m_comune);
    });

    connect(m_calcola, &QPushButton::clicked, this, [this] { calcola_codice_fiscale(); });
    connect(m_conferma, &QPushButton::clicked, this, &COMUNI::conferma);
    connect(m_chiudi, &QPushButton::clicked, this, &COMUNI::reject);

    // The list is loaded before the customer's birthplace is written: adding items to an empty
    // combo selects the first one and would overwrite text set earlier.
    carica_comuni();
    leggi_cliente();
}

void COMUNI::carica_comuni()
{
    QStringList names;
    try {
        names = comuni::elenco(data::Database::shared());
    } catch (const data::EngineError &) {
        // Without the table the operator can still type a name; the lookup will say it is unknown.
    }
    // On a database error names stays empty and the combo has no items.
    m_comune->addItems(names);
    if (m_comune->count() > 0)
        m_comune->setCurrentIndex(0);
}

void COMUNI::leggi_cliente()
{
    if (!m_cliente)
        return;
    const nuovo_cliente_ana::DatiCodiceFiscale dati = m_cliente->datiCodiceFiscale();
    const cf::NomeCognome nc = cf::dividiNome(dati.cliente);
    if (nc.ok) {
        m_cognome->setText(nc.cognome);
        m_nome->setText(nc.nome);
        if (!nc.clienteRiscritto.isEmpty())
            m_cliente->riscriviCliente(nc.clienteRiscritto);
    } else {
        // The message is parented to the registry, as this window is still being built.
        ui::MessageBox::critical(
            m_cliente, QStringLiteral("Codice Fiscale"),
            QStringLiteral("Attenzione!! Non sono in grado di identificare il Nome e Cognome del Cliente"));
    }
    m_sesso->setText(dati.maschio ? QStringLiteral("M") : QStringLiteral("F"));
    const QDate d = data::fmt::parseDate(dati.dataNascita);
    // A date that cannot be parsed leaves the box empty rather than showing text in another form.
    m_data->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : QString());
    m_comune->setEditText(dati.luogoNascita);
}

bool COMUNI::controlla_mese()
{
    const QString t = m_data->text();
    // An empty box passes, so the operator can leave the date blank and move on.
    if (t.isEmpty())
        return true;
    const int day = t.mid(0, 2).toInt();
    // Fixed positions of "dd/mm/yy": day at 0, month at 3, year from 6 on.
    const int month = t.mid(3, 2).toInt();
    // A birth date here is usually "dd/mm/yy": a two-digit year up to this year's is this century's.
    const QString ys = t.mid(6);
    int year = ys.toInt();
    if (ys.size() <= 2)
        year += year <= QDate::currentDate().year() % 100 ? 2000 : 1900;
    ui::dataValida = true;
    if (ui::controllaData(m_data, month, day, year))
        return true;
    // Called while the focus leaves the box: give it back once that has happened.
    QTimer::singleShot(0, m_data, [this] { m_data->setFocus(); });
    return false;
}

bool COMUNI::calcola_codice_fiscale()
{
    // The box is upper-cased first so it shows the same letter the computation used.
    m_sesso->setText(m_sesso->text().toUpper());
    const cf::Risultato r =
        cf::calcolaCodiceFiscale(data::Database::shared(), m_cognome->text(), m_nome->text(), m_sesso->text(),
                                 m_data->text(), m_comune->currentText());
    switch (r.esito) {
    case cf::Esito::Ok:
        m_risultato->setText(r.codice);
        return true;
    case cf::Esito::SessoInesistente:
        ui::MessageBox::plain(this, kTitolo, QStringLiteral("SESSO INESISTENTE"));
        break;
    case cf::Esito::ComuneInesistente:
        ui::MessageBox::plain(this, kTitolo, QStringLiteral("COMUNE INESISTENTE"));
        break;
    case cf::Esito::DatiNonCorretti:
        ui::MessageBox::plain(this, kTitolo, QStringLiteral("Attenzione!! dati non corretti"));
        break;
    }
    // On every failure the result label keeps its previous text.
    return false;
}

void COMUNI::conferma()
{
    accept();
    // The label text is passed on as it stands, so the registry receives an empty string if no
    // code was ever computed.
    if (m_cliente)
        m_cliente->codiceFiscaleConfermato(m_risultato->text());
}

bool COMUNI::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_comune || watched == m_comune->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Remembers whether the last key removed text, for the textEdited handler.
        m_cancella = key == Qt::Key_Backspace || key == Qt::Key_Delete;
        // Returning false lets the key reach the widget as usual.
        return false;
    }
    if (event->type() == QEvent::FocusOut && leavingForAnotherControl(event)) {
        if (watched == m_comune) {
            // Leaving the municipality box computes the code at once; a failure only shows its
            // message and the focus moves on.
            calcola_codice_fiscale();
        } else if (watched == m_data) {
            controlla_mese();
        } else if (watched == m_sesso) {
            const QString s = m_sesso->text().toUpper();
            if (s != QLatin1String("M") && s != QLatin1String("F"))
                QTimer::singleShot(0, m_sesso, [this] { m_sesso->setFocus(); });
        }
        return false;
    }
    return false;
}

} // namespace customers
