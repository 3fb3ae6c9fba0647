#pragma once

#include "app/users/user_store.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app::users {

// The users window `utente`: one row of the `password` table at a time, with a navigator.
// Passwords are stored as hashes and never shown: the password box holds only what the operator
// types. When changing a user, an empty password box keeps the password already stored.
class utente : public QDialog
{
    Q_OBJECT
public:
    explicit utente(QWidget *parent = nullptr);

    int currentPosition() const { return m_pos; } // 0-based, -1 with no rows
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool adding() const { return m_adding; }
    bool changing() const { return m_changing; }

    void vaiA(int position);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void attiva();
    void carica();
    void mostraRiga();
    void nuovo();
    void modifica();
    void salva();
    void chiudi();
    void blocca(bool locked);
    void aggiornaNavigatore();
    void fineModifica();
    // True when, with the current row renamed to `newName`, some user is still the administrator.
    bool restaUnAmministratore(const QString &newName) const;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_show = nullptr;
    QPushButton *m_cmd[4] = {};
    QFrame *m_nav = nullptr;
    QLabel *m_navCaption = nullptr;
    QPushButton *m_navButtons[4] = {};
    QList<UserRow> m_rows;
    int m_pos = -1;
    bool m_adding = false;
    bool m_changing = false;
    bool m_activated = false;
};

} // namespace app::users
