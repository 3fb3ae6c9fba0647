#pragma once

#include "rental/fine_notice.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace rental {

// "Intestazione": the heading of a traffic fine (who contested it, its number and protocol, the town
// and the date), the copies and the output of the driver-data communication. "Conferma" hands the six
// texts to the producer the contract list gives it, then closes.
class Aggiugi_a_volo : public QDialog
{
    Q_OBJECT
public:
    enum class Uscita { Stampa = 0, Pdf = 1, Anteprima = 2, Salva = 3 };
    using Produci = std::function<void(const multa::Intestazione &, Uscita, int copie)>;

    explicit Aggiugi_a_volo(Produci produci, QWidget *parent = nullptr);

    Uscita uscita() const;
    int copie() const;

private:
    void conferma();

    Produci m_produci;
    std::array<QLineEdit *, 6> m_box{};
    std::array<QRadioButton *, 4> m_opzioni{};
    QLabel *m_copie = nullptr;
};

} // namespace rental
