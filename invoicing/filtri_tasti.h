#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QString>

#include <functional>

// Small key filters of the invoice windows.
namespace invoicing::filtri {

// Discards the typed characters that `ammesso` refuses; Backspace, Enter, Tab, arrows and shortcuts
// always pass.
class FiltroCaratteri : public QObject
{
public:
    FiltroCaratteri(QObject *box, std::function<bool(QChar)> ammesso) : QObject(box), m_ammesso(std::move(ammesso))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const QString t = k->text();
        if (t.isEmpty() || !t.at(0).isPrint())
            return false;
        for (QChar c : t) {
            if (!m_ammesso(c))
                return true;
        }
        return false;
    }

private:
    std::function<bool(QChar)> m_ammesso;
};

// Digits and the blank ("digits, blank and Backspace only").
inline void cifreESpazio(QObject *box)
{
    new FiltroCaratteri(box, [](QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' '); });
}

} // namespace invoicing::filtri
