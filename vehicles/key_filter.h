#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <functional>

namespace vehicles {

// Runs a function on every key press of one widget, before the widget sees it; the function returns
// true to swallow the key. Owned by the widget it watches.
class KeyFilter : public QObject
{
public:
    using Fn = std::function<bool(QKeyEvent *)>;

    static void install(QObject *target, Fn fn)
    {
        auto *f = new KeyFilter(target, std::move(fn));
        target->installEventFilter(f);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            return m_fn(static_cast<QKeyEvent *>(event));
        return QObject::eventFilter(watched, event);
    }

private:
    KeyFilter(QObject *parent, Fn fn) : QObject(parent), m_fn(std::move(fn)) {}
    Fn m_fn;
};

// Runs a function when one widget loses the focus (before the widget's own handling, which still
// runs, as do the other filters on it).
class FocusOutHook : public QObject
{
public:
    static void install(QObject *target, std::function<void()> fn)
    {
        auto *f = new FocusOutHook(target, std::move(fn));
        target->installEventFilter(f);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            m_fn();
            return false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FocusOutHook(QObject *parent, std::function<void()> fn) : QObject(parent), m_fn(std::move(fn)) {}
    std::function<void()> m_fn;
};

// The character a key press types, or a null QChar for keys that type nothing (arrows, Delete,
// function keys) and for Tab.
inline QChar typedChar(const QKeyEvent *e)
{
    const QString t = e->text();
    if (t.size() != 1 || e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Delete)
        return {};
    return t.at(0);
}

inline bool isBackspace(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Backspace;
}

inline bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace vehicles
