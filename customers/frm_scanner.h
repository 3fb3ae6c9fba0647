#pragma once

#include <QDialog>
#include <QImage>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;

namespace platform {
class Scanner;
}

namespace customers {

class nuovo_cliente_ana;

// "Scansione": acquires the images of a customer's identity document for the registry, from a
// scanner (SANE) or from image files, and copies image files into the data folder's Fotos. Opened
// modally by the registry's "Scannerizza/Carica"; hands its result to that window.
class frmScanner : public QDialog
{
    Q_OBJECT
public:
    explicit frmScanner(nuovo_cliente_ana *cliente, QWidget *parent = nullptr);
    ~frmScanner() override;

    bool scannerDisponibile() const { return m_disponibile; }
    // The full-resolution image of the last acquisition of this visit (null before one).
    QImage picBuffer() const { return m_buffer; }

    // The temporary file the scanner writes (program folder + "VBScanInterface.bmp").
    static QString fileTemporaneo();

    // Result code of an acquisition to its message (title "Scanner Interface Error").
    static QString messaggioErrore(int code);
    static QString messaggioLibreriaMancante();

    // The buttons' work (also driven by the tests).
    void seleziona_scanner();
    void cmdScanImage_Click();
    void conferma_scansione();
    void carica(bool retro);
    void chiudi_documenti();
    void sfoglia(int riga);
    void copia_file();

private:
    void mostraAnteprima();

    nuovo_cliente_ana *m_cliente;
    std::unique_ptr<platform::Scanner> m_scanner;
    bool m_disponibile = false;
    bool m_acquisita = false;
    bool m_inCorso = false;
    QImage m_buffer;
    QSize m_dimensioneAnteprima;

    QTabWidget *m_tabs = nullptr;
    QScrollArea *m_area = nullptr;
    QLabel *m_anteprima = nullptr;
    QRadioButton *m_ridimensiona = nullptr;
    QRadioButton *m_originale = nullptr;
    QLabel *m_successo = nullptr;
    QLabel *m_fronte = nullptr;
    QLabel *m_retro = nullptr;
    QLabel *m_percorsoFronte = nullptr;
    QLabel *m_percorsoRetro = nullptr;
    QLineEdit *m_copia[2] = {};
};

} // namespace customers
