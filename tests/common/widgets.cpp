/*
 * Reports a control that cannot be found and answers modal dialogs by polling. A ModalAnswer
 * starts its clock and a 20 ms timer when it is built. Each poll looks at the application's active
 * modal widget, and the first one that m_accepts takes is handed to m_answer, after which polling
 * stops. When m_timeoutMs pass first, polling stops with a message in m_failure, and any other
 * modal dialog then open is closed.
 */
#include "tests/common/widgets.h"

#include <QApplication>
#include <QTest>

namespace test {

bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    // Returns false when the window does not become active within the default wait of
    // qWaitForWindowActive.
    return QTest::qWaitForWindowActive(w);
}

void controlloMancante(const QObject *parent, const QString &name, const char *type)
{
    const QString where =
        parent ? QStringLiteral("%1 \"%2\"")
                     .arg(QString::fromUtf8(parent->metaObject()->className()), parent->objectName())
               : QStringLiteral("nessuna finestra");
    const QString message =
        QStringLiteral("missing control %1 \"%2\" in %3").arg(QString::fromUtf8(type), name, where);
    // qFail only records the failure, with no return from the test function, so child() carries on
    // and hands back an object of the asked type.
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}

ModalAnswer::ModalAnswer(std::function<QWidget *(QWidget *)> accepts, std::function<void(QWidget *)> answer,
                         const char *expected, int timeoutMs)
    : m_accepts(std::move(accepts)), m_answer(std::move(answer)), m_expected(QString::fromUtf8(expected)),
      m_timeoutMs(timeoutMs)
{
    m_failure = QStringLiteral("no modal %1 was opened").arg(m_expected);
    m_timer.setInterval(20);
    // The timer is a member, and it is also the context of the single-shot call below, so no poll
    // can run after the ModalAnswer is destroyed.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_clock.start();
    m_timer.start();
    // The first look at the very next turn of the event loop, as a dialog that closes itself soon
    // after it opens would otherwise be missed.
    QTimer::singleShot(0, &m_timer, [this] {
        if (m_timer.isActive())
            poll();
    });
}

ModalAnswer::~ModalAnswer() = default;

void ModalAnswer::poll()
{
    QWidget *active = QApplication::activeModalWidget();
    // m_accepts returns the widget cast to the wanted type, or null. A modal of another type is
    // therefore not answered, only waited past until the time runs out.
    if (QWidget *dialog = active ? m_accepts(active) : nullptr) {
        m_timer.stop();
        // The timer is stopped and the state is set before m_answer runs, because the answer may
        // close the dialog or spin event loops in which another poll would otherwise fire.
        m_answered = true;
        m_failure.clear();
        m_answer(dialog);
        return;
    }
    // With a timeout of 200 ms, the polls at about 0, 20, … 180 ms return here. The first poll at
    // or after 200 ms ends the wait.
    if (m_clock.elapsed() < m_timeoutMs)
        return;
    m_timer.stop();
    if (active) {
        m_failure =
            QStringLiteral("expected a modal %1, found %2 \"%3\"")
                .arg(m_expected, QString::fromUtf8(active->metaObject()->className()), active->windowTitle());
        // Closed so that the exec() that opened it returns and the test can report.
        if (auto *d = qobject_cast<QDialog *>(active))
            d->reject();
        else
            active->close();
    } else {
        // Nothing modal was open at the end, so the message gives the time that was waited.
        m_failure = QStringLiteral("no modal %1 was opened within %2 ms").arg(m_expected).arg(m_timeoutMs);
    }
}

} // namespace test
