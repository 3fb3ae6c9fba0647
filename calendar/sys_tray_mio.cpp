#include "calendar/sys_tray_mio.h"

#include "calendar/memo_store.h"
#include "data/appstate.h"
#include "data/clock.h"
#include "data/database.h"
#include "platform/tray.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace calendar {

namespace {

const QString kFormatoMinuto = QStringLiteral("yyyy-MM-dd HH:mm");

QDateTime minutoDi(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

QDateTime leggiUltimoControllo()
{
    QFile f(sys_tray_mio::fileUltimoControllo());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QDateTime::fromString(QString::fromUtf8(f.readAll()).trimmed(), kFormatoMinuto);
}

// Best effort: a program folder that cannot be written only means the next start looks back a
// whole day.
void scriviUltimoControllo(const QDateTime &minuto)
{
    QSaveFile f(sys_tray_mio::fileUltimoControllo());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(minuto.toString(kFormatoMinuto).toUtf8());
        f.commit();
    }
}

} // namespace

QString sys_tray_mio::fileUltimoControllo()
{
    return data::appstate::programFile(QStringLiteral("promemoria_ultimo_controllo.txt"));
}

sys_tray_mio::sys_tray_mio(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sys_tray_mio"));
    hide();
    m_testo = new QLineEdit(this);
    m_testo->setObjectName(QStringLiteral("Text1"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    m_tray = new platform::Tray(icon, data::appstate::state().businessName, this);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, &sys_tray_mio::cerca_systemtray);
    m_timer->start();
}

sys_tray_mio::~sys_tray_mio()
{
    if (m_pannello)
        m_pannello->close();
}

QString sys_tray_mio::ultimoAvviso() const
{
    return m_testo->text();
}

void sys_tray_mio::cerca_systemtray()
{
    std::optional<memo::Memo> due;
    const QDateTime adesso = data::clock::adesso();
    try {
        const auto &db = data::Database::shared();
        if (!db.isOpen())
            return;
        due = memo::promemoria(db, adesso);
    } catch (...) {
        return; // the next poll tries again
    }
    // Once a minute is enough for the next start to know what it missed.
    if (const QDateTime minuto = minutoDi(adesso); minuto != m_ultimoScritto) {
        scriviUltimoControllo(minuto);
        m_ultimoScritto = minuto;
    }
    if (!due)
        return;
    const QString text = memo::testoPromemoria(*due);
    m_testo->setText(text);
    if (data::appstate::state().balloon)
        mostraPannello(text);
    m_tray->notifica(QStringLiteral("Presta Attenzione al Messaggio!!"), text.left(255));
}

void sys_tray_mio::promemoria_persi()
{
    // The current minute is the poll's; before it, the last day, but nothing a poll already saw.
    const QDateTime finoA = minutoDi(data::clock::adesso());
    QDateTime da = finoA.addDays(-1);
    if (const QDateTime ultimo = leggiUltimoControllo(); ultimo.isValid() && ultimo.addSecs(60) > da)
        da = ultimo.addSecs(60);
    QList<memo::Memo> persi;
    try {
        const auto &db = data::Database::shared();
        if (!db.isOpen())
            return;
        persi = memo::promemoriaPersi(db, da, finoA);
    } catch (...) {
        return; // no reminder is better than a failing start
    }
    scriviUltimoControllo(finoA.addSecs(-60));
    if (persi.isEmpty())
        return;
    QStringList testi;
    for (const memo::Memo &m : std::as_const(persi))
        testi << memo::testoPromemoria(m);
    const QString text = QStringLiteral("AVVISI SCADUTI MENTRE IL PROGRAMMA ERA CHIUSO:\n\n") +
                         testi.join(QStringLiteral("\n\n"));
    m_testo->setText(text);
    if (data::appstate::state().balloon)
        mostraPannello(text);
    m_tray->notifica(QStringLiteral("Presta Attenzione al Messaggio!!"), text);
}

// The "Pannello Ausiliare": a tooltip-like panel, dark blue with yellow text, that stays up until
// the next poll replaces it or takes it away.
void sys_tray_mio::mostraPannello(const QString &text)
{
    if (m_pannello)
        m_pannello->close();
    auto *panel = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel->setObjectName(QStringLiteral("pannello_avviso"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, QColor(255, 255, 0));
    panel->setPalette(pal);
    auto *grid = new QGridLayout(panel);
    auto *icon = new QLabel(panel);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *title = new QLabel(QStringLiteral("PRESTA ATTENZIONE!!!!!"), panel);
    title->setObjectName(QStringLiteral("titolo"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *body = new QLabel(text, panel);
    body->setObjectName(QStringLiteral("testo"));
    body->setTextFormat(Qt::PlainText);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(title, 0, 1);
    grid->addWidget(body, 1, 1);
    panel->adjustSize();
    // The documented spot is three quarters of the way along each side of a 4:3 screen; on other
    // screens it falls outside, so the panel is kept within the free area of the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        const QRect all = screen->geometry();
        QPoint at(all.height() * 15 / 20 - 100, all.width() * 15 / 20);
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - panel->width())));
        at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - panel->height())));
        panel->move(at);
    }
    panel->show();
    m_pannello = panel;
    QTimer::singleShot(kPollMs, panel, &QWidget::close);
}

} // namespace calendar
