#include "ui/attesa.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace ui {

namespace {

// The wait window: no close button, and Esc does nothing, since the work cannot be taken back halfway.
class Attesa : public QDialog
{
public:
    Attesa(QWidget *parent, const QString &testo)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("Attesa"));
        setWindowTitle(QStringLiteral("Attendere"));
        setModal(true);
        auto *etichetta = new QLabel(testo, this);
        etichetta->setObjectName(QStringLiteral("Messaggio"));
        auto *barra = new QProgressBar(this);
        barra->setRange(0, 0); // busy: no fraction to show
        barra->setTextVisible(false);
        auto *l = new QVBoxLayout(this);
        l->addWidget(etichetta);
        l->addWidget(barra);
        setMinimumWidth(320);
    }

    void reject() override {}
};

} // namespace

void inAttesa(QWidget *parent, const QString &testo, const std::function<void()> &lavoro)
{
    std::exception_ptr errore;
    std::unique_ptr<QThread> t(QThread::create([&] {
        try {
            lavoro();
        } catch (...) {
            errore = std::current_exception();
        }
    }));
    Attesa finestra(parent, testo);
    QEventLoop ciclo;
    QObject::connect(t.get(), &QThread::finished, &ciclo, &QEventLoop::quit);
    t->start();
    finestra.show();
    // Only what paints and what the timers do: the operator's clicks go nowhere until the work ends.
    if (!t->isFinished())
        ciclo.exec();
    t->wait();
    finestra.hide();
    if (errore)
        std::rethrow_exception(errore);
}

} // namespace ui
