#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <functional>

namespace rental {

// Runs a function on the events of one kind reaching one widget, before the widget sees them; the
// function returns true to swallow the event. Owned by the widget it watches.
class EventHook : public QObject
{
public:
    using Fn = std::function<bool(QEvent *)>;

    static void install(QObject *target, QEvent::Type type, Fn fn)
    {
        target->installEventFilter(new EventHook(target, type, std::move(fn)));
    }

    // Key presses only.
    static void onKey(QObject *target, std::function<bool(QKeyEvent *)> fn)
    {
        install(target, QEvent::KeyPress,
                [fn = std::move(fn)](QEvent *e) { return fn(static_cast<QKeyEvent *>(e)); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type)
            return m_fn(event);
        return QObject::eventFilter(watched, event);
    }

private:
    EventHook(QObject *parent, QEvent::Type type, Fn fn) : QObject(parent), m_type(type), m_fn(std::move(fn))
    {
    }
    QEvent::Type m_type;
    Fn m_fn;
};

inline bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace rental
