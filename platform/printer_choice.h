#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The printer the program prints on: the system default until the operator picks another one in the
// printer-selection dialog (the status bar's printer panel). Printing code asks currentName().
namespace platform::printers {

// The chosen printer, else the system default, else an empty text (no printer installed).
QString currentName();
void setCurrentName(const QString &name);
// Opens the system printer-selection dialog on the current printer. Returns the chosen printer (and
// makes it current), or an empty text when the operator cancels.
QString choose(QWidget *parent);

// Test hook: the answers of the next choose() calls, in order; an empty text means Cancel.
void setNextChoices(const QStringList &names);

} // namespace platform::printers
