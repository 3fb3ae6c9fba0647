#pragma once

#include "platform/word_processor.h"

#include <QWidget>

#include <memory>

class QPdfDocument;
class QPdfView;
class QPushButton;
class QTemporaryDir;

namespace ui {

// A produced document (a contract, a fine notice) shown as the PDF that will print, in a window of
// its own: "Stampa" sends that PDF to the program's printer, "Salva" writes it where the operator
// says, and "Modifica in LibreOffice" (only when LibreOffice has windows here) opens the filled
// document for editing. The window deletes itself when closed, and its PDF with it.
class Anteprima_documento : public QWidget
{
    Q_OBJECT

public:
    struct Dati
    {
        platform::wp::Documento documento; // the filled document the PDF was made from
        QString titolo;                    // window title and print job name
        QString propostaPdf;               // the path "Salva" proposes
        int copie = 1;                     // copies "Stampa" prints
    };

    // Shows `pdf`; `cartella` (the folder holding it) goes when the window goes.
    Anteprima_documento(Dati dati, const QString &pdf, std::unique_ptr<QTemporaryDir> cartella,
                        QWidget *parent = nullptr);
    ~Anteprima_documento() override;

    // Makes the PDF of `dati.documento` while a wait window runs, then opens the preview over `parent`
    // and returns it. Throws platform::wp::Error when the PDF cannot be made; nothing is opened then.
    static Anteprima_documento *apri(QWidget *parent, Dati dati);

    const QString &pdf() const { return m_pdf; }
    QPdfDocument *documentoPdf() const { return m_documento; }

private:
    void stampa();
    void salva();
    void modifica();

    Dati m_dati;
    QString m_pdf;
    std::unique_ptr<QTemporaryDir> m_cartella;
    QPdfDocument *m_documento = nullptr;
    QPdfView *m_vista = nullptr;
};

} // namespace ui
