/*
 * Lets the operator browse, add and rename the program's users and change their passwords, one row
 * at a time. The rows are loaded into m_rows, and m_pos indexes the one shown, or is -1 when there
 * are none; the navigator buttons move m_pos through vaiA. nuovo and modifica set m_adding or
 * m_changing and unlock the boxes. salva then writes through addUser or changeUser, ends the edit
 * with fineModifica, reloads the rows and moves to the saved name. These two flags also decide
 * which buttons are enabled and whether the focused boxes turn yellow.
 */
#include "app/users/utente.h"

#include "app/users/frm_login.h"
#include "data/database.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"
#include "ui/routines.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace app::users {

namespace {
const QString kTitle = QStringLiteral("Tarvio 1.1");
}

utente::utente(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("utente"));
    setWindowTitle(QStringLiteral("Utente"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *frame = new QGroupBox(QStringLiteral("[IMMISSIONE UTENTE]"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("Text1(0)"));
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("Text1(1)"));
    m_password->setEchoMode(QLineEdit::Password);
    m_show = new QCheckBox(QStringLiteral("Visiona Password"), frame);
    m_show->setObjectName(QStringLiteral("Check1"));
    auto *l0 = new QLabel(QStringLiteral("Nome utente"), frame);
    l0->setObjectName(QStringLiteral("Label1(0)"));
    auto *l1 = new QLabel(QStringLiteral("Password"), frame);
    l1->setObjectName(QStringLiteral("Label1(1)"));
    auto *fg = new QGridLayout(frame);
    fg->addWidget(l0, 0, 0);
    fg->addWidget(m_name, 0, 1);
    fg->addWidget(l1, 1, 0);
    fg->addWidget(m_password, 1, 1);
    fg->addWidget(m_show, 2, 1);
    m_name->setMinimumWidth(220);

    // The record navigator: first, previous, next, last and the position caption.
    m_nav = new QFrame(this);
    m_nav->setObjectName(QStringLiteral("Data1"));
    m_nav->setFrameShape(QFrame::StyledPanel);
    auto *nl = new QHBoxLayout(m_nav);
    nl->setContentsMargins(2, 2, 2, 2);
    const char *navNames[4] = {"Data1Primo", "Data1Precedente", "Data1Successivo", "Data1Ultimo"};
    const char *navTexts[4] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        m_navButtons[i] = new QPushButton(QString::fromLatin1(navTexts[i]), m_nav);
        m_navButtons[i]->setObjectName(QString::fromLatin1(navNames[i]));
        m_navButtons[i]->setAutoDefault(false);
        m_navButtons[i]->setFixedWidth(32);
    }
    m_navCaption = new QLabel(m_nav);
    m_navCaption->setObjectName(QStringLiteral("Data1Caption"));
    m_navCaption->setAlignment(Qt::AlignCenter);
    nl->addWidget(m_navButtons[0]);
    nl->addWidget(m_navButtons[1]);
    nl->addWidget(m_navCaption, 1);
    nl->addWidget(m_navButtons[2]);
    nl->addWidget(m_navButtons[3]);
    // The positions asked for may fall outside the list, and vaiA clamps them: with 3 rows at
    // position 0, "<" asks for -1 and stays at 0, and ">" at position 2 asks for 3 and stays at 2.
    connect(m_navButtons[0], &QPushButton::clicked, this, [this] { vaiA(0); });
    connect(m_navButtons[1], &QPushButton::clicked, this, [this] { vaiA(m_pos - 1); });
    connect(m_navButtons[2], &QPushButton::clicked, this, [this] { vaiA(m_pos + 1); });
    connect(m_navButtons[3], &QPushButton::clicked, this, [this] { vaiA(rowCount() - 1); });

    // The order matters: aggiornaNavigatore enables m_cmd[0] (Nuovo) and m_cmd[2] (Modifica) by
    // index.
    const char *captions[4] = {"&Nuovo", "&Salva", "&Modifica", "&Chiudi"};
    auto *bl = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_cmd[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_cmd[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        m_cmd[i]->setAutoDefault(false);
        bl->addWidget(m_cmd[i]);
    }
    connect(m_cmd[0], &QPushButton::clicked, this, [this] { nuovo(); });
    connect(m_cmd[1], &QPushButton::clicked, this, [this] { salva(); });
    connect(m_cmd[2], &QPushButton::clicked, this, [this] { modifica(); });
    connect(m_cmd[3], &QPushButton::clicked, this, [this] { chiudi(); });

    connect(m_show, &QCheckBox::toggled, this, [this](bool on) {
        // Only what is being typed is ever in the box, never the stored hash.
        m_password->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        m_show->setText(on ? QStringLiteral("Nascondi Password") : QStringLiteral("Visiona Password"));
    });

    for (QLineEdit *box : {m_name, m_password}) {
        ui::enterComeTab(box);
        // Coloured only while a row is being added or changed.
        ui::coloraFocus(
            box, [this] { return m_adding || m_changing ? ui::gialloFocus() : QColor(); },
            ui::DopoFocus::ColoreCasella, false);
    }

    auto *main = new QVBoxLayout(this);
    main->addWidget(frame);
    main->addWidget(m_nav);
    main->addLayout(bl);

    // The boxes start read-only and only nuovo and modifica unlock them. Loading here means an
    // empty table is already known before the window is shown.
    blocca(true);
    carica();
}

void utente::carica()
{
    // Clearing first means a failed open or load leaves no rows, m_pos at -1 and an empty
    // navigator rather than stale rows.
    m_rows.clear();
    try {
        openSharedDatabase();
        m_rows = loadUsers(data::Database::shared());
    } catch (const data::EngineError &e) {
        ui::MessageBox::critical(this, kTitle,
                                 QStringLiteral("IMPOSSIBILE LEGGERE GLI UTENTI:\r") + e.description());
    }
    // Keeps the position held before the reload when it is still inside the list, clamps it
    // otherwise, and is -1 only when there are no rows.
    m_pos = m_rows.isEmpty() ? -1 : qBound(0, m_pos, rowCount() - 1);
    mostraRiga();
}

void utente::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flag makes attiva run on the first show only, not each time the window is shown again.
    if (!m_activated) {
        m_activated = true;
        // After the window is on screen, as the original did on activation.
        QTimer::singleShot(0, this, [this] { attiva(); });
    }
}

void utente::attiva()
{
    if (!m_rows.isEmpty())
        return; // already on the first row since the load
    // On an empty table the operator either starts typing the first user or the window is rejected
    // at once.
    if (ui::MessageBox::question(this, kTitle,
                                 QStringLiteral("ARCHIVIO VUOTO CONFERMI L'IMMISSIONE DI NUOVI DATI? ") +
                                     QLatin1Char('\r'),
                                 ui::MessageBox::Information) != ui::MessageBox::Yes) {
        reject();
        return;
    }
    // The first user: the name box stands out until the row is saved.
    QPalette pal = m_name->palette();
    pal.setColor(QPalette::Base, QColor(0x00, 0x00, 0xC0));
    pal.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0x00));
    m_name->setPalette(pal);
    // The mark tells fineModifica to give the name box its default palette back once the edit
    // ends.
    m_name->setProperty(ui::kTieniColori, true);
    nuovo();
}

void utente::vaiA(int position)
{
    // Ignored while editing and when there are no rows, so qBound is never given an upper bound
    // below zero.
    if (m_adding || m_changing || m_rows.isEmpty())
        return;
    m_pos = qBound(0, position, rowCount() - 1);
    mostraRiga();
}

void utente::mostraRiga()
{
    // A position of -1, or one past the list, clears the name box.
    if (m_pos >= 0 && m_pos < rowCount())
        m_name->setText(m_rows.at(m_pos).name);
    else
        m_name->clear();
    // The stored password is never put in the box, and the placeholder left by modifica goes away.
    m_password->clear();
    m_password->setPlaceholderText(QString());
    aggiornaNavigatore();
}

void utente::aggiornaNavigatore()
{
    // With 3 rows at m_pos 1 the caption reads "ANAGRAFICA2 di 3", with no space before the
    // number.
    if (m_rows.isEmpty())
        m_navCaption->setText(QStringLiteral("ANAGRAFICA"));
    else
        m_navCaption->setText(QStringLiteral("ANAGRAFICA") + QString::number(m_pos + 1) +
                              QStringLiteral(" di ") + QString::number(rowCount()));
    // Salva and Chiudi are never disabled here. Nuovo and the navigator work only while browsing,
    // and Modifica also needs a row.
    const bool browsing = !m_adding && !m_changing;
    m_nav->setEnabled(browsing);
    m_cmd[0]->setEnabled(browsing);
    m_cmd[2]->setEnabled(browsing && !m_rows.isEmpty());
}

void utente::blocca(bool locked)
{
    m_name->setReadOnly(locked);
    m_password->setReadOnly(locked);
}

void utente::nuovo()
{
    m_adding = true;
    m_changing = false;
    blocca(false);
    m_name->clear();
    m_password->clear();
    m_password->setPlaceholderText(QString());
    aggiornaNavigatore();
    m_name->setFocus();
    // m_name may already hold the focus, so its colour is refreshed now that m_adding makes it
    // eligible for yellow.
    ui::aggiornaColoreFocus(m_name);
}

void utente::modifica()
{
    // With no row shown there is nothing to change; the button is disabled then too.
    if (m_pos < 0)
        return;
    m_changing = true;
    blocca(false);
    m_password->clear();
    // An empty box on save means changeUser is called without a password, so the stored hash
    // stays.
    m_password->setPlaceholderText(QStringLiteral("vuota = password invariata"));
    aggiornaNavigatore();
    m_name->setFocus();
    ui::aggiornaColoreFocus(m_name);
}

void utente::fineModifica()
{
    m_adding = false;
    m_changing = false;
    blocca(true);
    // The flags are cleared by now, so a box that has the focus loses its yellow.
    for (QLineEdit *box : {m_name, m_password})
        ui::aggiornaColoreFocus(box);
    // Removes the first-user highlight set by attiva, only when that highlight was set.
    if (m_name->property(ui::kTieniColori).toBool()) {
        m_name->setProperty(ui::kTieniColori, false);
        m_name->setPalette(QPalette());
    }
}

void utente::salva()
{
    if (!m_adding && !m_changing)
        return;
    const QString name = m_name->text().trimmed();
    const QString password = m_password->text();
    // A new user needs both boxes; a changed one may keep its password (empty box).
    if (name.isEmpty() || (m_adding && password.trimmed().isEmpty()))
        return;
    // Checked only for a change: a new row leaves the existing administrator rows alone.
    if (m_changing && !restaUnAmministratore(name)) {
        // Nobody would have the administrator's rights any more, and no one could give them back.
        ui::MessageBox::warning(
            this, kTitle,
            QStringLiteral("L'UTENTE \"%1\" E' L'UNICO AMMINISTRATORE E NON PUO' CAMBIARE NOME.")
                .arg(m_rows.at(m_pos).name));
        // The name box goes back to the stored name and the edit stays open.
        m_name->setText(m_rows.at(m_pos).name);
        m_name->setFocus();
        return;
    }
    const auto &db = data::Database::shared();
    try {
        if (m_adding) {
            addUser(db, name, password);
        } else {
            const qint64 rowId = m_rows.at(m_pos).rowId;
            // A password of spaces only counts as empty and keeps the old hash; any other password
            // replaces it.
            changeUser(db, rowId, name,
                       password.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(password));
        }
    } catch (const data::EngineError &e) {
        if (e.number() == data::ErrDuplicateKey)
            ui::MessageBox::warning(
                this, kTitle,
                QStringLiteral("IL NOME UTENTE \"%1\" ESISTE GIA'.\rSCEGLI UN NOME DIVERSO E "
                               "PREMI DI NUOVO SALVA.")
                    .arg(name));
        else
            ui::MessageBox::critical(this, kTitle,
                                     QStringLiteral("L'UTENTE NON E' STATO SALVATO:\r") + e.description());
        // Nothing typed is lost: the boxes stay open for a correction.
        m_name->setFocus();
        // The edit flags stay set, so salva can be pressed again after a correction.
        m_name->selectAll();
        return;
    }
    // The edit ends only after a successful write. A failed reload is ignored and m_rows keeps the
    // previous list, in which a new name may be missing.
    fineModifica();
    try {
        m_rows = loadUsers(db);
    } catch (const data::EngineError &) {
    }
    m_pos = -1;
    // The saved, trimmed name is looked up exactly as stored, and the last match wins: saving
    // "rossi" among [administrator, rossi] gives m_pos 1. With no match the first row is shown.
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows.at(i).name == name)
            m_pos = i;
    if (m_pos < 0 && !m_rows.isEmpty())
        m_pos = 0;
    mostraRiga();
}

bool utente::restaUnAmministratore(const QString &newName) const
{
    // Matched trimmed and case-insensitively, so " Administrator " counts as the administrator.
    auto isAdmin = [](const QString &n) { return n.trimmed().toLower() == administratorName(); };
    // If the edited row keeps or takes the administrator name the check passes at once; otherwise
    // some other row must already hold that name.
    if (isAdmin(newName))
        return true;
    for (int i = 0; i < rowCount(); ++i)
        if (i != m_pos && isAdmin(m_rows.at(i).name))
            return true;
    return false;
}

void utente::chiudi()
{
    // A new row not yet saved is simply dropped: nothing was written.
    m_adding = false;
    m_changing = false;
    close();
}

void utente::closeEvent(QCloseEvent *event)
{
    // A close from the title bar clears the flags the same way as Chiudi, so an unsaved edit is
    // dropped.
    m_adding = false;
    m_changing = false;
    QDialog::closeEvent(event);
}

} // namespace app::users
