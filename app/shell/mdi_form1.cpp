#include "app/shell/mdi_form1.h"

#include <algorithm>

#include "app/shell/resolution.h"
#include "app/users/frm_login.h"
#include "data/appstate.h"
#include "data/archive.h"
#include "data/database.h"
#include "data/format.h"
#include "data/settings_files.h"
#include "platform/display.h"
#include "platform/printer_choice.h"
#include "platform/processes.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app::shell {

namespace {

const QString kTitle = QStringLiteral("Tarvio 1.1");

// Left-to-right order of the toolbar buttons on screen. The planner came last, so it keeps its index
// and sits beside "&Noleggia"; the police communications sit beside the invoicing.
constexpr std::array<int, MDIForm1::kButtons> kScreenOrder = {0, 1, 8, 12, 3, 4, 9, 2, 7, 11, 13, 5, 6, 10};

const char *const kCaptions[MDIForm1::kButtons] = {
    "&Anagrafica Clienti",
    "&Parco Veicoli",
    "&Ricerche",
    "Contratto",
    "Manutenzione",
    "Utenti",
    "&Opzioni",
    "Memo",
    "&Noleggia",
    "&Scadenze",
    "&Uscita Prog.",
    "Fatturazione",
    "Planning",
    "Ca.R.G.O.S.",
};

bool adminOnly(int index)
{
    return index == 2 || index == 4 || index == 5;
}

// The archive file is looked for without regard to case, as on the system the data folders come
// from. A folder naming an archive on the server has it there.
bool archivioPresente(const QString &folder)
{
    if (data::archive::isServerFolder(folder))
        return true;
    QDir dir(folder);
    if (!dir.exists())
        return false;
    // name filters ignore case by default
    return !dir.entryList({QString::fromLatin1(data::archive::kFileName)}, QDir::Files).isEmpty();
}

// The row of command buttons. On a narrow screen (800 pixels) the thirteen buttons do not fit in one
// row: they wrap onto a second one instead of hiding behind an overflow arrow.
class BarraComandi : public QWidget
{
public:
    explicit BarraComandi(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void aggiungi(QPushButton *b)
    {
        b->setParent(this);
        m_buttons.append(b);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return disponi(width, false); }
    QSize sizeHint() const override
    {
        int w = kMargin;
        for (QPushButton *b : m_buttons)
            w += b->sizeHint().width() + kGap;
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override
    {
        return {0, heightForWidth(width() > 0 ? width() : sizeHint().width())};
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        disponi(width(), true);
        const int h = heightForWidth(width());
        if (h != height())
            updateGeometry();
    }

private:
    static constexpr int kMargin = 4;
    static constexpr int kGap = 3;

    // Lays the buttons out left to right, wrapping at `width`; returns the height needed.
    int disponi(int width, bool apply) const
    {
        int x = kMargin;
        int y = kMargin;
        int rowHeight = 0;
        for (QPushButton *b : m_buttons) {
            const QSize hint = b->sizeHint().expandedTo(QSize(0, 34));
            if (x > kMargin && x + hint.width() > width - kMargin) {
                x = kMargin;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            if (apply)
                b->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + kGap;
            rowHeight = qMax(rowHeight, hint.height());
        }
        return y + rowHeight + kMargin;
    }

    QList<QPushButton *> m_buttons;
};

MDIForm1 *g_current = nullptr;

} // namespace

MDIForm1 *MDIForm1::current()
{
    return g_current;
}

MDIForm1::MDIForm1(QWidget *parent) : QMainWindow(parent)
{
    g_current = this;
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Tarvio- GESTIONE NOLEGGIO VEICOLI"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new BarraComandi(central);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->viewport()->installEventFilter(this);
    layout->addWidget(bar);
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);

    for (int i = 0; i < kButtons; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(kCaptions[i]), bar);
        b->setObjectName(QStringLiteral("Command2(%1)").arg(i));
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, i] { premuto(i); });
        m_buttons[static_cast<size_t>(i)] = b;
    }
    for (int i : kScreenOrder)
        bar->aggiungi(m_buttons[static_cast<size_t>(i)]);
    m_openers[kExitButton] = [this] { close(); };

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    setStatusBar(status);
    // Design texts, kept when the settings cannot be read.
    const char *const design[7] = {"", "Percorso dati", "Stampante", "", "Ditta", "Utente", "Data"};
    for (int p = 1; p <= 6; ++p) {
        auto *label = new QLabel(QString::fromUtf8(design[p]), status);
        label->setObjectName(QStringLiteral("Panel%1").arg(p));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMargin(1);
        label->installEventFilter(this);
        // Panel 3 is the spring between the data panels and the user's panels.
        status->addPermanentWidget(label, p == 3 ? 1 : 0);
        m_panels[static_cast<size_t>(p)] = label;
    }
    m_panels[3]->setFrameShape(QFrame::NoFrame);
    // Which archive this desk works on: its own file, or the one on the server several desks share.
    // A long path is cut by the frame rather than widening the window; the tooltip has it whole.
    m_archivio = new QLabel(status);
    m_archivio->setObjectName(QStringLiteral("lblArchivio"));
    m_archivio->setFrameShape(QFrame::StyledPanel);
    m_archivio->setFrameShadow(QFrame::Sunken);
    m_archivio->setMargin(1);
    m_archivio->setMinimumWidth(40);
    status->insertPermanentWidget(2, m_archivio);
    pannelloArchivio();

    aggiornaPulsanti();
}

MDIForm1::~MDIForm1()
{
    if (g_current == this)
        g_current = nullptr;
}

void MDIForm1::setOpener(int index, std::function<void()> open)
{
    if (index < 0 || index >= kButtons || index == kExitButton)
        return;
    m_openers[static_cast<size_t>(index)] = std::move(open);
    aggiornaPulsanti();
}

bool MDIForm1::hasOpener(int index) const
{
    return index >= 0 && index < kButtons && static_cast<bool>(m_openers[static_cast<size_t>(index)]);
}

void MDIForm1::setOptionsOpener(std::function<void(const OptionsRequest &)> open)
{
    m_optionsOpener = std::move(open);
}

void MDIForm1::aggiornaPulsanti()
{
    // The administrator's buttons stay closed to every other user in every case (also when the
    // start-up checks were skipped on a small screen).
    const bool admin = data::appstate::isAdministrator();
    for (int i = 0; i < kButtons; ++i) {
        QPushButton *b = m_buttons[static_cast<size_t>(i)];
        b->setEnabled(hasOpener(i) && (!adminOnly(i) || admin));
        // A closed button says why, so that it is not taken for a fault (disabled buttons show their
        // tooltip too).
        if (!hasOpener(i))
            b->setToolTip(QStringLiteral("Finestra non ancora disponibile in questa versione"));
        else if (adminOnly(i) && !admin)
            b->setToolTip(QStringLiteral("Riservato all'amministratore"));
        else
            b->setToolTip(QString());
    }
}

void MDIForm1::premuto(int index)
{
    if (!hasOpener(index) || (adminOnly(index) && !data::appstate::isAdministrator()))
        return;
    if (index == 8) {
        // Hourglass while the new-rental window loads; it goes as soon as that window's own loop runs.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer::singleShot(0, [] { QGuiApplication::restoreOverrideCursor(); });
    }
    const auto open = m_openers[static_cast<size_t>(index)]; // a copy: the opener may rewire buttons
    open();
}

QWidget *MDIForm1::openChild(const QString &objectName, const std::function<QWidget *()> &create)
{
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow *sub : subs) {
        if (sub->widget() && sub->widget()->objectName() == objectName) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            m_mdi->setActiveSubWindow(sub);
            return sub->widget();
        }
    }
    QWidget *w = create();
    if (!w)
        return nullptr;
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself (its own "Chiudi") takes its frame with it: otherwise an empty
    // frame would stay in the main window.
    connect(w, &QObject::destroyed, sub, &QMdiSubWindow::close);
    sub->show();
    // A window wider than the frame would otherwise be placed with its left edge out of sight.
    if (sub->x() < 0 || sub->y() < 0)
        sub->move(std::max(0, sub->x()), std::max(0, sub->y()));
    m_mdi->setActiveSubWindow(sub);
    return w;
}

bool MDIForm1::chiudiFinestreDati()
{
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow *sub : subs) {
        const QWidget *w = sub->widget();
        if (!w || !w->property(ui::kModificheNonSalvate).toBool())
            continue;
        if (ui::MessageBox::question(this, kTitle,
                                     QStringLiteral("LA FINESTRA \"%1\" HA MODIFICHE NON SALVATE.\r"
                                                    "CAMBIANDO ARCHIVIO ANDRANNO PERSE.\r"
                                                    "CHIUDERLA COMUNQUE?")
                                         .arg(w->windowTitle())) != ui::MessageBox::Yes)
            return false;
    }
    QList<QPointer<QMdiSubWindow>> closing;
    for (QMdiSubWindow *sub : subs)
        closing << sub;
    for (const auto &sub : std::as_const(closing))
        if (sub)
            sub->close();
    return std::none_of(closing.cbegin(), closing.cend(),
                        [](const QPointer<QMdiSubWindow> &sub) { return sub && !sub->isHidden(); });
}

void MDIForm1::pannelliDati()
{
    const auto &st = data::appstate::state();
    m_panels[1]->setText(QLatin1Char(' ') + st.dataFolder.left(30).toUpper() + QLatin1Char(' '));
    QString business = st.businessName;
    if (business.size() > 30)
        business = business.left(30) + QStringLiteral(".....");
    m_panels[4]->setText(QLatin1Char(' ') + business + QLatin1Char(' '));
    const QString printer = platform::printers::currentName();
    m_panels[2]->setText(printer.isEmpty() ? QStringLiteral("Nessuna stampante") : printer);
}

void MDIForm1::pannelliUtente()
{
    m_panels[5]->setText(QLatin1Char(' ') + data::appstate::state().userName + QLatin1Char(' '));
    m_panels[6]->setText(data::fmt::formatDate(QDate::currentDate()));
}

void MDIForm1::pannelloArchivio()
{
    const QString testo = data::archive::describe(data::Database::shared());
    m_archivio->setText(QLatin1Char(' ') + testo + QLatin1Char(' '));
    m_archivio->setToolTip(testo);
}

void MDIForm1::aggiornaPannelli()
{
    pannelliDati();
    pannelliUtente();
    pannelloArchivio();
}

void MDIForm1::inizializza()
{
    auto &st = data::appstate::state();

    bool checks = true;
    const QSize screen = platform::display::screenSize();
    if (screen == QSize(640, 480)) {
        if (ui::MessageBox::question(
                this, kTitle,
                QStringLiteral("ATTENZIONE!! Questo programma richiede una risoluzione grafica "
                               "di 800 x 600") +
                    QLatin1Char('\r') + QStringLiteral("Vuoi che cambio per te la risoluzione?"),
                ui::MessageBox::Information) == ui::MessageBox::Yes)
            cambiaRisoluzione(this, 800, 600);
        else
            checks = false;
    }

    if (checks) {
        QStringList values;
        const bool nomeLetto =
            data::settings::readValues(data::appstate::dataFile(QStringLiteral("nome.txt")), values);
        if (nomeLetto) {
            if (!values.isEmpty())
                st.windowTitle = values.value(0);
            if (values.size() > 1)
                st.businessName = values.value(1);
            pannelliDati();

            if (!archivioPresente(st.dataFolder)) {
                ui::MessageBox::information(
                    this, QStringLiteral("CONTROLLO"),
                    QStringLiteral(
                        "ARCHIVIO NON TROVATO SU QUESTO PERCORSO, CONTROLLARE PERCORSO E FONTE DATI "));
                if (m_optionsOpener)
                    m_optionsOpener(OptionsRequest{0, false, false});
            }
        } else if (st.dataFolder.isEmpty() || !QDir(st.dataFolder).exists()) {
            ui::MessageBox::critical(this, QStringLiteral("SELEZIONE PERCORSO DATI"),
                                     QStringLiteral("PERCORSO FONTE DATI NON TROVATA"));
            if (m_optionsOpener)
                m_optionsOpener(OptionsRequest{1, false, true});
        }

        pannelliUtente();

        // A missing or unreadable opzioni.ini leaves the reminder balloon off.
        QStringList lines;
        st.balloon =
            data::settings::readLines(data::appstate::dataFile(QStringLiteral("opzioni.ini")), lines) &&
            !lines.isEmpty() && data::settings::textToYesNo(lines.first());
        // The hidden tray window with the reminder poll is started by its own module once it exists.
    }
    aggiornaPulsanti();

    // Load: the shared connection on the data folder's archive; a missing file stops here silently
    // (the message above has already been shown).
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        users::openSharedDatabase();
    } catch (const data::EngineError &) {
    }
    QGuiApplication::restoreOverrideCursor();
    pannelloArchivio();
    QCursor::setPos(15, 30);
}

void MDIForm1::pannelloDoppioClic(int panel)
{
    if (panel == 1) {
        if (m_optionsOpener)
            m_optionsOpener(OptionsRequest{1, true, false});
    } else if (panel == 2) {
        const QString chosen = platform::printers::choose(this);
        if (!chosen.isEmpty())
            m_panels[2]->setText(chosen);
    }
}

void MDIForm1::aggiornaSfondo()
{
    if (!m_sfondoCaricato) {
        m_sfondoCaricato = true;
        m_sfondo.load(data::appstate::dataFile(QStringLiteral("sfondo.bmp")));
    }
    if (m_sfondo.isNull())
        return; // plain background
    const QSize size = m_mdi->viewport()->size();
    if (size.isEmpty())
        return;
    m_mdi->setBackground(QBrush(m_sfondo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

bool MDIForm1::eventFilter(QObject *obj, QEvent *event)
{
    if (obj == m_mdi->viewport()) {
        if (event->type() == QEvent::Resize)
            aggiornaSfondo();
        else if (event->type() == QEvent::MouseButtonDblClick) {
            const auto *me = static_cast<QMouseEvent *>(event);
            if (!m_mdi->viewport()->childAt(me->position().toPoint())) {
                emit backgroundDoubleClicked();
                return true;
            }
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int p = 1; p <= 6; ++p)
            if (obj == m_panels[static_cast<size_t>(p)]) {
                pannelloDoppioClic(p);
                return true;
            }
    }
    return QMainWindow::eventFilter(obj, event);
}

void MDIForm1::closeEvent(QCloseEvent *event)
{
    if (ui::MessageBox::question(
            this, kTitle, QStringLiteral("CONFERMI L'USCITA DEFINITIVA DAL PROGRAMMA? ") + QLatin1Char('\r'),
            ui::MessageBox::Information) != ui::MessageBox::Yes) {
        event->ignore();
        return;
    }
    m_mdi->closeAllSubWindows();
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w != this && w->isVisible())
            w->close();
    // Only the word-processor processes this program started; never every process of that name.
    platform::processes::terminateStarted();
    event->accept();
    emit exitConfirmed();
}

} // namespace app::shell
