#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QTimer;

namespace platform {
class Tray;
}

namespace calendar {

// The hidden tray window `sys_tray_mio`: the program's icon in the tray (tooltip: the business name),
// the last reminder in `Text1`, and the poll `Timer1` that every 10 seconds looks for a memo due in
// the current minute. Never shown itself; lives from the main window's start to the program's end.
class sys_tray_mio : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 10000;

    explicit sys_tray_mio(QWidget *parent = nullptr);
    ~sys_tray_mio() override;

    platform::Tray *tray() const { return m_tray; }
    QTimer *timer() const { return m_timer; }
    QString ultimoAvviso() const;
    // The "Pannello Ausiliare" panel while it is up (objectName "pannello_avviso"), else null.
    QWidget *pannello() const { return m_pannello; }

    // The poll: announces the first memo due now. Never fails: an unreadable memo table is no reminder.
    void cerca_systemtray();
    // At start: announces together the reminders of the last day whose minute went by while the
    // program was closed (since the last minute a poll looked at, kept in the program folder).
    void promemoria_persi();

    // The file of the program folder that keeps the last minute the polls looked at.
    static QString fileUltimoControllo();

private:
    void mostraPannello(const QString &text);

    platform::Tray *m_tray;
    QLineEdit *m_testo;
    QTimer *m_timer;
    QPointer<QWidget> m_pannello;
    QDateTime m_ultimoScritto;
};

} // namespace calendar
