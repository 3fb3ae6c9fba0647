#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace invoicing {

// `Nuovo_Cliente_Fattura`, "Nuovo Cliente": enters invoice customers one after the other.
class NuovoClienteFattura : public QDialog
{
    Q_OBJECT
public:
    explicit NuovoClienteFattura(QWidget *parent = nullptr);

    // "Conferma": inserts the customer; false (message shown, nothing stored) without a name.
    bool nuovo_cliente_fattura();

    QLineEdit *campo(int i) const { return m_campi[i]; }

signals:
    void clienteInserito();

private:
    // Cliente, Via, Città, Prov, Cap, Telefono, Partita Iva, Cod. Fiscale, Cod. univoco, E-Mail, Iban
    QLineEdit *m_campi[11] = {};
    QCheckBox *m_privacy = nullptr;
};

} // namespace invoicing
