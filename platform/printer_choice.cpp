/*
 * Keeps the operator's printer choice in a function-local static that overrides the system default
 * while it is not empty, and changes it through the Qt print dialog. Once setNextChoices() has
 * run, choose() takes the queued answers instead of showing the dialog.
 */
#include "platform/printer_choice.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

namespace platform::printers {

namespace {
QString &chosen()
{
    static QString name;
    return name;
}
QStringList &nextChoices()
{
    static QStringList l;
    return l;
}
bool &testHook()
{
    static bool on = false;
    return on;
}
} // namespace

QString currentName()
{
    if (!chosen().isEmpty())
        return chosen();
    return QPrinterInfo::defaultPrinterName();
}

void setCurrentName(const QString &name)
{
    chosen() = name;
}

QString choose(QWidget *parent)
{
    if (testHook()) {
        // An exhausted queue answers empty, which, like Cancel, leaves the current choice alone.
        const QString answer = nextChoices().isEmpty() ? QString() : nextChoices().takeFirst();
        if (!answer.isEmpty())
            setCurrentName(answer);
        return answer;
    }
    QPrinter printer;
    const QString current = currentName();
    if (!current.isEmpty())
        printer.setPrinterName(current);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Stampa"));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString name = printer.printerName();
    // An accepted dialog with no printer name returns empty and keeps the previous choice.
    if (!name.isEmpty())
        setCurrentName(name);
    return name;
}

void setNextChoices(const QStringList &names)
{
    testHook() = true;
    nextChoices() = names;
}

} // namespace platform::printers
