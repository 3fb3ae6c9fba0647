/*
 * Shows notifications through a system tray icon when the desktop has a tray, and otherwise
 * through one reusable always-on-top window built on the first notification. The constructor
 * chooses the path once; notifica() either hands the message to the icon or fills and places the
 * fallback window, and rimuovi() takes down both.
 */
#include "platform/tray.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace platform {

namespace {
// When set, overrides the desktop's answer for Tray objects built afterwards; only the constructor
// reads it.
std::optional<bool> g_trayForTests;
}

void Tray::setTrayAvailableForTests(std::optional<bool> available)
{
    g_trayForTests = available;
}

Tray::Tray(const QIcon &icon, const QString &tooltip, QObject *parent) : QObject(parent)
{
    // Decided once per object: a tray that appears later is not picked up.
    const bool available = g_trayForTests.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    if (available) {
        m_icon = new QSystemTrayIcon(icon, this);
        m_icon->setToolTip(tooltip);
        m_icon->show();
    }
}

Tray::~Tray()
{
    rimuovi();
}

void Tray::notifica(const QString &title, const QString &text)
{
    if (m_icon) {
        m_icon->showMessage(title, text, QSystemTrayIcon::NoIcon);
        return;
    }
    // The window deletes itself on close and m_fallback is a QPointer, so after a close it is null
    // and the next notification builds a new window with new labels.
    if (!m_fallback) {
        auto *w = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        w->setObjectName(QStringLiteral("avviso_promemoria"));
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        auto *layout = new QVBoxLayout(w);
        m_fallbackTitle = new QLabel(w);
        m_fallbackTitle->setObjectName(QStringLiteral("titolo"));
        QFont bold = m_fallbackTitle->font();
        bold.setBold(true);
        m_fallbackTitle->setFont(bold);
        m_fallbackText = new QLabel(w);
        m_fallbackText->setObjectName(QStringLiteral("testo"));
        m_fallbackText->setWordWrap(true);
        // Plain text, so markup in a notification is shown as typed.
        m_fallbackText->setTextFormat(Qt::PlainText);
        auto *close = new QPushButton(QStringLiteral("Chiudi"), w);
        close->setObjectName(QStringLiteral("chiudi"));
        QObject::connect(close, &QPushButton::clicked, w, &QWidget::close);
        layout->addWidget(m_fallbackTitle);
        layout->addWidget(m_fallbackText);
        layout->addWidget(close, 0, Qt::AlignRight);
        w->setMinimumWidth(320);
        m_fallback = w;
    }
    m_fallback->setWindowTitle(title);
    m_fallbackTitle->setText(title);
    m_fallbackText->setText(text);
    // Sized before placement, so the offsets below use the size that fits the new text.
    m_fallback->adjustSize();
    // Bottom right of the screen, where the tray's own notifications appear.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        // Example: an available area ending at x 1919, y 1039 and a window of 320 by 100 puts its
        // top left corner at 1583, 891.
        m_fallback->move(free.right() - m_fallback->width() - 16, free.bottom() - m_fallback->height() - 48);
    }
    m_fallback->show();
    m_fallback->raise();
}

void Tray::rimuovi()
{
    if (m_icon) {
        m_icon->hide();
        // Deleting rather than only hiding leaves hasIcon() false, and later notifications go to
        // the fallback window.
        delete m_icon;
        m_icon = nullptr;
    }
    // Through WA_DeleteOnClose this also deletes the window.
    if (m_fallback)
        m_fallback->close();
}

} // namespace platform
