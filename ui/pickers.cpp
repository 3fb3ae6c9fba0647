/*
 * Maps a caller number to the window and control that receive a picked date or time, and writes
 * the value there. dateTarget and timeTarget are fixed tables. writeDate first hands the formatted
 * text to a handler registered for the number; otherwise it writes into the box that findReceiver
 * locates, and number 14 takes the extra agreed-return path. writeTime can keep the date already
 * in its box. The apri functions run each picker modally as a stack object. Handlers live in one
 * static hash shared by register, unregister and writeDate.
 */
#include "ui/pickers.h"

#include "ui/date_picker.h"
#include "ui/orologio.h"
#include "ui/orologio_lungo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui::pickers {

namespace {

QHash<int, Handler> &handlers()
{
    // Function-local static: created on the first call, then one map for the whole program.
    static QHash<int, Handler> h;
    return h;
}

const QString kSlash = QStringLiteral("dd/MM/yyyy");
const QString kDash = QStringLiteral("dd-MM-yyyy");
const QString kHour = QStringLiteral("HH:mm");

bool isWindowLike(const QWidget *w)
{
    // A top-level window, or a widget placed directly inside an MDI sub-window, counts as a
    // window.
    return w->isWindow() || qobject_cast<QMdiSubWindow *>(w->parentWidget());
}

// Any other widget type reads as a null QString, so callers such as left(10) get an empty string.
QString textOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return QString();
}

// Returns false only for unhandled widget types. An editable combo takes the text as edit text; a
// non-editable one selects the matching item through setCurrentText.
bool setTextOf(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->setPlainText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
        c->setEditText(text);
    else if (c)
        c->setCurrentText(text);
    else
        return false;
    return true;
}

// Number 14 without a registered handler: the contract window's agreed return gets the date and
// the current hour, its clock button is enabled and its days box gets the days from the exit date.
bool writeAgreedReturn(const QDate &date)
{
    const Target t = dateTarget(14);
    QWidget *box = findReceiver(t.window, t.control);
    if (!box)
        return false;
    // The minutes are always ":00": at 14:37 the text becomes "dd/MM/yyyy 14:00", in number 14's
    // slash format.
    const QString text = date.toString(t.format) + QLatin1Char(' ') +
                         QTime::currentTime().toString(QStringLiteral("HH")) + QStringLiteral(":00");
    setTextOf(box, text);
    if (QWidget *clock = findReceiver(t.window, QStringLiteral("Command4")))
        clock->setEnabled(true);
    QWidget *exitBox = findReceiver(t.window, QStringLiteral("Text1(0)"));
    QWidget *daysBox = findReceiver(t.window, QStringLiteral("Text2(1)"));
    if (exitBox && daysBox) {
        // left(10) keeps the date part of an exit text that also holds a time. An unparseable exit
        // leaves the days box untouched, and a return before the exit gives a negative count.
        const QDate exit = QDate::fromString(textOf(exitBox).left(10), kSlash);
        if (exit.isValid())
            setTextOf(daysBox, QString::number(exit.daysTo(date)));
    }
    return true;
}

} // namespace

// Numbers 2, 9, any negative number and any number above 24 fall to the default: an empty Target,
// which writeDate treats as "no box".
Target dateTarget(int number)
{
    const QString memo = QStringLiteral("Memo_form");
    const QString maint = QStringLiteral("intervento_manutenzione");
    const QString customer = QStringLiteral("nuovo_cliente_ana");
    const QString contract = QStringLiteral("Dettaglio_noleggio");
    const QString deadlines = QStringLiteral("Scadenze");
    const QString invoice = QStringLiteral("Fattura_Elettronica");
    switch (number) {
    case 0:
        return {QStringLiteral("Veicolo_noleggio"), QStringLiteral("Label2"), kSlash};
    case 1:
        return {contract, QStringLiteral("Text1(4)"), kSlash};
    case 3: // the maintenance window's "Fino al"
        return {maint, QStringLiteral("Text2(4)"), kSlash};
    case 4:
        return {memo, QStringLiteral("Text1(0)"), kSlash};
    case 5:
        return {memo, QStringLiteral("Text2(0)"), kSlash};
    case 6:
        return {maint, QStringLiteral("Text2(1)"), kSlash};
    case 7:
        return {maint, QStringLiteral("Text1(0)"), kSlash};
    case 8:
        return {maint, QStringLiteral("Text1(1)"), kSlash};
    case 10:
        return {customer, QStringLiteral("Text1(11)"), kSlash};
    case 11:
        return {customer, QStringLiteral("Text1(15)"), kSlash};
    case 12:
        return {customer, QStringLiteral("Text1(16)"), kSlash};
    case 13:
        return {QStringLiteral("Carica_noleggi"), QStringLiteral("Text2"), kSlash};
    case 14:
        return {contract, QStringLiteral("Text1(3)"), kSlash};
    case 15:
        // This is the only date format with a time part; writeDate formats the date at midnight,
        // so the box gets "00:00".
        return {QStringLiteral("prolunga"), QStringLiteral("Text1(0)"), QStringLiteral("dd/MM/yyyy HH:mm")};
    case 16:
        return {deadlines, QStringLiteral("Text1(0)"), kSlash};
    case 17:
        return {deadlines, QStringLiteral("Text1(1)"), kSlash};
    case 18:
        return {memo, QStringLiteral("Text3(0)"), kSlash};
    case 19:
        return {memo, QStringLiteral("Text3(1)"), kSlash};
    case 20:
        return {customer, QStringLiteral("Text1(18)"), kSlash};
    case 21:
        return {invoice, QStringLiteral("Text1(23)"), kDash};
    case 22:
        return {invoice, QStringLiteral("Text1(32)"), kDash};
    case 23:
        return {invoice, QStringLiteral("Text2(0)"), kDash};
    case 24:
        return {invoice, QStringLiteral("Text1(46)"), kDash};
    default:
        return {};
    }
}

Target timeTarget(int number)
{
    const QString memo = QStringLiteral("Memo_form");
    switch (number) {
    case 0:
        return {memo, QStringLiteral("Text1(1)"), kHour};
    case 1:
        return {memo, QStringLiteral("Text2(1)"), kHour};
    case 3:
        // The box's existing date is kept and only the time replaced, and the long clock cannot
        // serve this number.
        return {QStringLiteral("Dettaglio_noleggio"), QStringLiteral("Text1(3)"), kHour, true, true};
    case 4:
        return {QStringLiteral("prolunga"), QStringLiteral("Text1(0)"), kHour, true, true};
    // kOraConsegnaFattura is 30, outside the 0–4 range the fixed numbers use.
    case kOraConsegnaFattura:
        return {QStringLiteral("Fattura_Elettronica"), QStringLiteral("Text2(1)"), kHour, false, true};
    default:
        return {};
    }
}

void registerDateHandler(int number, Handler handler)
{
    // QHash::insert replaces any handler already registered for the same number.
    handlers().insert(number, std::move(handler));
}

void unregisterDateHandler(int number)
{
    handlers().remove(number);
}

QWidget *findReceiver(const QString &window, const QString &control)
{
    if (window.isEmpty() || control.isEmpty())
        return nullptr;
    // Visible windows first: a hidden leftover of the same name must not take the value.
    QWidget *fallback = nullptr;
    // Pass 0 looks only at window-like widgets with the name; pass 1, reached only when pass 0
    // found nothing, looks at any widget with it. Within a pass, a visible owner returns at once,
    // and otherwise the first hidden match is returned at the end of the pass.
    for (int pass = 0; pass < 2; ++pass) {
        const auto widgets = QApplication::allWidgets();
        for (QWidget *w : widgets) {
            if (w->objectName() != window)
                continue;
            if (pass == 0 && !isWindowLike(w))
                continue;
            // The search is recursive by default, so the control may sit at any depth under the
            // window.
            QWidget *target = w->findChild<QWidget *>(control);
            if (!target)
                continue;
            if (w->isVisible())
                return target;
            if (!fallback)
                fallback = target;
        }
        if (fallback)
            return fallback;
    }
    return nullptr;
}

bool writeDate(int number, const QDate &date)
{
    if (!date.isValid())
        return false;
    const Target t = dateTarget(number);
    // The handler must exist and be a non-empty std::function. Number 14 keeps its date-plus-hour
    // text. Other numbers are formatted at midnight, falling back to the slash format when the
    // table gives none, because a handler may serve a number outside the table.
    if (const auto it = handlers().constFind(number); it != handlers().constEnd() && *it) {
        QString text;
        if (number == 14)
            text = date.toString(t.format) + QLatin1Char(' ') +
                   QTime::currentTime().toString(QStringLiteral("HH")) + QStringLiteral(":00");
        else
            text = QDateTime(date, QTime(0, 0)).toString(t.format.isEmpty() ? kSlash : t.format);
        (*it)(text, date);
        return true;
    }
    // Without a handler, an unknown number writes nothing.
    if (t.window.isEmpty())
        return false;
    if (number == 14)
        return writeAgreedReturn(date);
    QWidget *box = findReceiver(t.window, t.control);
    if (!box)
        return false;
    // Returns setTextOf's result, which is false when the control is not a text-holding widget.
    return setTextOf(box, QDateTime(date, QTime(0, 0)).toString(t.format));
}

bool writeTime(int number, const QString &hhmm, bool longClock)
{
    const Target t = timeTarget(number);
    // writeTime(3, "14:37", true) returns false because number 3 is short-clock only.
    if (t.window.isEmpty() || (longClock && t.shortClockOnly))
        return false;
    QWidget *box = findReceiver(t.window, t.control);
    if (!box)
        return false;
    // A box holding "dd/MM/yyyy 09:00", given "14:30", becomes "dd/MM/yyyy 14:30". A box shorter
    // than 10 characters keeps its whole text before the space.
    const QString text = t.keepDatePart ? textOf(box).left(10) + QLatin1Char(' ') + hhmm : hhmm;
    return setTextOf(box, text);
}

void apriDatePicker(QWidget *parent, int number, bool systemMode)
{
    // Number and mode are set before exec, which blocks until the dialog closes; the stack object
    // is destroyed on return.
    Date_Picker picker(parent);
    picker.setNumber(number);
    picker.setSystemMode(systemMode);
    picker.exec();
}

void apriOrologio(QWidget *parent, int number, bool systemMode)
{
    orologio clock(parent);
    clock.setNumber(number);
    clock.setSystemMode(systemMode);
    clock.exec();
}

void apriOrologioLungo(QWidget *parent, int number)
{
    // The long clock gets no system-mode setting; only the number is passed.
    orologio_lungo clock(parent);
    clock.setNumber(number);
    clock.exec();
}

} // namespace ui::pickers
