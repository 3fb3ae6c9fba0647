#include "rental/ausiliare.h"

// Placeholder until the drivers window lands.
namespace rental {

Ausiliare::Ausiliare(qint64 idNoleggio, QWidget *parent) : QDialog(parent), m_idNoleggio(idNoleggio)
{
    setObjectName(QStringLiteral("Ausiliare"));
    setWindowTitle(QStringLiteral("Altri Responsabili"));
}

Ausiliare::~Ausiliare() = default;

} // namespace rental
