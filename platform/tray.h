#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QSystemTrayIcon;

namespace platform {

// The program's icon in the system tray and its notifications. Where the desktop has no tray the
// notification still reaches the operator: a small window that stays on top of the others shows it.
class Tray : public QObject
{
    Q_OBJECT
public:
    Tray(const QIcon &icon, const QString &tooltip, QObject *parent = nullptr);
    ~Tray() override;

    // Whether the notifications go through a real tray icon.
    bool hasIcon() const { return m_icon != nullptr; }
    // A notification without icon. Replaces the one still shown.
    void notifica(const QString &title, const QString &text);
    // Removes the icon (at program exit) and closes the fallback window.
    void rimuovi();

    // The fallback window ("avviso_promemoria"), null until a notification needed it.
    QWidget *finestraAvviso() const { return m_fallback; }

    // Tests: pretend the desktop has (true) or has no (false) tray; nullopt asks the desktop.
    static void setTrayAvailableForTests(std::optional<bool> available);

private:
    QSystemTrayIcon *m_icon = nullptr;
    QPointer<QWidget> m_fallback;
    QLabel *m_fallbackTitle = nullptr;
    QLabel *m_fallbackText = nullptr;
};

} // namespace platform
