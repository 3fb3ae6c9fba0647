/*
 * A calendar dialog for picking a date. The year box with its up/down buttons and the month list
 * choose the month, and a DateGrid child paints that month in a 7 by 6 table and turns clicks into
 * the selected day. The table text lives in m_cells, filled by redraw. showMonth calls redraw
 * after clamping the month and day and setting the year box and the list with their signals
 * blocked. The caller's number and the system mode sit in hidden widgets. Conferma always writes
 * the date back, and in system mode it also sets the computer's date.
 */
#include "ui/date_picker.h"

#include "data/format.h"
#include "platform/desktop.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/pickers.h"
#include "ui/routines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace ui {

namespace {

// With these values, column c spans x from 5 + 23c to 5 + 23c + 20. For example, column 2 covers x
// 51 to 71, and x 72 and 73 form the gap before column 3.
constexpr int kOrigin = 5; // first cell at (5, 5)
constexpr int kStep = 23;  // cells 23 pixels apart
constexpr int kCell = 21;  // the 2 pixels left between cells carry the grid lines

const char *const kDayNames[7] = {"Domenica", "Lunedì",  "martedì", "Mercoledì",
                                  "Giovedì",  "Venerdì", "Sabato"};
const char *const kDayLetters[7] = {"D", "L", "M", "M", "G", "V", "S"};
const char *const kMonths[12] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                 "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Decembre"};

// Unlike the click test, this ignores the gaps, so a tooltip over a grid line names the column to
// its left. Any x from 5 + 7·23 = 166 onward gives -1.
int columnAt(int x)
{
    if (x < kOrigin)
        return -1;
    const int c = (x - kOrigin) / kStep;
    return c < 7 ? c : -1;
}

} // namespace

// The day grid: paints the day table of its picker and turns clicks into a selected day.
class DateGrid : public QWidget
{
public:
    explicit DateGrid(Date_Picker *picker) : QWidget(picker), m_picker(picker)
    {
        setObjectName(QStringLiteral("Picture1"));
        // Seven steps less the trailing 2-pixel gap, plus the origin margin on both sides: 10 +
        // 161 − 2 = 169 wide and 10 + 138 − 2 = 146 high.
        setFixedSize(kOrigin * 2 + 7 * kStep - 2, kOrigin * 2 + 6 * kStep - 2);
        // paintEvent fills the whole rect first, so Qt need not clear it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Mid));
        for (int c = 0; c <= 7; ++c) {
            const int x = kOrigin + c * kStep - 1;
            // Each line sits 1 pixel before a cell edge, inside the gap: from x = 4 for c = 0 to x
            // = 165 for c = 7.
            p.drawLine(x, kOrigin - 1, x, kOrigin + 6 * kStep - 2);
        }
        for (int r = 0; r <= 6; ++r) {
            const int y = kOrigin + r * kStep - 1;
            p.drawLine(kOrigin - 1, y, kOrigin + 7 * kStep - 2, y);
        }
        // The highlight is matched by text, and each day number appears once per month, so exactly
        // the cell for m_day is highlighted.
        const QString selected = QString::number(m_picker->m_day);
        for (int c = 0; c < 7; ++c) {
            for (int r = 0; r < 6; ++r) {
                const QString &t = m_picker->m_cells[c][r];
                if (t.isEmpty())
                    continue;
                const QRect cell = m_picker->cellRect(c, r);
                if (t == selected) {
                    p.fillRect(cell, palette().color(QPalette::Highlight));
                    p.setPen(palette().color(QPalette::HighlightedText));
                } else {
                    p.setPen(palette().color(QPalette::Text));
                }
                p.drawText(cell, Qt::AlignCenter, t);
            }
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint pos = event->position().toPoint();
        if (pos.x() < kOrigin || pos.y() < kOrigin)
            return;
        // For example, x = 74 gives c = 3 with offset 0. x = 72 gives c = 2 with offset 21, which
        // is not below kCell, so the click is ignored.
        const int c = (pos.x() - kOrigin) / kStep;
        const int r = (pos.y() - kOrigin) / kStep;
        // Clicks on the lines between cells do nothing.
        if (c >= 7 || r >= 6 || (pos.x() - kOrigin) % kStep >= kCell || (pos.y() - kOrigin) % kStep >= kCell)
            return;
        // Clicks on empty cells before the 1st or after the last day are ignored by selectCell.
        m_picker->selectCell(c, r);
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const int c = columnAt(help->pos().x());
            if (c >= 0)
                QToolTip::showText(help->globalPos(), QString::fromUtf8(kDayNames[c]), this);
            else
                QToolTip::hideText();
            // The event counts as handled either way, so the tooltip is hidden outside the
            // columns.
            return true;
        }
        return QWidget::event(event);
    }

private:
    Date_Picker *m_picker;
};

Date_Picker::Date_Picker(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Date_Picker"));
    setWindowTitle(QStringLiteral(" Calendario"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);

    m_number = new QLabel(QStringLiteral("0"), this);
    m_number->setObjectName(QStringLiteral("Label1"));
    m_number->hide();
    m_system = new QCheckBox(this);
    m_system->setObjectName(QStringLiteral("Check1"));
    m_system->hide();

    m_months = new QListWidget(this);
    m_months->setObjectName(QStringLiteral("List1"));
    for (const char *name : kMonths)
        m_months->addItem(QString::fromUtf8(name));
    m_months->setFixedWidth(110);

    m_yearBox = new QLineEdit(this);
    m_yearBox->setObjectName(QStringLiteral("Text1"));
    m_yearBox->setMaxLength(4);
    m_yearBox->setFixedWidth(60);
    soloCifre(m_yearBox);
    auto *up = new QToolButton(this);
    up->setObjectName(QStringLiteral("UpDown1Up"));
    up->setArrowType(Qt::UpArrow);
    auto *down = new QToolButton(this);
    down->setObjectName(QStringLiteral("UpDown1Down"));
    down->setArrowType(Qt::DownArrow);
    auto *updown = new QVBoxLayout;
    updown->setSpacing(0);
    updown->addWidget(up);
    updown->addWidget(down);

    m_grid = new DateGrid(this);
    auto *headings = new QHBoxLayout;
    headings->setContentsMargins(kOrigin, 0, 0, 0);
    headings->setSpacing(0);
    for (int c = 0; c < 7; ++c) {
        auto *h = new QLabel(QString::fromUtf8(kDayLetters[c]), this);
        h->setObjectName(QStringLiteral("Label2(%1)").arg(c));
        h->setAlignment(Qt::AlignCenter);
        h->setFixedWidth(kStep);
        h->setToolTip(QString::fromUtf8(kDayNames[c]));
        if (c == 0) {
            QPalette p = h->palette();
            p.setColor(QPalette::WindowText, Qt::red);
            h->setPalette(p);
        }
        headings->addWidget(h);
    }
    headings->addStretch();

    m_dateBox = new QLineEdit(this);
    m_dateBox->setObjectName(QStringLiteral("Text2"));
    m_dateBox->setReadOnly(true);
    m_dateBox->setAlignment(Qt::AlignCenter);

    m_conferma = new QPushButton(QStringLiteral("Conferma"), this);
    m_conferma->setObjectName(QStringLiteral("cmdConferma"));
    m_chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    m_chiudi->setObjectName(QStringLiteral("cmdChiudi"));

    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(m_yearBox);
    yearRow->addLayout(updown);
    yearRow->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(yearRow);
    left->addWidget(m_months);
    auto *right = new QVBoxLayout;
    right->addLayout(headings);
    right->addWidget(m_grid);
    right->addWidget(m_dateBox);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_conferma);
    buttons->addWidget(m_chiudi);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    // showMonth blocks this signal when it changes the row itself, and re-choosing the month
    // already shown does nothing. Any other month choice starts from day 1.
    connect(m_months, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row + 1 != m_month)
            showMonth(m_year, row + 1, 1);
    });
    connect(m_yearBox, &QLineEdit::textChanged, this, &Date_Picker::yearTyped);
    connect(up, &QToolButton::clicked, this, [this] { stepYear(+1); });
    connect(down, &QToolButton::clicked, this, [this] { stepYear(-1); });
    connect(m_conferma, &QPushButton::clicked, this, &Date_Picker::conferma);
    connect(m_chiudi, &QPushButton::clicked, this, &QDialog::reject);

    QDate today = QDate::currentDate();
    // The fallback when the system gives an invalid date is 1 January of kFirstYear.
    if (!today.isValid()) {
        MessageBox::plain(this, QStringLiteral("Errore "), QStringLiteral("Non riesco a leggere la data!!!"));
        today = QDate(kFirstYear, 1, 1);
    }
    showMonth(today.year(), today.month(), today.day());
}

void Date_Picker::setNumber(int number)
{
    m_number->setText(QString::number(number));
}

int Date_Picker::number() const
{
    return m_number->text().toInt();
}

void Date_Picker::setSystemMode(bool on)
{
    m_system->setChecked(on);
}

bool Date_Picker::systemMode() const
{
    return m_system->isChecked();
}

// Returns 0 for a month outside 1–12, and 29 for February when bisestile says the year is a leap
// year.
int Date_Picker::monthLength(int year, int month)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && bisestile(year) ? 29 : lengths[month - 1];
}

void Date_Picker::showMonth(int year, int month, int day)
{
    m_year = year;
    // The month is clamped first, so monthLength is at least 28 and the day's clamp has a real
    // upper bound. For example, showMonth(2023, 2, 31) selects 28 February.
    m_month = std::clamp(month, 1, 12);
    m_day = std::clamp(day, 1, monthLength(m_year, m_month));
    {
        // Without blocking, setText and setCurrentRow would call yearTyped and the month handler
        // back, and the month would be shown again from day 1.
        const QSignalBlocker b1(m_yearBox);
        const QSignalBlocker b2(m_months);
        // The text is replaced only when it differs, so a year the operator has just typed is left
        // as it is.
        if (m_yearBox->text() != QString::number(m_year))
            m_yearBox->setText(QString::number(m_year));
        m_months->setCurrentRow(m_month - 1);
    }
    redraw();
}

void Date_Picker::redraw()
{
    for (auto &column : m_cells)
        for (auto &cell : column)
            cell.clear();
    // Sunday first: Qt numbers Monday 1 ... Sunday 7.
    const int first = QDate(m_year, m_month, 1).dayOfWeek() % 7;
    const int length = monthLength(m_year, m_month);
    for (int d = 1; d <= length; ++d) {
        const int slot = first + d - 1;
        // Slots past the month's last day keep the empty text set above, and painting and clicks
        // skip them.
        m_cells[slot % 7][slot / 7] = QString::number(d);
    }
    m_dateBox->setText(data::fmt::formatDate(selectedDate()));
    m_grid->update();
}

QString Date_Picker::cellText(int col, int row) const
{
    // Out-of-range cells read as empty, so selectCell ignores them.
    if (col < 0 || col >= 7 || row < 0 || row >= 6)
        return QString();
    return m_cells[col][row];
}

// The number of non-empty cells, which after redraw equals the month's length.
int Date_Picker::daysShown() const
{
    int n = 0;
    for (const auto &column : m_cells)
        for (const auto &cell : column)
            n += cell.isEmpty() ? 0 : 1;
    return n;
}

QRect Date_Picker::cellRect(int col, int row) const
{
    // This is the same geometry the click test uses: cell (2, 1) is the 21×21 square at (51, 28).
    return QRect(kOrigin + col * kStep, kOrigin + row * kStep, kCell, kCell);
}

QWidget *Date_Picker::dayGrid() const
{
    return m_grid;
}

void Date_Picker::selectCell(int col, int row)
{
    const QString t = cellText(col, row);
    if (t.isEmpty())
        return;
    // Only the day changes; the month and year stay as shown.
    m_day = t.toInt();
    m_dateBox->setText(data::fmt::formatDate(selectedDate()));
    m_grid->update();
}

void Date_Picker::yearTyped(const QString &text)
{
    // Only a complete four-digit year is acted on; shorter text left while typing is ignored.
    if (text.size() != 4)
        return;
    const int year = text.toInt();
    if (year < kFirstYear || year > kLastYear) {
        MessageBox::warning(this, QStringLiteral("Invalid Year Selected"),
                            QStringLiteral("Valid range is (2000 - 2100)"));
        m_yearBox->setText(QString::number(kFirstYear)); // comes back here and draws 2000
        return;
    }
    // A new year keeps the month and starts from day 1.
    if (year != m_year)
        showMonth(year, m_month, 1);
}

void Date_Picker::stepYear(int delta)
{
    // At either end of the range the step is clamped back to the same year, so the month and day
    // stay as they are.
    const int year = std::clamp(m_year + delta, kFirstYear, kLastYear);
    if (year != m_year)
        showMonth(year, m_month, 1);
}

void Date_Picker::conferma()
{
    const QDate date = selectedDate();
    if (systemMode()) {
        const QString refusal = platform::desktop::setSystemDate(date);
        if (!refusal.isEmpty())
            MessageBox::critical(this, QStringLiteral("Tarvio 1.1"),
                                 QStringLiteral("IMPOSSIBILE CAMBIARE LA DATA DEL COMPUTER\n\n") + refusal);
    }
    // Unlike the clock, the date is written to the caller in system mode too, even after a refused
    // change.
    pickers::writeDate(number(), date);
    accept();
}

} // namespace ui
