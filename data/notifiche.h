#pragma once

#include <QObject>

// Program-wide news about the archive, for windows that show what other subsystems write (the
// calendar shows the agreed returns that the contract windows save) without knowing them: the store
// that wrote says so here, the window that shows listens.
namespace data {

class Notifiche : public QObject
{
    Q_OBJECT
public:
    static Notifiche &istanza();

    // A contract was saved, returned, extended or deleted. Announced once the event loop runs again,
    // so a listener reads the archive after the whole operation (and its transaction) is over, and
    // several changes of one operation give one announcement.
    static void contrattiCambiati();

signals:
    void contratti();

private:
    Notifiche() = default;
    bool m_inAttesa = false;
};

} // namespace data
