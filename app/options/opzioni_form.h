#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace app::options {

class SchedaCargos;

// "Opzioni Programma" (`opzioni_form`): tabs `SSTab1` — backup copy and restore, data folder and
// names with printer and screen, receipt heading lines, counters, the margin between two rentals and
// system date/time, business name; then the police platform's settings and credentials.
// Every save acts at once; the window tells the operator what happened. The plain work is in
// copie_sicurezza, cartella_dati and opzioni_store.
class opzioni_form : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *kRete = "Rete";

    explicit opzioni_form(QWidget *parent = nullptr);

    // Shows tab `tab` (0 " Utilità " .. 4 " Cancellazione", 5 "Ca.R.G.O.S.").
    void mostraScheda(int tab);
    // The start-up found no data folder: the path box proposes the program folder, wholly selected and
    // focused, under "Percorso fonte dati Rilevato:", and the names cannot be saved until a data folder
    // is in use.
    void proponiCartellaProgramma();

    // --- the buttons' work, also for whoever drives the window ---
    void copia();         // "&Copia"
    void ripristina();    // "&Ripristina"
    void salvaPercorso(); // "&Salva" of the data folder
    void scegli_cartella_dati();

    // Runs before "&Ripristina" or "&Salva" of the data folder moves the program to another archive;
    // false (a window with changes the operator keeps) leaves the archive in use as it is.
    void setPrimaDelCambio(std::function<bool()> primaDelCambio)
    {
        m_primaDelCambio = std::move(primaDelCambio);
    }

signals:
    // The data folder, the names or the printer changed: the main window refreshes its status bar.
    void impostazioniCambiate();

private:
    void costruisci();
    QWidget *schedaUtilita();
    QWidget *schedaImpostazioni();
    QWidget *schedaIntestazione();
    QWidget *schedaParametri();
    QWidget *schedaCancellazione();

    void carica();
    void mostraCopia();
    void caricaIntestazione();
    void caricaContatori();
    void schedaCambiata(int tab);
    void destinazioneScelta(int index);
    bool scegli_cartella_copia();
    // On an archive on the server: says where its copies are made and returns true (nothing done).
    bool copieSulServer();
    QString cartellaCopia(bool chiedi);
    void eseguiCopia();
    void salvaNomi();
    void scegliStampante();
    void risoluzioneScelta(int index);
    void mostraRisoluzione();
    void salvaIntestazione();
    void salvaContatore(int i);
    void caricaMargine();
    void salvaMargine();
    void salvaDitta();

    std::function<bool()> m_primaDelCambio;
    QTabWidget *m_tab = nullptr;
    bool m_aperturaDalProgramma = false;
    // tab 0
    QComboBox *m_destinazioni = nullptr;
    QLineEdit *m_sorgente = nullptr;
    QLineEdit *m_destinazione = nullptr;
    QString m_cartellaRete;
    // tab 1
    QLabel *m_etichettaPercorso = nullptr;
    QLineEdit *m_percorso = nullptr;
    QLabel *m_archivio = nullptr; // the archive in use: the file in the folder, or the server
    QLineEdit *m_nomi[2] = {};
    QPushButton *m_salvaNomi = nullptr;
    QLabel *m_risoluzione = nullptr;
    QComboBox *m_risoluzioni = nullptr;
    // tab 2
    QLineEdit *m_righe[5] = {};
    QLabel *m_idSettaggi = nullptr;
    // tab 3
    QLineEdit *m_contatori[3] = {};
    QLineEdit *m_opzioni[3] = {};
    QCheckBox *m_pannello = nullptr;
    QLabel *m_separatore = nullptr;
    QSpinBox *m_margine = nullptr; // minutes kept free after every rental and booking
    // tab 4
    QLineEdit *m_ditta = nullptr;
    // tab 5
    SchedaCargos *m_cargos = nullptr;
};

} // namespace app::options
