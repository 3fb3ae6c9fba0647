/*
 * Runs the "Scansione" dialog in three tabs: a scanner acquisition shown in a preview, a front and
 * back picked from image files, and image files copied into the Fotos folder. A scan goes through
 * a temporary BMP that is loaded into m_buffer and then deleted. "Conferma" passes m_buffer to the
 * registry window's front or back slot, chosen by that window's second-scan check, and sets its
 * scansione_acquisita flag, which the window reads after exec returns to set the slot's path.
 * Picked files reach the registry window at once through impostaFileCaricato. Each call into the
 * registry window is skipped when m_cliente is null.
 */
#include "customers/frm_scanner.h"

#include "customers/customer_store.h"
#include "customers/nuovo_cliente_ana.h"
#include "data/appstate.h"
#include "platform/scanner.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace customers {

namespace {

// Title of the error boxes raised by the two scanner buttons, the missing-library message
// included.
const QString kErrore = QStringLiteral("Scanner Interface Error");

// Gives each button an object name so it can be found by name with findChild.
QPushButton *bottone(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// An image box of fixed 220×150 size; setScaledContents stretches any loaded picture to exactly
// that size, so the aspect ratio is not kept.
QLabel *immagine(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFixedSize(220, 150);
    l->setScaledContents(true);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

} // namespace

// The same path is written by the scanner, then read and deleted by cmdScanImage_Click.
QString frmScanner::fileTemporaneo()
{
    return data::appstate::programFile(QStringLiteral("VBScanInterface.bmp"));
}

// Any code outside the five listed gets the default text, with the number itself put in at %1.
QString frmScanner::messaggioErrore(int code)
{
    switch (code) {
    case platform::Scanner::ScanFailed:
        return QStringLiteral("Scan failed.  (This may happen if the user canceled the scan dialog.)");
    case platform::Scanner::TempFileAccess:
        return QStringLiteral(
            "Temporary file access error.  This can be caused when running on a system with limited "
            "access rights.  Please enable admin rights and try again.");
    case platform::Scanner::DeviceBusy:
        return QStringLiteral(
            "Unable to acquire DIB lock.  Please make sure no other programs are accessing the "
            "scanner.  If the problem persists, reboot and try again.");
    case platform::Scanner::SaveFailed:
        return QStringLiteral(
            "Scan successful, but temporary file save failed.  Is it possible that your hard drive "
            "is full (or almost full)?");
    case platform::Scanner::UnknownError:
        return QStringLiteral("Unknown error occurred.");
    default:
        return QStringLiteral(
                   "The scanner returned an error code that wasn't specified in the SANE scanner support "
                   "documentation (code %1).")
            .arg(code);
    }
}

// Shown by both scanner buttons when the constructor found no scanner support; the two file tabs
// need none.
QString frmScanner::messaggioLibreriaMancante()
{
    return QStringLiteral(
               "The scanner/digital camera interface (the SANE scanner support) was marked as missing upon "
               "program initialization.") +
           QStringLiteral("\n\n") +
           QStringLiteral("To enable scanner support, please install the SANE scanner support of your system "
                          "(libsane) and reload the program.");
}

// Without an explicit parent the dialog is parented to the registry window it reports to.
frmScanner::frmScanner(nuovo_cliente_ana *cliente, QWidget *parent)
    : QDialog(parent ? parent : cliente), m_cliente(cliente)
{
    setObjectName(QStringLiteral("frmScanner"));
    setWindowTitle(QStringLiteral("Scansione"));

    auto *main = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    main->addWidget(m_tabs);

    // Tab 1: scanning.
    auto *scan = new QWidget(m_tabs);
    auto *sl = new QHBoxLayout(scan);
    m_area = new QScrollArea(scan);
    m_area->setFixedSize(340, 420);
    // Created without a parent: setWidget hands it to the scroll area, which owns it from then on.
    m_anteprima = new QLabel;
    m_anteprima->setObjectName(QStringLiteral("picScan"));
    m_anteprima->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The fit-to-box size, 20 pixels smaller than the 340×420 scroll area in each direction;
    // mostraAnteprima returns the label to it whenever fitting is chosen.
    m_dimensioneAnteprima = QSize(320, 400);
    m_anteprima->resize(m_dimensioneAnteprima);
    m_area->setWidget(m_anteprima);
    sl->addWidget(m_area);
    auto *side = new QVBoxLayout;
    auto *select = bottone(QStringLiteral("Step 1: Sleziona lo Scanner (opzionale)"),
                           QStringLiteral("cmdSelectScanner"), scan);
    auto *note =
        new QLabel(QStringLiteral("(Se lo scanner non viene selezionato manualmente verrà usato quello di "
                                  "default del sistema)"),
                   scan);
    note->setWordWrap(true);
    auto *acquire = bottone(QStringLiteral("Step 2: Scansiona"), QStringLiteral("cmdScanImage"), scan);
    auto *options = new QGroupBox(QStringLiteral("Opzioni:"), scan);
    auto *ol = new QVBoxLayout(options);
    m_ridimensiona =
        new QRadioButton(QStringLiteral("Ridimensiona immagine in base al riquadro a sinistra"), options);
    m_ridimensiona->setObjectName(QStringLiteral("Option1(0)"));
    m_originale = new QRadioButton(QStringLiteral("Immagine di grandezza originale"), options);
    m_originale->setObjectName(QStringLiteral("Option1(1)"));
    // Fitting is the default. The choice is read only when a scan arrives (mostraAnteprima), so
    // changing it afterwards does not redraw the preview.
    m_ridimensiona->setChecked(true);
    ol->addWidget(m_ridimensiona);
    ol->addWidget(m_originale);
    m_successo = new QLabel(QStringLiteral("Immagine acquisita con Successo"), scan);
    m_successo->setObjectName(QStringLiteral("lblSuccesso"));
    // Hidden until a scan loads; cmdScanImage_Click hides it again at the start of every try.
    m_successo->setVisible(false);
    auto *ok = bottone(QStringLiteral("Conferma"), QStringLiteral("Command1(0)"), scan);
    auto *close = bottone(QStringLiteral("Chiudi"), QStringLiteral("Command1(1)"), scan);
    side->addWidget(select);
    side->addWidget(note);
    side->addWidget(acquire);
    side->addWidget(options);
    side->addWidget(m_successo);
    side->addStretch();
    side->addWidget(ok);
    side->addWidget(close);
    sl->addLayout(side);
    m_tabs->addTab(scan, QStringLiteral(" Scansiona"));

    // Tab 2: documents from files.
    auto *docs = new QWidget(m_tabs);
    auto *dl = new QGridLayout(docs);
    dl->addWidget(new QLabel(QStringLiteral("Fronte"), docs), 0, 0);
    dl->addWidget(new QLabel(QStringLiteral("Retro"), docs), 0, 1);
    m_fronte = immagine(QStringLiteral("imgFronte"), docs);
    m_retro = immagine(QStringLiteral("imgRetro"), docs);
    dl->addWidget(m_fronte, 1, 0);
    dl->addWidget(m_retro, 1, 1);
    auto *loadFront = bottone(QStringLiteral("Carica Fronte"), QStringLiteral("Command2(0)"), docs);
    auto *loadBack = bottone(QStringLiteral("Carica Retro"), QStringLiteral("Command2(1)"), docs);
    dl->addWidget(loadFront, 2, 0);
    dl->addWidget(loadBack, 2, 1);
    m_percorsoFronte = new QLabel(docs);
    m_percorsoFronte->setObjectName(QStringLiteral("lblFronte"));
    m_percorsoFronte->setVisible(false);
    m_percorsoRetro = new QLabel(docs);
    m_percorsoRetro->setObjectName(QStringLiteral("lblRetro"));
    m_percorsoRetro->setVisible(false);
    auto *docOk = bottone(QStringLiteral("Conferma"), QStringLiteral("Command3(1)"), docs);
    auto *docClose = bottone(QStringLiteral("Chiudi"), QStringLiteral("Command3(0)"), docs);
    auto *db = new QHBoxLayout;
    db->addStretch();
    db->addWidget(docOk);
    db->addWidget(docClose);
    dl->addLayout(db, 3, 0, 1, 2);
    m_tabs->addTab(docs, QStringLiteral(" Carica documenti"));

    // Tab 3: copying files into Fotos.
    auto *copy = new QWidget(m_tabs);
    auto *cl = new QGridLayout(copy);
    // Entry i uses grid rows 2i for its heading and 2i+1 for its path box and browse button: rows
    // 0–1 for the front, 2–3 for the back. The copy button takes row 4, and row 5 absorbs the
    // spare height.
    for (int i = 0; i < 2; ++i) {
        cl->addWidget(new QLabel(i == 0 ? QStringLiteral("Fronte") : QStringLiteral("Retro"), copy), 2 * i,
                      0);
        m_copia[i] = new QLineEdit(copy);
        m_copia[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        cl->addWidget(m_copia[i], 2 * i + 1, 0);
        auto *browse = bottone(QStringLiteral("Sfoglia"), QStringLiteral("Command5(%1)").arg(i), copy);
        cl->addWidget(browse, 2 * i + 1, 1);
        // i is captured by value, so each browse button fills its own box.
        connect(browse, &QPushButton::clicked, this, [this, i] { sfoglia(i); });
    }
    auto *doCopy = bottone(QStringLiteral("Copia File"), QStringLiteral("Command4"), copy);
    cl->addWidget(doCopy, 4, 0, 1, 2);
    cl->setRowStretch(5, 1);
    m_tabs->addTab(copy, QStringLiteral(" Copia File"));

    connect(select, &QPushButton::clicked, this, &frmScanner::seleziona_scanner);
    connect(acquire, &QPushButton::clicked, this, &frmScanner::cmdScanImage_Click);
    connect(ok, &QPushButton::clicked, this, &frmScanner::conferma_scansione);
    // Chiudi on the scan tab only rejects: an acquired image that was not confirmed is not passed
    // on.
    connect(close, &QPushButton::clicked, this, &frmScanner::reject);
    connect(loadFront, &QPushButton::clicked, this, [this] { carica(false); });
    connect(loadBack, &QPushButton::clicked, this, [this] { carica(true); });
    // Conferma on the documents tab just accepts, because carica already handed each file over
    // when it was picked.
    connect(docOk, &QPushButton::clicked, this, &frmScanner::accept);
    connect(docClose, &QPushButton::clicked, this, &frmScanner::chiudi_documenti);
    connect(doCopy, &QPushButton::clicked, this, &frmScanner::copia_file);

    // Form_Load: start the scanner support; without it the file tabs still work.
    m_scanner = std::make_unique<platform::Scanner>();
    // Checked once here; every later scanner action tests this flag instead of the library.
    m_disponibile = m_scanner->isAvailable();
    if (!m_disponibile)
        ui::MessageBox::critical(
            this, QStringLiteral("Scanner library missing"),
            QStringLiteral("Unfortunately, this program was unable to start the SANE scanner "
                           "support necessary for scanning.  Please ensure that the SANE scanner "
                           "support (libsane) is installed, then restart the program.  Thanks!"));
    m_tabs->setCurrentIndex(0);
}

frmScanner::~frmScanner() = default;

// Needs the scanner support; without it only the library-missing message is shown.
void frmScanner::seleziona_scanner()
{
    if (!m_disponibile) {
        ui::MessageBox::critical(this, kErrore, messaggioLibreriaMancante());
        return;
    }
    m_scanner->selectImageSource(this);
}

// Flow: hide the success label, refuse without scanner support, acquire into the temporary file,
// load it as BMP, delete the file, keep the image in m_buffer and show the preview.
void frmScanner::cmdScanImage_Click()
{
    m_successo->setVisible(false);
    if (!m_disponibile) {
        ui::MessageBox::critical(this, kErrore, messaggioLibreriaMancante());
        return;
    }
    // The scanner keeps the window responsive while it reads: a second press meanwhile is ignored.
    if (m_inCorso)
        return;
    // m_inCorso is cleared as soon as acquireToFilename returns, whatever its result.
    m_inCorso = true;
    const QString temp = fileTemporaneo();
    // Any result other than Ok stops here with the matching text from messaggioErrore.
    const int result = m_scanner->acquireToFilename(this, temp);
    m_inCorso = false;
    if (result != platform::Scanner::Ok) {
        ui::MessageBox::critical(this, kErrore, messaggioErrore(result));
        return;
    }
    QImage image;
    const bool loaded = image.load(temp, "BMP");
    // The temporary file is deleted whether or not the load worked, so no scan stays on disk.
    QFile::remove(temp);
    if (!loaded) {
        // A file that cannot be read as BMP is reported with the save-failed text.
        ui::MessageBox::critical(this, kErrore, messaggioErrore(platform::Scanner::SaveFailed));
        return;
    }
    m_buffer = image;
    // m_acquisita stays true for the rest of the dialog's life: after a later failed scan,
    // Conferma still passes on the previous m_buffer.
    m_acquisita = true;
    mostraAnteprima();
    m_successo->setVisible(true);
    activateWindow();
}

void frmScanner::mostraAnteprima()
{
    if (m_buffer.isNull())
        return;
    // Original size: the label grows to the image and the scroll area scrolls it, e.g. a 2480×3508
    // scan gives a label of that size.
    if (m_originale->isChecked()) {
        m_anteprima->resize(m_buffer.size());
        m_anteprima->setPixmap(QPixmap::fromImage(m_buffer));
    } else {
        // The whole scan shrunk (or stretched) into the preview's own area, smoothly.
        m_anteprima->resize(m_dimensioneAnteprima);
        m_anteprima->setPixmap(QPixmap::fromImage(
            m_buffer.scaled(m_dimensioneAnteprima, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    m_anteprima->update();
}

// The slot is decided by the registry window's second-scan check (Retro when checked), not by
// anything chosen here. Without an acquisition it only accepts.
void frmScanner::conferma_scansione()
{
    if (m_acquisita && m_cliente) {
        m_cliente->impostaScansione(
            m_cliente->secondaScansione() ? nuovo_cliente_ana::Retro : nuovo_cliente_ana::Fronte, m_buffer);
        m_cliente->scansione_acquisita = true;
    }
    accept();
}

// Starts in the program folder's Fotos; cancelling gives an empty path and changes nothing. The
// picked file is shown in this tab's box and its path is kept in a hidden label. It is then handed
// to the registry window, which also drops any scan held for that slot.
void frmScanner::carica(bool retro)
{
    const QString start = QDir(data::appstate::programFolder()).filePath(QStringLiteral("Fotos"));
    const QString filter =
        QStringLiteral("Immagine Bitmap (*.bmp);;Immagine JPeg (*.jpg *.jpeg);;Immagine Gif (*.gif);;"
                       "Files di Immagini (*.bmp *.jpg *.jpeg *.gif);;Tutti i Files (*)");
    const QString path = ui::FileDialog::getOpenFileName(
        this, retro ? QStringLiteral("Carica Retro") : QStringLiteral("Carica Fronte"), start, filter);
    if (path.isEmpty())
        return;
    QPixmap pix(path);
    (retro ? m_retro : m_fronte)->setPixmap(pix);
    (retro ? m_percorsoRetro : m_percorsoFronte)->setText(path);
    if (m_cliente)
        m_cliente->impostaFileCaricato(retro ? nuovo_cliente_ana::Retro : nuovo_cliente_ana::Fronte, path);
}

// Clears only the registry window's two image boxes; the paths already handed over by carica stay
// in its slots.
void frmScanner::chiudi_documenti()
{
    if (m_cliente)
        m_cliente->pulisciImmagini();
    reject();
}

// Cancelling writes an empty path into the box, which copia_file then skips.
void frmScanner::sfoglia(int riga)
{
    const QString path = ui::FileDialog::getOpenFileName(
        // The documented "C:\" has no counterpart here: the shared start (the data folder).
        this, QStringLiteral("Sfoglia"), QString(),
        QStringLiteral("JPG Files (*.jpg);;JPEG Files (*.jpeg);;BMP Files (*.bmp);;All Files (*)"));
    m_copia[riga]->setText(path);
}

// Copies each non-empty box into Fotos under its own file name, e.g. a/b/doc.jpg becomes
// Fotos/doc.jpg. Reporting any failure is left to ui::copiaFile.
void frmScanner::copia_file()
{
    const QString folder = cartellaFoto();
    for (QLineEdit *e : m_copia) {
        const QString source = e->text().trimmed();
        if (source.isEmpty())
            continue;
        ui::copiaFile(source, folder + QFileInfo(source).fileName(), this);
    }
}

} // namespace customers
