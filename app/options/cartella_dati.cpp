#include "app/options/cartella_dati.h"

#include "data/appstate.h"
#include "data/archive.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/settings_files.h"

#include <QDir>
#include <QFileInfo>

namespace app::options {

namespace {

// True when the shared connection is on a server archive of the same server and user as the one
// `cartella` names: the password typed for it is that user's there too.
bool stessoUtenteDelServer(const data::Database &db, const QString &cartella)
{
    if (!db.isOpen() || db.engine() != data::Engine::PostgreSQL)
        return false;
    const auto server = data::archive::readServer(cartella, nullptr);
    return server && server->host == db.server().host && server->port == db.server().port &&
           server->user == db.server().user;
}

// The run's server password as it was, put back unless the change went through.
class PasswordDiPrima
{
public:
    PasswordDiPrima() : m_password(data::archive::sessionPassword()) {}
    ~PasswordDiPrima()
    {
        if (!m_tenuta)
            data::archive::setSessionPassword(m_password);
    }
    void tieniLaNuova() { m_tenuta = true; }

private:
    QString m_password;
    bool m_tenuta = false;
};

} // namespace

EsitoCartella cambiaCartellaDati(const QString &cartella, const std::function<bool()> &primaDelCambio,
                                 const ApriChiedendoPassword &chiediPassword)
{
    EsitoCartella esito;
    const QString nuova =
        data::appstate::withSeparator(QDir(QDir::fromNativeSeparators(cartella.trimmed())).absolutePath());
    const bool sulServer = data::archive::isServerFolder(nuova);

    // A password typed for another server (or user) is not sent to this one, where it would also
    // override the desk's password file.
    PasswordDiPrima passwordDiPrima;
    if (sulServer && !stessoUtenteDelServer(data::Database::shared(), nuova))
        data::archive::setSessionPassword(QString());

    // The start-up's check, on a connection of its own: the shared one stays on the old archive
    // until the new one is known to open. The folder's archive is its file or the server it names.
    try {
        data::Database prova;
        const auto apri = [&] { data::archive::open(prova, nuova); };
        if (sulServer && chiediPassword) {
            if (!chiediPassword(nuova, apri)) {
                esito.stato = StatoCartella::Rinuncia;
                return esito;
            }
        } else {
            apri();
        }
        const QStringList mancano = data::backup::missingTables(prova);
        if (!mancano.isEmpty()) {
            esito.stato = StatoCartella::ArchivioGuasto;
            esito.errore = QStringLiteral("Mancano le tabelle %1.").arg(mancano.join(QStringLiteral(", ")));
            return esito;
        }
    } catch (const data::EngineError &e) {
        // A server database without the program's tables is a wrong archive, not a missing one.
        esito.stato = e.number() == data::ErrFileNotFound && !sulServer ? StatoCartella::ArchivioMancante
                                                                        : StatoCartella::ArchivioGuasto;
        esito.errore = e.description();
        return esito;
    }

    if (primaDelCambio && !primaDelCambio()) {
        esito.stato = StatoCartella::Rinuncia;
        return esito;
    }

    const QString percorso = data::appstate::programFile(QStringLiteral("percorso.txt"));
    QStringList prima;
    const bool cera = data::settings::readValues(percorso, prima);
    if (!data::settings::writeValues(percorso, {nuova})) {
        esito.stato = StatoCartella::NonScritta;
        esito.errore = QStringLiteral("Impossibile scrivere %1.").arg(percorso);
        return esito;
    }

    auto &db = data::Database::shared();
    const bool vecchioSulServer = db.isOpen() && db.engine() == data::Engine::PostgreSQL;
    const QString vecchio = db.path();
    const data::ServerArchive vecchioServer = db.server();
    try {
        data::archive::open(db, nuova);
    } catch (const data::EngineError &e) {
        // Checked a moment ago, yet it does not open now: back to the old archive and the old file.
        if (cera)
            data::settings::writeValues(percorso, prima);
        try {
            if (vecchioSulServer)
                db.openServer(vecchioServer);
            else if (!vecchio.isEmpty())
                db.open(vecchio);
        } catch (const data::EngineError &) {
        }
        esito.stato = StatoCartella::ArchivioGuasto;
        esito.errore = e.description();
        return esito;
    }

    auto &st = data::appstate::state();
    st.dataFolder = nuova;
    QStringList valori;
    if (data::settings::readValues(data::appstate::dataFile(QStringLiteral("nome.txt")), valori)) {
        st.windowTitle = valori.value(0);
        st.businessName = valori.value(1);
    } else {
        st.windowTitle.clear();
        st.businessName.clear();
    }
    passwordDiPrima.tieniLaNuova();
    esito.stato = StatoCartella::Cambiata;
    return esito;
}

} // namespace app::options
