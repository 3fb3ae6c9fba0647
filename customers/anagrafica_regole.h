#pragma once

#include <QColor>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

// Small rules shared by the two source files of the customer registry window.
namespace customers::anagrafica {

// The five date boxes, and the four of them with the key filter.
inline bool isDateBox(int i)
{
    return i == 6 || i == 11 || i == 15 || i == 16 || i == 18;
}

inline bool isFilteredDateBox(int i)
{
    return i == 6 || i == 11 || i == 15 || i == 16;
}

// Light yellow while entering, light red while modifying.
inline QColor giallo()
{
    return QColor(0xFF, 0xFF, 0xC0);
}

inline QColor rosso()
{
    return QColor(0xFF, 0xC0, 0xC0);
}

inline void setBase(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

inline void resetBase(QWidget *w)
{
    w->setPalette(QPalette());
}

// Printable character of a key press, or a null QChar for keys that do not type anything.
inline QChar typed(QKeyEvent *k)
{
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    const QString t = k->text();
    if (t.size() != 1 || !t.at(0).isPrint())
        return {};
    return t.at(0);
}

inline bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

inline bool isLetterAZ(QChar c)
{
    const QChar u = c.toUpper();
    return u >= u'A' && u <= u'Z';
}

} // namespace customers::anagrafica
