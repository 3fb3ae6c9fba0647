#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>

// Helpers every window test uses: finding a control by its objectName, answering a modal dialog.
namespace test {

// Shows `w` and makes it the active window, as the operator's window is; false when the platform
// does not activate it.
bool showActive(QWidget *w);

// Records a test failure naming the control that is not there (and the window searched).
void controlloMancante(const QObject *parent, const QString &name, const char *type);

// The control named `name` under `parent`. A missing one fails the running test with a message that
// names it; the caller then gets a stand-in of the same type (a hidden child of `parent`, gone with
// it) instead of a null pointer, so the test function runs to its end instead of crashing.
template <typename T> T *child(QObject *parent, const QString &name)
{
    if (parent) {
        if (T *c = parent->findChild<T *>(name))
            return c;
    }
    controlloMancante(parent, name, T::staticMetaObject.className());
    if constexpr (std::is_base_of_v<QWidget, T> && std::is_constructible_v<T, QWidget *>) {
        auto *w = qobject_cast<QWidget *>(parent);
        auto *standIn = new T(w);
        standIn->setObjectName(QStringLiteral("missing:") + name);
        return standIn;
    } else if constexpr (!std::is_base_of_v<QWidget, T> && std::is_constructible_v<T, QObject *>) {
        auto *standIn = new T(parent);
        standIn->setObjectName(QStringLiteral("missing:") + name);
        return standIn;
    } else {
        return nullptr;
    }
}

template <typename T> T *child(QObject *parent, const char *name)
{
    return child<T>(parent, QString::fromUtf8(name));
}

// Answers the next modal dialog: from the moment it is made it looks at the next turn of the event
// loop and then every 20 ms for an active modal widget that `accepts`, and hands that one to
// `answer`, once. It polls rather than waiting for one
// turn of the event loop because code with nested event loops (the scanner) opens its dialog later.
// When `timeoutMs` pass without such a dialog it stops; a different modal dialog found then is
// rejected so that the test goes on, and answered() stays false for the test to check.
class ModalAnswer
{
public:
    ModalAnswer(std::function<QWidget *(QWidget *)> accepts, std::function<void(QWidget *)> answer,
                const char *expected, int timeoutMs);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    bool answered() const { return m_answered; }
    // What was looked for, and what was found instead when the time ran out (for messages).
    QString failure() const { return m_failure; }

private:
    void poll();

    std::function<QWidget *(QWidget *)> m_accepts;
    std::function<void(QWidget *)> m_answer;
    QString m_expected;
    int m_timeoutMs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_answered = false;
    QString m_failure;
};

// The usual form: the next modal dialog of type T (any modal widget with T = QWidget).
//   auto modal = test::answerModal<Veicoli_aux>([&](Veicoli_aux *dlg) { ...; dlg->accept(); });
//   button->click(); // opens it with exec()
//   QVERIFY2(modal->answered(), qPrintable(modal->failure()));
template <typename T = QWidget, typename F>
std::unique_ptr<ModalAnswer> answerModal(F &&answer, int timeoutMs = 10000)
{
    return std::make_unique<ModalAnswer>(
        [](QWidget *w) -> QWidget * { return qobject_cast<T *>(w); },
        [answer = std::forward<F>(answer)](QWidget *w) mutable { answer(static_cast<T *>(w)); },
        T::staticMetaObject.className(), timeoutMs);
}

// The next modal window of type T gets `act` (read its controls, press its buttons) and is then
// closed if it is still open; seen() tells whether it came.
template <typename T> class NextModal
{
public:
    explicit NextModal(std::function<void(T *)> act = {})
        : m_answer(answerModal<T>([act = std::move(act)](T *w) {
              QPointer<T> still(w);
              if (act)
                  act(w);
              if (still && still->isVisible())
                  still->close();
          }))
    {
    }

    bool seen() const { return m_answer->answered(); }

private:
    std::unique_ptr<ModalAnswer> m_answer;
};

} // namespace test
