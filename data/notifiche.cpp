/*
 * Turns any number of contract-change calls into one queued contratti() signal, sent by the
 * program's single Notifiche.
 */
#include "data/notifiche.h"

#include <QMetaObject>

namespace data {

Notifiche &Notifiche::istanza()
{
    static Notifiche n;
    return n;
}

void Notifiche::contrattiCambiati()
{
    Notifiche &n = istanza();
    if (n.m_inAttesa)
        return;
    n.m_inAttesa = true;
    QMetaObject::invokeMethod(
        &n,
        [&n] {
            // Cleared before emitting, so a change that a listener makes queues a new
            // announcement.
            n.m_inAttesa = false;
            emit n.contratti();
        },
        Qt::QueuedConnection);
}

} // namespace data
