#pragma once

#include <QMainWindow>
#include <QPixmap>

#include <array>
#include <functional>

class QLabel;
class QMdiArea;
class QPushButton;

namespace app::shell {

// The main window `MDIForm1`: toolbar `Command2(0..13)`, status bar `StatusBar1` with panels
// `Panel1`..`Panel6` (and `lblArchivio`, the archive in use), and an MDI area for the child windows (customer
// registry, weekly calendar). A toolbar button is enabled only once a window is wired to it with setOpener();
// buttons 2, 4 and 5 are for the administrator alone.
class MDIForm1 : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kButtons = 14;
    static constexpr int kExitButton = 10;

    // What the options window is asked to show.
    struct OptionsRequest
    {
        int tab = 0; // 1 = "Impostazioni" (the data folder)
        bool modal = true;
        bool dataFolderMissing = false; // path label "Percorso fonte dati Rilevato:", program folder proposed
    };

    explicit MDIForm1(QWidget *parent = nullptr);
    ~MDIForm1() override;

    // The program's main window while it exists (windows that open a child window inside the frame).
    static MDIForm1 *current();

    // Wires toolbar button `index` to the code that opens its window and enables it (administrator
    // rules permitting). Index 10 (exit) is wired by the window itself.
    void setOpener(int index, std::function<void()> open);
    bool hasOpener(int index) const;
    QPushButton *button(int index) const { return m_buttons.at(static_cast<size_t>(index)); }
    // Opens the options window (status bar panel 1, missing archive or data folder at start).
    void setOptionsOpener(std::function<void(const OptionsRequest &)> open);

    QMdiArea *mdiArea() const { return m_mdi; }
    // Shows the child window named `objectName` inside the frame: the one already open (restored if
    // minimised, brought to front) or a new one from `create`. Returns it.
    QWidget *openChild(const QString &objectName, const std::function<QWidget *()> &create);

    // Before the program moves to another archive (a restore, another data folder): closes every child
    // window, each of which shows and saves rows of the archive in use by their keys. A window with
    // changes not saved is closed only if the operator agrees to lose them. False when a window stays
    // open: the archive must not change then.
    bool chiudiFinestreDati();

    // Start-up checks and status bar (screen size, nome.txt, archive and data folder, user rights,
    // opzioni.ini), then the shared database on the data folder. Call once before showing.
    void inizializza();
    // Fills the status bar from the program-wide state (panels 1, 2, 4, 5, 6).
    void aggiornaPannelli();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *obj, QEvent *event) override;

signals:
    // Double click on the empty background: the deadline grid.
    void backgroundDoubleClicked();
    // The operator confirmed the exit; every window is closed and the started processes ended.
    void exitConfirmed();

private:
    void aggiornaPulsanti();
    void pannelliDati();
    void pannelliUtente();
    void pannelloArchivio();
    void premuto(int index);
    void pannelloDoppioClic(int panel);
    void aggiornaSfondo();

    QMdiArea *m_mdi = nullptr;
    std::array<QPushButton *, kButtons> m_buttons{};
    std::array<std::function<void()>, kButtons> m_openers{};
    std::array<QLabel *, 7> m_panels{}; // 1..6
    QLabel *m_archivio = nullptr;       // the archive in use (its file or the server)
    std::function<void(const OptionsRequest &)> m_optionsOpener;
    QPixmap m_sfondo;
    bool m_sfondoCaricato = false;
};

} // namespace app::shell
