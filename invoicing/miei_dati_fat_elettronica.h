#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace invoicing {

// `Miei_dati_fat_elettronica`, "Dati Cedente Fatt. Elettronica": the issuer's data, one row of
// Ragione_Sociale_ditta. Accepted after a save, so that the editor reloads its issuer fields.
class MieiDatiFatElettronica : public QDialog
{
    Q_OBJECT
public:
    explicit MieiDatiFatElettronica(QWidget *parent = nullptr);

    // "Salva" after its confirmation; true when the row was written.
    bool salva();
    QLineEdit *campo(int i) const { return m_campi[i]; }

private:
    void carica();

    // Ragione_Sociale, Indirizzo, Citta, Cap, Provincia, Nazione, Partita_Iva
    QLineEdit *m_campi[7] = {};
    qint64 m_id = -1;
};

} // namespace invoicing
