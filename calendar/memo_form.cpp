/*
 * Memo dialog with two tabs: one creates a memo with an appointment day and hour plus a reminder
 * day and hour; the other lists memos between two days and deletes one. Day and hour boxes accept
 * typed text as well as picker results. Every read goes through giornoDi or oraDi, which name the
 * wrong box and return an invalid value that makes the caller stop. Saving, searching and deleting
 * call memo:: functions on the shared database and show engine errors in a message box. The list
 * is refilled after each delete and whenever its tab is opened.
 */
#include "calendar/memo_form.h"

#include "calendar/memo_store.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/format.h"
#include "ui/flexgrid.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace calendar {

namespace {

// Caption of every message box in this dialog.
const QString kTitolo = QStringLiteral("Tarvio 1.1");

// The day and hour boxes take what is typed as well as what the pickers write; Conferma and Cerca
// then say which box does not hold a day or an hour, instead of keeping the opening values.
QLineEdit *casellaGiorno(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // Ten characters fit a day written as GG/MM/AAAA.
    e->setMaxLength(10);
    ui::casellaData(e);
    return e;
}

QLineEdit *casellaOra(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    ui::casellaOra(e);
    return e;
}

// The day in `box`, or an invalid date after telling the operator which box is wrong.
QDate giornoDi(QWidget *parent, QLineEdit *box, const QString &nome)
{
    const QDate d = data::fmt::parseDate(box->text());
    if (!d.isValid()) {
        ui::MessageBox::warning(
            parent, kTitolo,
            QStringLiteral("ATTENZIONE!! \"%1\" NON E' UNA DATA VALIDA (GG/MM/AAAA)").arg(nome));
        // Focusing and selecting the whole box puts the operator straight back where the bad value
        // can be retyped.
        box->setFocus();
        box->selectAll();
    }
    return d;
}

// The hour in `box` as stored ("HH:mm", whatever separator was typed), or an empty text after
// telling the operator.
QString oraDi(QWidget *parent, QLineEdit *box, const QString &nome)
{
    const QTime t = data::fmt::parseTime(box->text());
    if (!t.isValid()) {
        ui::MessageBox::warning(parent, kTitolo,
                                QStringLiteral("ATTENZIONE!! \"%1\" NON E' UN'ORA VALIDA (HH:MM)").arg(nome));
        box->setFocus();
        box->selectAll();
        return {};
    }
    return data::fmt::formatTime(t);
}

QPushButton *pulsantePicker(QWidget *parent, const QString &name, const QString &tip)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFixedWidth(32);
    // Not an auto-default button, so taking focus does not make it the dialog's default for Enter.
    b->setAutoDefault(false);
    return b;
}

} // namespace

Memo_form::Memo_form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Memo_form"));
    setWindowTitle(QStringLiteral("Memo"));
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(m_tabs);

    // Tab 0: a new memo.
    auto *nuovo = new QWidget(m_tabs);
    auto *grid = new QGridLayout(nuovo);
    auto *appuntamento = new QGroupBox(QStringLiteral("Giorno ed ora appuntamento"), nuovo);
    auto *appGrid = new QGridLayout(appuntamento);
    m_dataApp = casellaGiorno(appuntamento, QStringLiteral("Text2(0)"));
    m_oraApp = casellaOra(appuntamento, QStringLiteral("Text2(1)"));
    auto *pick5 =
        pulsantePicker(appuntamento, QStringLiteral("cmdData(5)"), QStringLiteral("Data Appuntamento"));
    auto *clock1 =
        pulsantePicker(appuntamento, QStringLiteral("cmdOra(1)"), QStringLiteral("Ora Appuntamento"));
    appGrid->addWidget(new QLabel(QStringLiteral("Data Appuntamento"), appuntamento), 0, 0);
    appGrid->addWidget(m_dataApp, 0, 1);
    appGrid->addWidget(pick5, 0, 2);
    appGrid->addWidget(new QLabel(QStringLiteral("Ora Appunt."), appuntamento), 1, 0);
    appGrid->addWidget(m_oraApp, 1, 1);
    appGrid->addWidget(clock1, 1, 2);
    auto *noteBox = new QGroupBox(QStringLiteral(" Note"), nuovo);
    auto *noteLayout = new QVBoxLayout(noteBox);
    m_nota = new QPlainTextEdit(noteBox);
    m_nota->setObjectName(QStringLiteral("Text1(2)"));
    ui::lunghezzaMassima(m_nota, 250);
    noteLayout->addWidget(m_nota);

    auto *quando = new QGroupBox(QStringLiteral(" Quando Avvisare "), nuovo);
    auto *qGrid = new QGridLayout(quando);
    m_avvisami = new QCheckBox(QStringLiteral("Avvisami il........"), quando);
    m_avvisami->setObjectName(QStringLiteral("Check1"));
    m_dataAvviso = casellaGiorno(quando, QStringLiteral("Text1(0)"));
    m_oraAvviso = casellaOra(quando, QStringLiteral("Text1(1)"));
    auto *pick4 = pulsantePicker(quando, QStringLiteral("cmdData(4)"), QStringLiteral("Giorno dell'avviso"));
    auto *clock0 = pulsantePicker(quando, QStringLiteral("cmdOra(0)"), QStringLiteral("Ora dell'avviso"));
    qGrid->addWidget(m_avvisami, 0, 0, 1, 2);
    qGrid->addWidget(m_dataAvviso, 1, 0);
    qGrid->addWidget(pick4, 1, 1);
    qGrid->addWidget(m_oraAvviso, 2, 0);
    qGrid->addWidget(clock0, 2, 1);
    qGrid->setRowStretch(3, 1);

    auto *conferma = new QPushButton(QStringLiteral("Conferma"), nuovo);
    conferma->setObjectName(QStringLiteral("cmdConferma"));
    conferma->setAutoDefault(false);
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), nuovo);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    chiudi->setAutoDefault(false);
    grid->addWidget(appuntamento, 0, 0);
    grid->addWidget(noteBox, 1, 0);
    grid->addWidget(quando, 0, 1, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(conferma);
    buttons->addWidget(chiudi);
    grid->addLayout(buttons, 2, 0, 1, 2);
    m_tabs->addTab(nuovo, QStringLiteral("Nuovo Memo"));

    // Tab 1: the list.
    auto *elenco = new QWidget(m_tabs);
    auto *eLayout = new QVBoxLayout(elenco);
    auto *filtro = new QHBoxLayout;
    m_da = casellaGiorno(elenco, QStringLiteral("Text3(0)"));
    m_a = casellaGiorno(elenco, QStringLiteral("Text3(1)"));
    auto *pick18 = pulsantePicker(elenco, QStringLiteral("cmdData(18)"), QStringLiteral("Dal giorno"));
    auto *pick19 = pulsantePicker(elenco, QStringLiteral("cmdData(19)"), QStringLiteral("Al giorno"));
    auto *cercaButton = new QPushButton(QStringLiteral("Cerca"), elenco);
    cercaButton->setObjectName(QStringLiteral("cmdCerca"));
    cercaButton->setAutoDefault(false);
    filtro->addWidget(new QLabel(QStringLiteral("Dal"), elenco));
    filtro->addWidget(m_da);
    filtro->addWidget(pick18);
    filtro->addWidget(new QLabel(QStringLiteral("Al"), elenco));
    filtro->addWidget(m_a);
    filtro->addWidget(pick19);
    filtro->addWidget(cercaButton);
    filtro->addStretch();
    eLayout->addLayout(filtro);
    m_lista = new ui::FlexGrid(elenco);
    m_lista->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_lista->grid()->clear(6);
    m_lista->grid()->setHeadings({QString(), QStringLiteral("Data"), QStringLiteral("Ora"),
                                  QStringLiteral("Nota"), QStringLiteral("Attivo"),
                                  QStringLiteral("Id_Memo")});
    ui::intestazioneGrassetto(m_lista);
    // Widths are in twips. Column 0 is the narrow margin where the delete button sits. The zero
    // widths hide Attivo and Id_Memo, which stay in the grid so cancellaMemo can read the key.
    const int widths[6] = {400, 1300, 1300, 6600, 0, 0};
    for (int c = 0; c < 6; ++c)
        m_lista->setColWidthTwips(c, widths[c]);
    m_lista->grid()->setColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_lista->grid()->setColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_lista->grid()->setColumnAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
    m_lista->verticalHeader()->setDefaultSectionSize(ui::FlexGrid::twipsToPixels(400));
    m_lista->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    eLayout->addWidget(m_lista);
    // Parented to the viewport so a row's visualRect coordinates can place it directly; it stays
    // hidden until a row is clicked.
    m_cancella = new QPushButton(QStringLiteral("X"), m_lista->viewport());
    m_cancella->setObjectName(QStringLiteral("Command7"));
    m_cancella->setToolTip(QStringLiteral("Cancella Memo"));
    m_cancella->setFixedSize(ui::FlexGrid::twipsToPixels(380), ui::FlexGrid::twipsToPixels(380));
    m_cancella->hide();
    m_tabs->addTab(elenco, QStringLiteral("Elenco Memo"));

    // On opening: today in the four day boxes, the current time in the two hour boxes.
    const QDateTime now = data::clock::adesso();
    // One now fills every box, so the default reminder is the appointment minute itself, which
    // passes the not-before-today check.
    for (QLineEdit *e : {m_dataApp, m_dataAvviso, m_da, m_a})
        e->setText(data::fmt::formatDate(now.date()));
    for (QLineEdit *e : {m_oraApp, m_oraAvviso})
        e->setText(now.time().toString(QStringLiteral("HH:mm")));
    m_tabs->setCurrentIndex(0);

    // Each picker is opened with the number from its button's object name, for example 5 for
    // cmdData(5).
    connect(pick5, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 5); });
    connect(clock1, &QPushButton::clicked, this, [this] { ui::pickers::apriOrologioLungo(this, 1); });
    connect(pick4, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 4); });
    connect(clock0, &QPushButton::clicked, this, [this] { ui::pickers::apriOrologioLungo(this, 0); });
    connect(pick18, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 18); });
    connect(pick19, &QPushButton::clicked, this, [this] { ui::pickers::apriDatePicker(this, 19); });
    connect(conferma, &QPushButton::clicked, this, &Memo_form::conferma);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(cercaButton, &QPushButton::clicked, this, &Memo_form::cerca);
    // Switching to the list tab runs a search over the current range, so the list is refreshed
    // each time it is opened.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 1)
            cerca();
    });
    // rigaCliccata and cancellaMemo number rows from 1, below the heading, so 1 is added to the
    // zero-based model row.
    connect(m_lista, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { rigaCliccata(i.row() + 1); });
    connect(m_cancella, &QPushButton::clicked, this, &Memo_form::cancellaMemo);
    resize(720, 420);
}

void Memo_form::conferma()
{
    // Every box is read before anything is asked: a day or an hour that is not one is named.
    const QDate giornoApp = giornoDi(this, m_dataApp, QStringLiteral("Data Appuntamento"));
    if (!giornoApp.isValid())
        return;
    const QString oraApp = oraDi(this, m_oraApp, QStringLiteral("Ora Appuntamento"));
    if (oraApp.isEmpty())
        return;
    const QDate avviso = giornoDi(this, m_dataAvviso, QStringLiteral("Giorno dell'avviso"));
    if (!avviso.isValid())
        return;
    const QString oraAvviso = oraDi(this, m_oraAvviso, QStringLiteral("Ora dell'avviso"));
    if (oraAvviso.isEmpty())
        return;
    // Only the reminder day is checked against today; an appointment day in the past is accepted.
    const QDate oggi = data::clock::adesso().date();
    if (avviso < oggi) {
        ui::MessageBox::information(
            this, kTitolo, QStringLiteral("ATTENZIONE!! LA DATA SCELTA E' PRECEDENTE A QUELLA ODIERNA"));
        return;
    }
    memo::Memo m;
    // With Avvisami checked, the memo is dated at the appointment. Otherwise, once the operator
    // answers Yes, it is dated at the reminder day and hour. In both cases the reminder fields are
    // stored as well.
    if (m_avvisami->isChecked()) {
        m.data = giornoApp;
        m.ora = oraApp;
    } else {
        if (ui::MessageBox::question(
                this, kTitolo,
                QStringLiteral("ATTENZIONE NON HAI CLICCATO SU Avvisami il... E' QUESTA LA TUA INTENZIONE? "),
                ui::MessageBox::Critical) != ui::MessageBox::Yes)
            return;
        m.data = avviso;
        m.ora = oraAvviso;
    }
    // The note is stored as typed; the box was limited to 250 characters when it was built.
    m.nota = m_nota->toPlainText();
    m.avvisami = m_avvisami->isChecked();
    m.avvisaIlGiorno = avviso;
    m.avvisaOra = oraAvviso;
    // New memos always start active.
    m.attivo = true;
    try {
        memo::nuovoMemo(data::Database::shared(), m);
    } catch (const data::EngineError &e) {
        // On a save error the dialog stays open with the typed values intact.
        ui::MessageBox::critical(this, kTitolo,
                                 QStringLiteral("IMPOSSIBILE SALVARE IL MEMO: ") + e.description());
        return;
    }
    accept();
}

void Memo_form::cerca()
{
    // The delete button belongs to a row of the old list, so it is hidden before the list changes.
    m_cancella->hide();
    const QDate da = giornoDi(this, m_da, QStringLiteral("Dal giorno"));
    if (!da.isValid())
        return;
    const QDate a = giornoDi(this, m_a, QStringLiteral("Al giorno"));
    if (!a.isValid())
        return;
    QList<memo::Memo> found;
    try {
        found = memo::cerca(data::Database::shared(), da, a);
    } catch (const data::EngineError &e) {
        // After an error, found stays empty, and the fill below leaves the grid with no memo rows.
        ui::MessageBox::critical(this, kTitolo, e.description());
    }
    // Cells are laid out row by row, six per memo, matching the headings: a blank margin cell, the
    // day, the hour, the note, the active flag as a number from yesNo, and the key. Two memos give
    // twelve texts.
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(found.size()) * 6);
    for (const memo::Memo &m : std::as_const(found)) {
        texts.push_back(QString());
        texts.push_back(data::fmt::formatDate(m.data));
        texts.push_back(m.ora);
        texts.push_back(m.nota);
        texts.push_back(QString::number(data::fmt::yesNo(m.attivo)));
        texts.push_back(QString::number(m.id));
    }
    // The grid gets found.size() rows of six columns, filled from the flat list, which is moved
    // in.
    m_lista->grid()->fill(static_cast<int>(found.size()), 6, std::move(texts));
}

void Memo_form::rigaCliccata(int row)
{
    // Row 0 is the heading and rows() counts it, so only memo rows place the button.
    if (row < 1 || row >= m_lista->rows())
        return;
    // Beside the clicked row, at the left edge of the list.
    const QRect r = m_lista->visualRect(m_lista->grid()->index(row - 1, 0));
    // The button goes 250 twips from the left, inside the 400-twip margin column, level with the
    // top of the clicked row.
    m_cancella->move(ui::FlexGrid::twipsToPixels(250), r.top());
    m_cancella->show();
    m_cancella->raise();
}

void Memo_form::cancellaMemo()
{
    // This is the grid's current row, so the button deletes the row last selected.
    const int row = m_lista->row();
    if (row < 1)
        return;
    if (ui::MessageBox::question(this, kTitolo,
                                 QStringLiteral("CONFERMI LA CANCELLAZIONE? ") + QLatin1Char('\r'),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes)
        return;
    try {
        // The key comes from the hidden Id_Memo column.
        memo::cancellaMemo(data::Database::shared(), m_lista->textMatrix(row, 5).toLongLong());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitolo, e.description());
    }
    // The list is searched again after a delete or a failure alike, which also hides the button.
    cerca();
}

} // namespace calendar
