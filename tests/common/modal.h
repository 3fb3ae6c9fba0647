#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Answers the next modal window of type T that the code under test opens: once it is the active
// modal widget, `act` runs on it (read its controls, press its buttons) and, if it is still open, the
// window is closed. seen() tells whether the window was met, so a test can check it really opened.
// The watch ends with the object, so a window that never came cannot meet a later test's leftovers.
template <typename T> class NextModal
{
public:
    explicit NextModal(std::function<void(T *)> act = {})
        : m_act(std::move(act)), m_timer(std::make_unique<QTimer>())
    {
        m_timer->setInterval(5);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
            QPointer<T> w = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!w)
                return;
            m_timer->stop();
            m_seen = true;
            if (m_act)
                m_act(w);
            if (w && w->isVisible())
                w->close();
        });
        m_timer->start();
    }
    NextModal(const NextModal &) = delete;
    NextModal &operator=(const NextModal &) = delete;

    bool seen() const { return m_seen; }

private:
    std::function<void(T *)> m_act;
    std::unique_ptr<QTimer> m_timer;
    bool m_seen = false;
};
