#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace calendar {

// The new-entry dialog `Assegna_appuntamento` (caption "Lista Clienti"): the day in `Label1`, the
// "Dettaglio" box `Text1`, the slot list `List1`, the "Motivo" box `Combo1`, buttons `cmdConferma`
// and `cmdChiudi`. Accepted once the entries are written.
class Assegna_appuntamento : public QDialog
{
    Q_OBJECT
public:
    // `giorno` "dd/mm/yyyy"; `fasce` the hour labels of the selected rows, top to bottom (empty for a
    // selection made upward).
    Assegna_appuntamento(QWidget *parent, const QString &giorno, const QStringList &fasce);

    void conferma();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void controlla_selezione();
    void filtra_descrizione();
    void avvisoSelezione();
    bool tastoMotivo(QKeyEvent *event);

    QLabel *m_giorno;
    QLineEdit *m_dettaglio;
    QListWidget *m_fasce;
    QComboBox *m_motivo;
    QStringList m_selezione;
    bool m_aperto = false;
    bool m_cancellando = false;
};

} // namespace calendar
