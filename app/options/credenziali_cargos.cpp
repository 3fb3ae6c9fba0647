/*
 * Supplies the desk's credentials for the Ca.R.G.O.S. platform from the desktop's secret store.
 * Whatever the store lacks is asked of the operator in a password box, and the platform user name
 * is read from the options stored in the archive at each request. credenziali_cargos either
 * installs this source program-wide or returns the one already installed.
 */
#include "app/options/credenziali_cargos.h"

#include "data/database.h"
#include "police/cargos_impostazioni.h"
#include "police/credenziali_portachiavi.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace app::options {

namespace {

// A failed read gives an empty user name instead of an exception, so the credential source can be
// asked even without an archive.
QString utenteDelleOpzioni()
{
    try {
        return police::leggiImpostazioni(data::Database::shared()).utente;
    } catch (const data::EngineError &) {
        return QString();
    }
}

// Overwrites the characters of a typed secret before the string is let go.
void cancellaTesto(QString &testo)
{
    // Filling with spaces before clear() overwrites the characters in the string's own buffer,
    // which clear() alone would leave in memory.
    testo.fill(QChar(u' '));
    testo.clear();
}

} // namespace

std::optional<QByteArray> chiediCredenzialeCargos(QWidget *parent, const QString &cosa)
{
    const QString titolo = QString::fromLatin1(kTitoloCredenziali);
    // Loops only while a too-short API key is re-asked. Every other path returns.
    for (;;) {
        QInputDialog domanda(parent);
        domanda.setObjectName(QStringLiteral("dlgCredenzialiCargos"));
        domanda.setWindowTitle(titolo);
        domanda.setLabelText(cosa);
        domanda.setInputMode(QInputDialog::TextInput);
        domanda.setTextEchoMode(QLineEdit::Password);
        domanda.setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
        if (domanda.exec() != QDialog::Accepted)
            return std::nullopt;
        QString testo = domanda.textValue();
        // Empties the dialog's own copy of the secret as soon as it is read.
        domanda.setTextValue(QString());
        // An accepted but empty entry is treated like a cancel.
        if (testo.isEmpty())
            return std::nullopt;
        // The length rule applies only when the label is exactly "Chiave API". Passwords of any
        // length are accepted.
        if (cosa == QLatin1String("Chiave API") && testo.size() < kLunghezzaMinimaChiave) {
            cancellaTesto(testo);
            ui::MessageBox::warning(
                parent, titolo,
                QStringLiteral("La chiave API deve avere almeno %1 caratteri.").arg(kLunghezzaMinimaChiave));
            continue;
        }
        QByteArray valore = testo.toUtf8();
        cancellaTesto(testo);
        return valore;
    }
}

void installaCredenzialiCargos()
{
    police::impostaCredenzialiPostazione(
        std::make_shared<police::CredenzialiPortachiavi>(&utenteDelleOpzioni, [](const QString &cosa) {
            return chiediCredenzialeCargos(QApplication::activeWindow(), cosa);
        }));
}

std::shared_ptr<police::CredenzialiPortachiavi> credenzialiCargos()
{
    // Installs the source lazily, so the options can write credentials even if start-up has not
    // yet done so.
    if (!police::credenzialiPostazione())
        installaCredenzialiCargos();
    if (auto c = std::dynamic_pointer_cast<police::CredenzialiPortachiavi>(police::credenzialiPostazione()))
        return c;
    // When another kind of source is installed, a separate store source is returned with an empty
    // question function, so it never asks the operator.
    return std::make_shared<police::CredenzialiPortachiavi>(&utenteDelleOpzioni,
                                                            police::CredenzialiInMemoria::Domanda{});
}

} // namespace app::options
