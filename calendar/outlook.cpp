/*
 * A weekly calendar window. It holds a week list, a grid with a column of hour labels followed by
 * one column per day, labels for the chosen range, and controls for detail, editing and printing.
 * `mostraSettimana` reads the week's entries and pickups, builds `m_settimana` with
 * `costruisciSettimana`, and `dipingi` paints it. Most other actions read cell text back from the
 * grid. The selection is tracked separately in `m_anchor` and `m_far`, as (column, row) with row 1
 * as the first data row. Viewport mouse events and `currentChanged` keep these two points up to
 * date, and the context menu, delete, new appointment and detail window all rely on them.
 */
#include "calendar/outlook.h"

#include "calendar/agenda_store.h"
#include "calendar/assegna_appuntamento.h"
#include "calendar/mostra_testo_lungo.h"
#include "calendar/print_store.h"
#include "calendar/stampa_outlook.h"
#include "data/appstate.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/notifiche.h"
#include "platform/report_engine.h"
#include "ui/flexgrid.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace calendar {

namespace {

const QString kTitolo = QStringLiteral("Tarvio 1.1");
// At 15 twips per pixel, the design area is 776 by 432.
constexpr int kDesignW = 11640 / 15; // the design client area, in pixels
constexpr int kDesignH = 6480 / 15;

// Twips go through the grid's own conversion, so layout sizes match the grid's.
int px(int twips)
{
    return ui::FlexGrid::twipsToPixels(twips);
}

// Stores the anchor code in the property that `ui::ridimensionaControlli` reads.
void ancora(QWidget *w, int code)
{
    w->setProperty(ui::kAnchorProperty, code);
}

QLabel *etichettaGrande(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSize(12);
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// `costruisci` runs before `ridimensionaControlli`, so the design geometry is in place when it is
// recorded. The first week is loaded only after that.
outlook::outlook(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("outlook"));
    setWindowTitle(QStringLiteral("Calendario"));
    costruisci();
    ui::ridimensionaControlli(this); // learns the design size

    // apri_tutto: the current week.
    vaiAllaCorrente();
    // A contract saved, returned, extended or deleted meanwhile moves its agreed return: the open
    // calendar shows the chosen week again.
    connect(&data::Notifiche::istanza(), &data::Notifiche::contratti, this, &outlook::mostraSettimana);
}

// Closes the detail window if one is open.
outlook::~outlook()
{
    if (m_detail)
        m_detail->close();
}

void outlook::costruisci()
{
    resize(kDesignW, kDesignH);
    // The minimum size is the design size, so anchored controls never shrink below their layout.
    setMinimumSize(kDesignW, kDesignH);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("Frame1"));
    top->setGeometry(0, 0, kDesignW, 62);
    ancora(top, 3);
    auto *weekHeading = new QLabel(QStringLiteral("Settimana a partire dal Lunedì..."), top);
    weekHeading->setGeometry(8, 2, 220, 18);
    m_weeks = new QComboBox(top);
    m_weeks->setObjectName(QStringLiteral("Combo1"));
    m_weeks->setEditable(false);
    m_weeks->setGeometry(8, 22, 150, 26);
    struct Nav
    {
        const char *name;
        const char *tip;
        QStyle::StandardPixmap icon;
    };
    const Nav nav[] = {
        {"cmdConferma", "Conferma la scelta della data", QStyle::SP_DialogApplyButton},
        {"cmdPrecedente", "Mostra la settimana precedente", QStyle::SP_ArrowLeft},
        {"cmdSuccessiva", "Mostra la settimana successiva", QStyle::SP_ArrowRight},
        {"cmdCorrente", "Mostra la settimana corrente", QStyle::SP_BrowserReload},
    };
    // The four buttons land at x 164, 200, 236 and 272, each 32 wide and 36 apart.
    int x = 164;
    QPushButton *navButtons[4];
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(top);
        b->setObjectName(QString::fromLatin1(nav[i].name));
        b->setToolTip(QString::fromUtf8(nav[i].tip));
        b->setIcon(style()->standardIcon(nav[i].icon));
        b->setGeometry(x, 20, 32, 30);
        x += 36;
        navButtons[i] = b;
    }
    // The indexes follow the order of `nav`: confirm, previous, next, current.
    connect(navButtons[0], &QPushButton::clicked, this, &outlook::mostraSettimana);
    connect(navButtons[1], &QPushButton::clicked, this, [this] { naviga(-1); });
    connect(navButtons[2], &QPushButton::clicked, this, [this] { naviga(+1); });
    connect(navButtons[3], &QPushButton::clicked, this, &outlook::vaiAllaCorrente);

    const QString headings[3] = {QStringLiteral("Da ora"), QStringLiteral("ad ora"),
                                 QStringLiteral("Giorno")};
    QLabel **labels[3] = {&m_daOra, &m_adOra, &m_giorno};
    const char *names[3] = {"lblDaOra", "lblAdOra", "lblGiorno"};
    // The labels start at x 330, 420 and 510; the last, "Giorno", is 120 wide.
    x = 330;
    for (int i = 0; i < 3; ++i) {
        auto *h = new QLabel(headings[i], top);
        h->setGeometry(x, 2, i == 2 ? 120 : 80, 18);
        ancora(h, 1);
        *labels[i] = etichettaGrande(top, QString::fromLatin1(names[i]));
        (*labels[i])->setGeometry(x, 20, i == 2 ? 120 : 80, 32);
        ancora(*labels[i], 1);
        x += i == 2 ? 130 : 90;
    }

    m_grid = new ui::FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    // The grid fills the space between the 62-pixel top frame and the 52-pixel bottom frame: 432 −
    // 114 = 318 high.
    m_grid->setGeometry(0, 62, kDesignW, kDesignH - 62 - 52);
    ancora(m_grid, 9);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setWordWrap(true);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgb(224,224,224); color: black; "
                       "font-weight: bold; font-size: 10pt; }"));
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The filter handles presses, releases, double clicks and tooltips on the cells themselves.
    m_grid->viewport()->installEventFilter(this);
    m_grid->viewport()->setMouseTracking(true);
    // Every move of the current cell updates `m_far`.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &outlook::selezioneCambiata);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuGriglia"));
    m_nuovo = m_menu->addAction(QStringLiteral("Nuovo Appuntamento"));
    m_nuovo->setObjectName(QStringLiteral("mnuNuovo"));
    m_menu->addSeparator();
    m_cancella = m_menu->addAction(QStringLiteral("Cancella"));
    m_cancella->setObjectName(QStringLiteral("mnuCancella"));
    connect(m_nuovo, &QAction::triggered, this, &outlook::nuovoAppuntamento);
    connect(m_cancella, &QAction::triggered, this, &outlook::cancellaSelezione);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("Frame2"));
    bottom->setGeometry(0, kDesignH - 52, kDesignW, 52);
    ancora(bottom, 6);
    auto *sliderLabel = new QLabel(QStringLiteral("Allarga Righe per mostrare più dettagli"), bottom);
    sliderLabel->setGeometry(8, 2, 240, 18);
    m_slider = new QSlider(Qt::Horizontal, bottom);
    m_slider->setObjectName(QStringLiteral("Slider1"));
    // Row heights in twips. The slider only works while "Mostra dettagli" is ticked, starting from
    // the 420 that `dipingi` uses in that mode.
    m_slider->setRange(420, 1000);
    m_slider->setValue(420);
    m_slider->setEnabled(false);
    m_slider->setGeometry(8, 22, 220, 24);
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        if (m_mostraDettagli->isChecked())
            adatta_celle(v);
    });

    auto box = [bottom](const char *name, const QString &text, int left, int width) {
        auto *c = new QCheckBox(text, bottom);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(left, 14, width, 24);
        ancora(c, 5);
        return c;
    };
    m_abilita = box("chkAbilita", QStringLiteral("Abilita modifiche"), 250, 130);
    // Starts checked, so the first paint merges no cells.
    m_abilita->setChecked(true);
    m_mostraDettagli = box("chkMostraDettagli", QStringLiteral("Mostra dettagli"), 384, 120);
    m_dettagli = box("chkDettagli", QStringLiteral("Dettagli"), 508, 80);
    connect(m_abilita, &QCheckBox::clicked, this, &outlook::mostraSettimana);
    // Toggling repaints the week because `costruisciSettimana` and the row heights depend on this
    // box.
    connect(m_mostraDettagli, &QCheckBox::clicked, this, [this](bool on) {
        m_slider->setEnabled(on);
        mostraSettimana();
    });

    auto button = [bottom](const char *name, const QString &text, int left) {
        auto *b = new QPushButton(text, bottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 10, 84, 32);
        ancora(b, 5);
        return b;
    };
    auto *stampa = button("cmdStampa", QStringLiteral("Stampa"), 594);
    auto *chiudi = button("cmdChiudi", QStringLiteral("Chiudi"), 684);
    connect(stampa, &QPushButton::clicked, this, &outlook::apriStampa);
    connect(chiudi, &QPushButton::clicked, this, &QWidget::close);
}

// Row 0 holds the headings. Rows 1 to `kRows`−1 take their hour label from `m_settimana` column 0;
// any other row gives an empty string.
QString outlook::etichetta(int row) const
{
    return row >= 1 && row < kRows ? m_settimana.testo(row, 0) : QString();
}

// The date is parsed back from the heading text the grid shows for that column.
QDate outlook::dataColonna(int col) const
{
    return col >= 1 && col < kCols ? dataDellIntestazione(m_grid->textMatrix(0, col)) : QDate();
}

// Reads the painted grid, not `m_settimana`. Column 0, the hours, is allowed; the heading row is
// not.
QString outlook::testo(int row, int col) const
{
    return row >= 1 && row < kRows && col >= 0 && col < kCols ? m_grid->textMatrix(row, col) : QString();
}

void outlook::naviga(int delta)
{
    // At either end of the list the step is ignored.
    const int next = m_weeks->currentIndex() + delta;
    if (next < 0 || next >= m_weeks->count())
        return;
    m_weeks->setCurrentIndex(next);
    mostraSettimana();
}

void outlook::vaiAllaCorrente()
{
    m_weeks->clear();
    m_weeks->addItems(elencoSettimane(data::clock::adesso().date()));
    // The list is rebuilt around today, and the current week's item is chosen.
    m_weeks->setCurrentIndex(kCurrentWeekItem);
    mostraSettimana();
}

void outlook::mostraSettimana()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // `max` turns the −1 index of an empty list into item 0.
    const int item = std::max(0, m_weeks->currentIndex());
    const QDate monday = lunediDellElenco(m_weeks->itemText(item));
    QList<Entry> entries;
    try {
        entries = agenda::settimana(data::Database::shared(), monday);
        // The bookings to be picked up, beside the returns.
        entries += agenda::ritiri(data::Database::shared(), monday);
    } catch (const data::EngineError &) {
        // An unreadable week shows empty, as a week without entries.
    }
    // The week is built even after a failed read, from whatever entries were collected.
    m_settimana = costruisciSettimana(monday, entries, m_mostraDettagli->isChecked());
    dipingi();
    // The list always stands round the current week; the same position stays chosen.
    const QSignalBlocker block(m_weeks);
    m_weeks->clear();
    m_weeks->addItems(elencoSettimane(data::clock::adesso().date()));
    m_weeks->setCurrentIndex(item);
    // Restores the cursor set at the start.
    QApplication::restoreOverrideCursor();
}

void outlook::dipingi()
{
    using Style = ui::GridModel::CellStyle;
    const QDateTime now = data::clock::adesso();
    const QColor finestra = palette().color(QPalette::Window);
    const QColor nero(Qt::black);
    const int dataRows = kRows - 1;

    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(dataRows * kCols));
    ui::GridModel::Styles styles(dataRows, kCols);
    // Each `add` returns an index into this style table; `set` later assigns one of them to each
    // cell.
    const quint32 sabato = styles.add(Style{QColor(224, 224, 224), nero, false});
    const quint32 domenica = styles.add(Style{QColor(192, 192, 192), nero, false});
    const quint32 feriale = styles.add(Style{finestra, nero, false});
    const quint32 ore = styles.add(Style{QColor(), QColor(), true});
    const quint32 oggi = styles.add(Style{QColor(192, 255, 192), nero, false});
    const quint32 oraCorrente = styles.add(Style{QColor(255, 255, 192), nero, false});
    const quint32 prima = styles.add(Style{QColor(0, 0, 128), finestra, true});
    const quint32 seguente = styles.add(Style{QColor(255, 128, 128), nero, false});
    // The lilac the deadline grid gives the pickup days.
    const quint32 ritiro = styles.add(Style{QColor(0xD8, 0xB8, 0xFF), nero, true});

    // oggi / ora: Monday to Saturday of the shown week only.
    int todayCol = 0;
    // Only Monday to Saturday are searched, so on a Sunday there is no today column and no
    // current-hour row.
    for (int c = 1; c <= 6; ++c)
        if (m_settimana.data(c) == now.date()) {
            todayCol = c;
            break;
        }
    const QString hh = now.time().toString(QStringLiteral("HH"));

    for (int r = 1; r < kRows; ++r) {
        // A row is the current hour when today is shown, the row is 50 or earlier, and its label
        // starts with the current "HH". At 09:40, every row labelled "09…" is highlighted across
        // all columns.
        const bool thisHour = todayCol > 0 && r <= 50 && m_settimana.testo(r, 0).left(2) == hh;
        for (int c = 0; c < kCols; ++c) {
            texts.push_back(m_settimana.testo(r, c));
            // Priority rises down this block: weekday shade, then today's column, then the current
            // hour, then a mark in a day cell.
            quint32 s = c == 0 ? ore : c == 6 ? sabato : c == 7 ? domenica : feriale;
            if (todayCol > 0 && c == todayCol)
                s = oggi;
            if (thisHour)
                s = oraCorrente;
            if (c > 0) {
                const Segno segno = m_settimana.segno(r, c);
                if (segno == Segno::Prima)
                    s = prima;
                else if (segno == Segno::Seguente)
                    s = seguente;
                else if (segno == Segno::Ritiro)
                    s = ritiro;
            }
            // The style table counts from the first data row, hence `r - 1`.
            styles.set(r - 1, c, s);
        }
    }

    m_grid->setUpdatesEnabled(false);
    // Spans from the previous paint are cleared before the refill, so old merges do not linger.
    m_grid->clearSpans();
    m_grid->grid()->fill(dataRows, kCols, std::move(texts), std::move(styles));
    QStringList headings;
    for (int c = 0; c < kCols; ++c)
        headings << m_settimana.testo(0, c);
    m_grid->grid()->setHeadings(headings);
    for (int c = 0; c < kCols; ++c)
        m_grid->grid()->setHeadingBold(c, true);
    // Rows are 420 twips tall with details on and 310 without.
    const int rowH = px(m_mostraDettagli->isChecked() ? 420 : 310);
    for (int r = 0; r < dataRows; ++r)
        m_grid->setRowHeight(r, rowH);
    m_grid->horizontalHeader()->setFixedHeight(px(350));
    // With changes disabled equal neighbours of a column stand as one cell.
    if (!m_abilita->isChecked())
        for (int c = 1; c < kCols; ++c)
            for (const auto &[row, count] : celleUnite(m_settimana, c))
                m_grid->setSpan(row - 1, c, count, 1);
    // Columns are measured after the texts and spans are in place.
    allineaColonne();
    m_grid->setUpdatesEnabled(true);
}

// AlignGridData: every day column one and a half times its widest text.
void outlook::allineaColonne()
{
    // Each line of each cell is measured with the bold font, and the heading row is measured too.
    const QFontMetrics fm(m_grid->font());
    QFont bold = m_grid->font();
    bold.setBold(true);
    const QFontMetrics fmBold(bold);
    m_grid->setColumnWidth(0, px(700));
    const Qt::Alignment align =
        m_abilita->isChecked() ? (Qt::AlignLeft | Qt::AlignTop) : Qt::Alignment(Qt::AlignCenter);
    for (int c = 1; c < kCols; ++c) {
        int widest = fmBold.horizontalAdvance(m_grid->textMatrix(0, c));
        for (int r = 1; r < kRows - 1; ++r)
            for (const QString &line : m_grid->textMatrix(r, c).split(QLatin1Char('\n')))
                widest = std::max(widest, fmBold.horizontalAdvance(line));
        // A widest line of 200 pixels gives a 300-pixel column. The floor is `px(400)`.
        m_grid->setColumnWidth(c, std::max(px(400), widest * 3 / 2));
        m_grid->grid()->setColumnAlignment(c, align);
    }
}

// Called by the slider with a height in twips. Day columns get a fixed `px(2900)` width, while the
// hour column is left unchanged.
void outlook::adatta_celle(int twips)
{
    m_grid->setUpdatesEnabled(false);
    for (int c = 1; c < kCols; ++c)
        m_grid->setColumnWidth(c, px(2900));
    for (int r = 0; r < kRows - 1; ++r)
        m_grid->setRowHeight(r, px(twips));
    // The header is set to the same height as the rows.
    m_grid->horizontalHeader()->setFixedHeight(px(twips));
    const Qt::Alignment align =
        m_abilita->isChecked() ? (Qt::AlignLeft | Qt::AlignTop) : Qt::Alignment(Qt::AlignCenter);
    for (int c = 1; c < kCols; ++c)
        m_grid->grid()->setColumnAlignment(c, align);
    m_grid->setUpdatesEnabled(true);
}

// Rows are listed from the anchor's row to the far row, both included.
QList<int> outlook::righeSelezionate() const
{
    QList<int> rows;
    for (int r = m_anchor.y(); r <= m_far.y(); ++r)
        rows << r;
    return rows; // empty when the selection runs upward
}

void outlook::selezioneCambiata()
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    // The model's row is zero-based, so adding 1 brings it to the `etichetta` numbering.
    m_far = QPoint(i.column(), i.row() + 1);
    // Moved by the keyboard without Shift: a new selection starts there.
    if (!m_mouseDown && !(QApplication::keyboardModifiers() & Qt::ShiftModifier))
        m_anchor = m_far;
    // "ad ora" changes only while the selection runs downward.
    if (m_far.y() >= m_anchor.y())
        m_adOra->setText(etichetta(m_far.y()));
}

bool outlook::eventFilter(QObject *obj, QEvent *event)
{
    if (obj != m_grid->viewport())
        return QWidget::eventFilter(obj, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The event is consumed before Qt sees the press, so a right click never moves the current
        // cell.
        if (me->button() == Qt::RightButton) {
            menuContestuale(me->globalPosition().toPoint());
            return true; // the current cell stays where it is
        }
        const QModelIndex i = m_grid->indexAt(me->position().toPoint());
        if (me->button() == Qt::LeftButton && i.isValid()) {
            m_mouseDown = true;
            // Shift keeps the old anchor, so the click extends the selection.
            if (!(me->modifiers() & Qt::ShiftModifier))
                m_anchor = QPoint(i.column(), i.row() + 1);
            m_daOra->setText(etichetta(i.row() + 1));
            // The day label is the ten characters after the first '(' in the column heading.
            m_giorno->setText(m_grid->textMatrix(0, i.column()).section(QLatin1Char('('), 1).left(10));
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_mouseDown) {
            m_mouseDown = false;
            // Queued, so `rilascio` runs after this event returns and the view has finished
            // handling the release.
            QMetaObject::invokeMethod(this, &outlook::rilascio, Qt::QueuedConnection);
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_mouseDown = false;
            // The double click is consumed, and `doppioClic` runs once it is done.
            QMetaObject::invokeMethod(this, &outlook::doppioClic, Qt::QueuedConnection);
            return true;
        }
        break;
    case QEvent::ToolTip: {
        auto *he = static_cast<QHelpEvent *>(event);
        // The tooltip is drawn by `tooltip`, and the event goes no further.
        tooltip(he->pos(), he->globalPos());
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(obj, event);
}

// Button released with changes disabled: every filled cell of the selection is pointed out.
void outlook::rilascio()
{
    // With editing enabled, a release has nothing to report.
    if (m_abilita->isChecked())
        return;
    for (int r : righeSelezionate()) {
        // Only the anchor's column is checked, one message per filled cell.
        const QString t = testo(r, m_anchor.x());
        if (!t.isEmpty())
            ui::MessageBox::information(this, QStringLiteral("Assegnazioe NON consentita"),
                                        QStringLiteral("Attenzione! Cella assegnata a ") + t);
    }
}

void outlook::doppioClic()
{
    const int row = m_anchor.y();
    const int col = m_anchor.x();
    const bool dayCell = col >= 1 && col < kCols && row >= 1 && row < kRows;
    // An empty cell with "Dettagli" off opens a new appointment, and the code then falls through
    // to close any detail window.
    if (dayCell && testo(row, col).isEmpty() && !m_dettagli->isChecked())
        nuovoAppuntamento();
    if (dayCell && !testo(row, col).isEmpty() && m_dettagli->isChecked()) {
        if (!m_detail) {
            // Created on first use as a child of this window; `WA_DeleteOnClose` deletes it when
            // it closes.
            m_detail = new Mostra_testo_lungo(this);
            m_detail->setAttribute(Qt::WA_DeleteOnClose);
        }
        // Shows the hour and day labels the press has just set for this cell.
        m_detail->mostra(m_daOra->text(), m_giorno->text(), testo(row, col));
        return;
    }
    // Any other double click closes the open detail window.
    if (m_detail)
        m_detail->close();
}

void outlook::menuContestuale(const QPoint &global)
{
    // "Cancella" is enabled only when the anchor is a filled day cell.
    m_cancella->setEnabled(!testo(m_anchor.y(), m_anchor.x()).isEmpty() && m_anchor.x() >= 1);
    m_menu->popup(global);
}

void outlook::cancellaSelezione()
{
    const int col = m_anchor.x();
    if (col < 1 || col >= kCols)
        return;
    // When no selected cell is filled, nothing is asked.
    int filled = 0;
    for (int r : righeSelezionate())
        if (!testo(r, col).isEmpty())
            ++filled;
    if (filled == 0)
        return;
    if (ui::MessageBox::question(this, kTitolo, QStringLiteral("CONFERMI LA CANCELLAZIONE ? "),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes)
        return;
    // The delete runs for every selected hour, filled or not. A failed row is skipped and the rest
    // are still tried, then the week is redrawn.
    const QDate day = dataColonna(col);
    for (int r : righeSelezionate()) {
        try {
            agenda::cancellaAllOra(data::Database::shared(), day, oraDaEtichetta(etichetta(r)));
        } catch (const data::EngineError &) {
        }
    }
    mostraSettimana();
}

void outlook::nuovoAppuntamento()
{
    // The new appointment gets the hour labels of the selected rows and the date from the far
    // column's heading.
    QStringList fasce;
    for (int r : righeSelezionate())
        fasce << etichetta(r);
    Assegna_appuntamento dialog(this, m_grid->textMatrix(0, m_far.x()).section(QLatin1Char('('), 1).left(10),
                                fasce);
    if (dialog.exec() == QDialog::Accepted)
        mostraSettimana();
}

void outlook::tooltip(const QPoint &pos, const QPoint &global)
{
    const QModelIndex i = m_grid->indexAt(pos);
    // The grid's tooltip text is replaced only when a reason is found for the hovered day and
    // hour.
    if (i.isValid() && i.column() >= 1) {
        try {
            const auto motivo = agenda::motivo(data::Database::shared(), dataColonna(i.column()),
                                               oraDaEtichetta(etichetta(i.row() + 1)));
            if (motivo)
                m_grid->setToolTip(QStringLiteral("Motivo: ") + motivo->toUpper());
        } catch (const data::EngineError &) {
        }
    }
    if (!m_grid->toolTip().isEmpty())
        QToolTip::showText(global, m_grid->toolTip(), m_grid->viewport());
}

void outlook::apriStampa()
{
    QList<QDate> days;
    // The dialog receives the date of each day column in order, so `giorno()` returns a column
    // number.
    for (int c = 1; c < kCols; ++c)
        days << dataColonna(c);
    Stampa_Outlook dialog(this, days, data::clock::adesso().date());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.interaSettimana())
        stampa_la_settimana();
    else if (dialog.giorno() >= 1)
        stampa_giorni(dialog.giorno());
}

bool outlook::stampaReport(const QString &layout, const QString &printFile,
                           const std::function<void(const QString &)> &fill)
{
    // Both files must exist in the data folder, or a message names the missing one and nothing is
    // printed.
    const QString layoutPath = data::appstate::dataFile(layout);
    const QString printPath = data::appstate::dataFile(printFile);
    for (const QString &needed : {printPath, layoutPath})
        if (!QFile::exists(needed)) {
            ui::MessageBox::critical(
                this, kTitolo,
                QStringLiteral("IMPOSSIBILE STAMPARE: NELLA CARTELLA DATI MANCA IL FILE ") +
                    QFileInfo(needed).fileName());
            return false;
        }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    std::optional<platform::report::Report> report;
    try {
        // `fill` writes the grid into the print file before the layout that reads it is loaded. An
        // engine error becomes the message shown.
        fill(printPath);
        report = platform::report::carica(layoutPath, &error);
    } catch (const data::EngineError &e) {
        error = QStringLiteral("IMPOSSIBILE PREPARARE LA STAMPA: ") + e.description();
    }
    // The cursor comes back before any message box, so the box is not shown under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!report) {
        ui::MessageBox::critical(this, kTitolo, error);
        return false;
    }
    platform::report::PreviewHooks hooks;
    // The preview asks for the PDF path through a save dialog, and its errors appear as critical
    // messages.
    hooks.percorsoPdf = [this] {
        return ui::FileDialog::getSaveFileName(this, QStringLiteral("Esporta in PDF"), QString(),
                                               QStringLiteral("File PDF (*.pdf)"));
    };
    hooks.errore = [this](const QString &message) { ui::MessageBox::critical(this, kTitolo, message); };
    platform::report::anteprima(this, *report, QStringLiteral("RIEPILOGO VENDITE"), hooks);
    return true;
}

void outlook::stampa_la_settimana()
{
    // The week report takes the day headings and, for each data row, every column including its
    // hour label.
    stampaReport(QStringLiteral("agenda_report.rpt"), QStringLiteral("Agenda_Appuntamenti.mdb"),
                 [this](const QString &path) {
                     QStringList headings;
                     for (int c = 1; c < kCols; ++c)
                         headings << m_grid->textMatrix(0, c);
                     QList<QStringList> rows;
                     for (int r = 1; r < kRows; ++r) {
                         QStringList row;
                         for (int c = 0; c < kCols; ++c)
                             row << m_grid->textMatrix(r, c);
                         rows << row;
                     }
                     stampa::salvaSettimana(path, headings, rows);
                 });
}

void outlook::stampa_giorni(int col)
{
    if (col < 1 || col >= kCols)
        return;
    // The day report takes each row's hour label and that column's text as rendered by
    // `testoGiorno`, under the column's heading.
    stampaReport(QStringLiteral("agenda_report_giorno.rpt"), QStringLiteral("Agenda_Appuntamenti_giorno.mdb"),
                 [this, col](const QString &path) {
                     QList<QStringList> rows;
                     for (int r = 1; r < kRows; ++r)
                         rows << QStringList{m_grid->textMatrix(r, 0),
                                             stampa::testoGiorno(m_grid->textMatrix(r, col))};
                     stampa::salvaGiorno(path, m_grid->textMatrix(0, col), rows);
                 });
}

void outlook::resizeEvent(QResizeEvent *event)
{
    // The anchored controls are laid out again at every resize.
    QWidget::resizeEvent(event);
    ui::ridimensionaControlli(this);
}

// A window opened maximised is given its size before it is visible, when the anchors are not applied:
// they catch up as it appears.
void outlook::showEvent(QShowEvent *event)
{
    // The base event runs first, then the controls are laid out.
    QWidget::showEvent(event);
    ui::ridimensionaControlli(this);
}

void outlook::closeEvent(QCloseEvent *event)
{
    // Closing the calendar closes its detail window as well.
    if (m_detail)
        m_detail->close();
    QWidget::closeEvent(event);
}

} // namespace calendar
