#include "rental/dettaglio_noleggio.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Placeholder until the contract window lands: it carries the hand-over boxes only, so that the
// windows opening it can be built and tested against the interface.
namespace rental {

struct Dettaglio_noleggio::Impl
{
    Mode mode = Mode::Uscita;
    QLabel *idCliente = nullptr;
    QLabel *idVeicolo = nullptr;
    QLabel *idNoleggio = nullptr;
    QLabel *banner = nullptr;
    QLabel *bannerCliente = nullptr;
    QLabel *bannerVeicolo = nullptr;
    QLineEdit *km = nullptr;
};

Dettaglio_noleggio::Dettaglio_noleggio(QWidget *parent) : QDialog(parent), d(new Impl)
{
    setObjectName(QStringLiteral("Dettaglio_noleggio"));
    setWindowTitle(QStringLiteral("Dettaglio Noleggio"));
    auto *layout = new QVBoxLayout(this);
    const auto label = [&](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromUtf8(name));
        layout->addWidget(l);
        return l;
    };
    d->idCliente = label("Label2", "?");
    d->idVeicolo = label("Label3", "?");
    d->idNoleggio = label("Label4", "ID_Noleggio");
    d->banner = label("Label8", "");
    d->bannerCliente = label("bannerCliente", "");
    d->bannerVeicolo = label("bannerVeicolo", "");
    d->km = new QLineEdit(this);
    d->km->setObjectName(QStringLiteral("Text1(2)"));
    layout->addWidget(d->km);
}

Dettaglio_noleggio::~Dettaglio_noleggio()
{
    delete d;
}

void Dettaglio_noleggio::apriNuovo(qint64 idCliente, qint64 idVeicolo, const QString &bannerCliente,
                                   const QString &bannerVeicolo, qint64 kmIniziali)
{
    d->mode = Mode::Uscita;
    d->idCliente->setText(QString::number(idCliente));
    d->idVeicolo->setText(QString::number(idVeicolo));
    d->bannerCliente->setText(bannerCliente);
    d->bannerVeicolo->setText(bannerVeicolo);
    d->km->setText(QString::number(kmIniziali));
    d->banner->setText(QStringLiteral("Uscita Veicolo"));
}

void Dettaglio_noleggio::apriContratto(qint64 idNoleggio, Mode mode, const QString &bannerCliente,
                                       const QString &bannerVeicolo, const QList<qint64> &)
{
    d->mode = mode;
    d->idNoleggio->setText(QString::number(idNoleggio));
    d->bannerCliente->setText(bannerCliente);
    d->bannerVeicolo->setText(bannerVeicolo);
    d->banner->setText(mode == Mode::Prolungamento ? QStringLiteral("Prolungamento Contratto")
                                                   : QStringLiteral("Consegna Veicolo"));
}

Dettaglio_noleggio::Mode Dettaglio_noleggio::mode() const
{
    return d->mode;
}

} // namespace rental
