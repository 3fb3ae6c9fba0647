#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace app::shell {

// The splash window `riepilogo`: a picture, "Tarvio 1.1" and the business name. Its timer `Timer1`
// (3000 ms, once) emits tempoScaduto().
class riepilogo : public QWidget
{
    Q_OBJECT
public:
    explicit riepilogo(QWidget *parent = nullptr);

    // Shows the business name of the program-wide state.
    void mostraDitta();
    // Starts the timer (done by showEvent as well).
    void avviaTimer();

    // The picture, painted in code so that no file is needed.
    static QPixmap immagine(const QSize &size);

signals:
    void tempoScaduto();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_image = nullptr;
    QLabel *m_product = nullptr;
    QLabel *m_business = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace app::shell
