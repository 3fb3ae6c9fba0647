/*
 * Shows a document's PDF in a window that owns the temporary folder holding the file. apri creates
 * that folder under the word processor's work folder and writes the PDF there on a worker thread
 * through inAttesa, then builds and shows the window. The constructor loads the file into a
 * QPdfDocument and shows it in a QPdfView. stampa and salva both use that same file, while
 * modifica goes back to the filled document. The destructor detaches and closes the PDF before the
 * members, m_cartella included, are destroyed.
 */
#include "ui/anteprima_documento.h"

#include "platform/printer_choice.h"
#include "ui/attesa.h"
#include "ui/clessidra.h"
#include "ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString kTitolo = QStringLiteral("Anteprima");

QPushButton *pulsante(QWidget *parent, const char *nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(QLatin1String(nome));
    return b;
}

} // namespace

Anteprima_documento::Anteprima_documento(Dati dati, const QString &pdf,
                                         std::unique_ptr<QTemporaryDir> cartella, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dati(std::move(dati)), m_pdf(pdf), m_cartella(std::move(cartella))
{
    setObjectName(QStringLiteral("Anteprima_documento"));
    // Closing the window runs the destructor, and m_cartella's destructor then removes the folder
    // and the PDF in it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Anteprima - ") + m_dati.titolo);

    m_documento = new QPdfDocument(this);
    m_documento->load(m_pdf);
    m_vista = new QPdfView(this);
    m_vista->setObjectName(QStringLiteral("VistaPdf"));
    m_vista->setPageMode(QPdfView::PageMode::MultiPage);
    m_vista->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_vista->setDocument(m_documento);

    auto *pulsanti = new QHBoxLayout;
    auto *cmdStampa = pulsante(this, "cmdStampa", QStringLiteral("Stampa"));
    auto *cmdSalva = pulsante(this, "cmdSalva", QStringLiteral("Salva"));
    pulsanti->addWidget(cmdStampa);
    pulsanti->addWidget(cmdSalva);
    connect(cmdStampa, &QPushButton::clicked, this, &Anteprima_documento::stampa);
    connect(cmdSalva, &QPushButton::clicked, this, &Anteprima_documento::salva);
    // Without a LibreOffice that has windows, editing would start an invisible word processor.
    if (platform::wp::haFinestre()) {
        auto *cmdModifica = pulsante(this, "cmdModifica", QStringLiteral("Modifica in LibreOffice"));
        pulsanti->addWidget(cmdModifica);
        connect(cmdModifica, &QPushButton::clicked, this, &Anteprima_documento::modifica);
    }
    pulsanti->addStretch();
    auto *cmdChiudi = pulsante(this, "cmdChiudi", QStringLiteral("Chiudi"));
    pulsanti->addWidget(cmdChiudi);
    connect(cmdChiudi, &QPushButton::clicked, this, &QWidget::close);

    auto *l = new QVBoxLayout(this);
    l->addLayout(pulsanti);
    l->addWidget(m_vista, 1);
    resize(820, 960);
}

Anteprima_documento::~Anteprima_documento()
{
    // The view lets go of the file before its folder is removed.
    m_vista->setDocument(nullptr);
    // Member destructors run after this body, so by the time m_cartella removes the folder the
    // document is already closed.
    m_documento->close();
}

Anteprima_documento *Anteprima_documento::apri(QWidget *parent, Dati dati)
{
    // The parent folder must exist before QTemporaryDir can create its folder inside it.
    QDir().mkpath(platform::wp::cartellaLavoro());
    auto cartella = std::make_unique<QTemporaryDir>(
        QDir(platform::wp::cartellaLavoro()).filePath(QStringLiteral("tarvio-anteprima-XXXXXX")));
    // Thrown before any wait window appears, and nothing has been written yet.
    if (!cartella->isValid())
        throw platform::wp::Error(QStringLiteral("Impossibile creare la cartella dell'anteprima in %1.")
                                      .arg(platform::wp::cartellaLavoro()));
    const QString pdf = cartella->filePath(QStringLiteral("anteprima.pdf"));
    // `doc` refers into `dati` and is captured by reference. `dati` is moved into the window only
    // after inAttesa has returned, so the worker never reads a moved-from document.
    const platform::wp::Documento &doc = dati.documento;
    // An exception from salvaCome on the worker is thrown again here. The window is then never
    // built, and the unique_ptr removes the folder.
    inAttesa(parent, QStringLiteral("Preparazione dell'anteprima in corso..."),
             [&] { platform::wp::salvaCome(doc, pdf, platform::wp::Formato::Pdf); });
    auto *w = new Anteprima_documento(std::move(dati), pdf, std::move(cartella), parent);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void Anteprima_documento::stampa()
{
    // The name is read once, so the confirmation names the same printer the job was sent to.
    const QString stampante = platform::printers::currentName();
    try {
        // The hourglass lives only inside the try, so the normal cursor is back before any message
        // box appears.
        Clessidra c;
        platform::wp::stampaPdf(m_pdf, stampante, m_dati.copie, m_dati.titolo);
    } catch (const platform::wp::Error &e) {
        MessageBox::critical(this, kTitolo, e.message());
        return;
    }
    MessageBox::information(this, kTitolo, QStringLiteral("Inviato alla stampante %1").arg(stampante));
}

void Anteprima_documento::salva()
{
    const QString percorso = FileDialog::getSaveFileName(
        this, QStringLiteral("Salva in PDF"), m_dati.propostaPdf, QStringLiteral("PDF Files (*.pdf)"));
    if (percorso.isEmpty())
        return;
    // The PDF on screen is the one saved: no second conversion, and a file already there is replaced
    // only once the copy is whole.
    QFile in(m_pdf);
    QSaveFile out(percorso);
    // Comparing the bytes written with the file size catches a short write. Without commit,
    // QSaveFile discards its temporary file, so a file already at `percorso` stays as it was.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
        out.write(in.readAll()) != in.size() || !out.commit()) {
        MessageBox::critical(
            this, kTitolo,
            QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(percorso)));
        return;
    }
    MessageBox::information(this, kTitolo,
                            QStringLiteral("Salvato in %1").arg(QDir::toNativeSeparators(percorso)));
}

void Anteprima_documento::modifica()
{
    try {
        // A failure shows a message and leaves the preview open.
        Clessidra c;
        platform::wp::mostra(m_dati.documento, m_dati.titolo);
    } catch (const platform::wp::Error &e) {
        MessageBox::critical(this, kTitolo, e.message());
    }
}

} // namespace ui
