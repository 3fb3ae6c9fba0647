#pragma once

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

// The date and time pickers. The caller names, by a number, the box the chosen value goes to; on
// "Conferma" the picker writes it there (found among the open windows by objectName), on "Chiudi"
// nothing is written.
namespace ui::pickers {

// Opens Date_Picker modally for caller number `number`. `systemMode`: the confirmed date also
// becomes the computer's date (through the platform layer).
void apriDatePicker(QWidget *parent, int number, bool systemMode = false);
// Opens the short clock (`orologio`) or the long one (`orologio_lungo`).
void apriOrologio(QWidget *parent, int number, bool systemMode = false);
void apriOrologioLungo(QWidget *parent, int number);

// The number the invoice window uses for its delivery hour (not in the fixed table).
inline constexpr int kOraConsegnaFattura = 30;

// A window whose number needs more than writing one box (number 14 recomputes days) registers a
// handler; it runs instead of the plain write. The handler receives the formatted text.
using Handler = std::function<void(const QString &text, const QDate &date)>;
void registerDateHandler(int number, Handler handler);
void unregisterDateHandler(int number);

// Where a number writes: window objectName, control objectName, date format ("dd/MM/yyyy",
// "dd-MM-yyyy", ...). Empty window for an unknown number.
struct Target
{
    QString window;
    QString control;
    QString format;
    // Time numbers that keep the date already in the box: its first 10 characters + " " + time.
    bool keepDatePart = false;
    // Time numbers that only the short clock serves.
    bool shortClockOnly = false;
};
Target dateTarget(int number);
Target timeTarget(int number);

// What "Conferma" does with a value, shared by the three pickers (and usable by tests): runs the
// registered handler of the number, or writes the text into the receiving box. Returns false when
// the number names no box or the box is not open.
bool writeDate(int number, const QDate &date);
bool writeTime(int number, const QString &hhmm, bool longClock = false);
// The receiving control of a window: the top-level (or MDI child) window with objectName `window`,
// then its descendant with objectName `control`. Null when either is missing.
QWidget *findReceiver(const QString &window, const QString &control);

} // namespace ui::pickers
