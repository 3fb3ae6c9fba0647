#pragma once

#include "police/cargos_record.h"
#include "police/cargos_tabelle_store.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace data {
class Database;
}

namespace police {

// "Indica il codice": which row of a coding table a text of the archive means. The places table has
// some ten thousand rows, so they are shown through a model and a filter, not a widget per row.
class Scelta_codice : public QDialog
{
    Q_OBJECT

public:
    Scelta_codice(const TestoIgnoto &ignoto, const QList<VoceTabella> &voci, QWidget *parent = nullptr);
    ~Scelta_codice() override;

    // The code of the chosen row; empty when none is.
    QString codice() const;
    // Shows only the rows whose code, description or province contain `testo`.
    void filtra(const QString &testo);

private:
    void abilita();

    QLineEdit *m_filtro = nullptr;
    QTableView *m_vista = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QPushButton *m_ok = nullptr;
};

// Asks the operator the code of `ignoto` and remembers it, so that the text is never asked again.
// True when an answer was stored.
bool indicaCodice(QWidget *parent, const data::Database &db, const TestoIgnoto &ignoto);

} // namespace police
