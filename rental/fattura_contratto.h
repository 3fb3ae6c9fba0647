#pragma once

#include <QString>

class QWidget;

namespace data {
class Database;
}

namespace rental {

// "Fattura" on contract `idNoleggio`, for the windows that offer it: asks first when it has been
// invoiced already, opens the editor on its draft and attaches the created file to the contract,
// saying what stopped it. Returns the attached file, empty when nothing was written.
QString fatturaContratto(QWidget *parent, const data::Database &db, qint64 idNoleggio);

} // namespace rental
