/*
 * A frameless splash window that stacks a picture painted in code, the product label and the
 * business name. Each time it is shown it sizes itself to its layout, centres on its screen's
 * available area and starts a single-shot 3000 ms timer, whose timeout is passed on as
 * tempoScaduto. The business label stays empty until mostraDitta copies the name from the
 * program-wide state, so that call belongs after the state is filled.
 */
#include "app/shell/riepilogo.h"

#include "data/appstate.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace app::shell {

// Qt::SplashScreen keeps the window out of the task bar and off the normal window stacking; the
// frameless flag removes the title bar.
riepilogo::riepilogo(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("riepilogo"));
    setWindowTitle(QStringLiteral("Tarvio 1.1"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xFA));
    setPalette(pal);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    // The picture is painted once here at 480x240; every coordinate in immagine is a fraction of
    // that size.
    m_image->setPixmap(immagine(QSize(480, 240)));
    m_image->setAlignment(Qt::AlignCenter);

    m_product = new QLabel(QStringLiteral("Tarvio 1.1"), this);
    m_product->setObjectName(QStringLiteral("Label1"));
    QFont f = m_product->font();
    f.setPointSize(26);
    f.setBold(true);
    m_product->setFont(f);
    m_product->setAlignment(Qt::AlignCenter);

    m_business = new QLabel(this);
    m_business->setObjectName(QStringLiteral("Label2"));
    QFont fb = m_business->font();
    fb.setPointSize(14);
    m_business->setFont(fb);
    m_business->setAlignment(Qt::AlignCenter);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(24, 24, 24, 24);
    l->addWidget(m_image);
    l->addWidget(m_product);
    l->addWidget(m_business);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(3000);
    // A coarse timer may fire up to 5% early; the splash stays its full three seconds.
    m_timer->setTimerType(Qt::PreciseTimer);
    // The timer is a child of the splash, so it is deleted with it and a timeout can never reach a
    // destroyed window.
    connect(m_timer, &QTimer::timeout, this, [this] { emit tempoScaduto(); });
}

void riepilogo::mostraDitta()
{
    // The name is read at call time; a later change to the state is not shown until this runs
    // again.
    m_business->setText(data::appstate::state().businessName);
}

void riepilogo::avviaTimer()
{
    // The guard keeps a second show or an explicit call from restarting the countdown and
    // stretching the splash past three seconds.
    if (!m_timer->isActive())
        m_timer->start();
}

void riepilogo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The size must be final before centring, or rect() would hold the size from before the
    // layout. For example, an available area of 1920x1040 has centre (959,519) and a 528x400
    // window has rect centre (263,199), so it moves to (696,320).
    adjustSize();
    // With no screen the window keeps its position but the timer still starts.
    if (const QScreen *s = screen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - rect().center());
    }
    avviaTimer();
}

QPixmap riepilogo::immagine(const QSize &size)
{
    QPixmap pm(size);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Sky and road.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x2B, 0x5C, 0x9E));
    sky.setColorAt(0.7, QColor(0x9C, 0xC3, 0xEA));
    p.fillRect(QRectF(0, 0, w, h), sky);
    // At 240 px high the road covers y 187.2 to 240 and its dashed centre line sits at 213.6.
    p.fillRect(QRectF(0, h * 0.78, w, h * 0.22), QColor(0x4A, 0x4A, 0x4F));
    p.setPen(QPen(QColor(0xF2, 0xF2, 0xF2), 4, Qt::DashLine));
    p.drawLine(QPointF(0, h * 0.89), QPointF(w, h * 0.89));

    // A car seen from the side.
    const qreal cx = w * 0.5;
    const qreal base = h * 0.80;
    QPainterPath body;
    body.moveTo(cx - w * 0.30, base - h * 0.06);
    body.lineTo(cx - w * 0.30, base - h * 0.20);
    body.quadTo(cx - w * 0.28, base - h * 0.25, cx - w * 0.20, base - h * 0.26);
    body.lineTo(cx - w * 0.12, base - h * 0.42);
    body.quadTo(cx - w * 0.10, base - h * 0.45, cx - w * 0.05, base - h * 0.45);
    body.lineTo(cx + w * 0.10, base - h * 0.45);
    body.quadTo(cx + w * 0.14, base - h * 0.45, cx + w * 0.17, base - h * 0.40);
    body.lineTo(cx + w * 0.23, base - h * 0.27);
    body.quadTo(cx + w * 0.30, base - h * 0.25, cx + w * 0.31, base - h * 0.18);
    body.lineTo(cx + w * 0.31, base - h * 0.06);
    body.closeSubpath();
    QLinearGradient paint(0, base - h * 0.45, 0, base);
    paint.setColorAt(0, QColor(0xE0, 0x3C, 0x31));
    paint.setColorAt(1, QColor(0x9E, 0x1F, 0x17));
    p.setPen(QPen(QColor(0x40, 0x10, 0x10), 2));
    p.setBrush(paint);
    p.drawPath(body);

    // Windows.
    QPainterPath glass;
    glass.moveTo(cx - w * 0.10, base - h * 0.27);
    glass.lineTo(cx - w * 0.045, base - h * 0.41);
    glass.lineTo(cx + w * 0.09, base - h * 0.41);
    glass.lineTo(cx + w * 0.16, base - h * 0.27);
    glass.closeSubpath();
    p.setBrush(QColor(0xCF, 0xE6, 0xF7));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    p.drawPath(glass);
    p.drawLine(QPointF(cx + w * 0.03, base - h * 0.41), QPointF(cx + w * 0.03, base - h * 0.27));

    // Wheels.
    for (qreal x : {cx - w * 0.18, cx + w * 0.19}) {
        p.setBrush(QColor(0x1C, 0x1C, 0x1C));
        // Both radii scale with the height, so the wheels stay round whatever the width; at 240 px
        // high they are 24 px with 10.8 px hubs.
        p.drawEllipse(QPointF(x, base - h * 0.05), h * 0.10, h * 0.10);
        p.setBrush(QColor(0xB8, 0xB8, 0xB8));
        p.drawEllipse(QPointF(x, base - h * 0.05), h * 0.045, h * 0.045);
    }
    // The painter must release the pixmap before it is returned.
    p.end();
    return pm;
}

} // namespace app::shell
