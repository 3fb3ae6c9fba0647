#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace police {
class CredenzialiPortachiavi;
}

namespace app::options {

// The window title of the question and the shortest API key the platform issues.
inline constexpr const char *kTitoloCredenziali = "Credenziali Ca.R.G.O.S.";
inline constexpr int kLunghezzaMinimaChiave = 48;

// Asks the operator for the platform's "Password" or "Chiave API" in a box that shows dots; the key is
// asked again, with the reason, until it is long enough. Nothing when the operator cancels.
std::optional<QByteArray> chiediCredenzialeCargos(QWidget *parent, const QString &cosa);

// Sets the program's source of the desk's credentials (police::credenzialiPostazione): the desktop's
// secret store for the user name in the options, asking the operator what the store does not have.
// Called once the archive is open; the user name is read from the archive at each request.
void installaCredenzialiCargos();

// The program's source as a secret-store one (installed here when none is set yet), or, when the
// program uses another kind, a separate one on the same store for the options to write to.
std::shared_ptr<police::CredenzialiPortachiavi> credenzialiCargos();

} // namespace app::options
