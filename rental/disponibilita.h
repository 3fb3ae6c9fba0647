#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>

class QComboBox;
class QDateTimeEdit;
class QLabel;

namespace ui {
class FlexGrid;
}

namespace rental::prenotazioni {

// "Disponibilita": which vehicles (of a type, or of the whole fleet) are free for the whole of a
// period. The free ones come first ("Libero"), then each busy one with what holds it, one line per
// hold; the active bookings of a type in the period are listed apart, as they hold "one of" their
// type. A double click on a vehicle books it for the period.
class Disponibilita : public QDialog
{
    Q_OBJECT
public:
    // The vehicle grid's columns (the vehicle's key hidden in the last).
    enum Colonna : int {
        ColTipo = 0,
        ColMarca,
        ColModello,
        ColTarga,
        ColStato,
        ColImpegni,
        ColId,
        NumColonne,
    };

    explicit Disponibilita(QWidget *parent = nullptr);
    ~Disponibilita() override;

    // The period and type to look for, then "Cerca".
    void imposta(const QDateTime &dal, const QDateTime &al, const QString &tipo = {});
    void cerca();
    // Books the vehicle of grid row `riga` (grid numbering) for the period searched.
    void prenota(int riga);

private:
    QDateTimeEdit *m_dal = nullptr;
    QDateTimeEdit *m_al = nullptr;
    QComboBox *m_tipo = nullptr;
    ui::FlexGrid *m_veicoli = nullptr;
    ui::FlexGrid *m_perTipo = nullptr;
    QLabel *m_esito = nullptr;
    // The period of the last search: what a double click books.
    QDateTime m_cercatoDal, m_cercatoAl;
};

} // namespace rental::prenotazioni
