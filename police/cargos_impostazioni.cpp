/*
 * Reads and writes the platform settings as rows of tarvio_meta, one per setting, under fixed
 * keys. The address always passes through conBarra on both read and write, so it is never blank
 * and always ends in "/". Saving upserts every row inside one transaction.
 */
#include "police/cargos_impostazioni.h"

#include "data/database.h"

namespace police {

namespace {

const char *const kIndirizzo = "cargos_indirizzo";
const char *const kUtente = "cargos_utente";
const char *const kAgenzia = "cargos_agenzia";
const char *const kTelefono = "cargos_telefono";

QString valore(const data::Database &db, const char *chiave)
{
    return db
        .scalar(QStringLiteral("SELECT valore FROM tarvio_meta WHERE chiave = ?"), {QLatin1String(chiave)})
        .toString();
}

void scrivi(const data::Database &db, const char *chiave, const QString &v)
{
    db.run(QStringLiteral("INSERT INTO tarvio_meta(chiave, valore) VALUES (?, ?) "
                          "ON CONFLICT (chiave) DO UPDATE SET valore = excluded.valore"),
           {QLatin1String(chiave), v});
}

// Blanks are trimmed, an empty value becomes the default address, and a final "/" is added; e.g. "
// x/API " becomes "x/API/".
QString conBarra(QString indirizzo)
{
    indirizzo = indirizzo.trimmed();
    if (indirizzo.isEmpty())
        return indirizzoPredefinito();
    if (!indirizzo.endsWith(QLatin1Char('/')))
        indirizzo += QLatin1Char('/');
    return indirizzo;
}

} // namespace

QString indirizzoPredefinito()
{
    return QStringLiteral("https://cargos.poliziadistato.it/CARGOS_API/");
}

ImpostazioniCargos leggiImpostazioni(const data::Database &db)
{
    ImpostazioniCargos i;
    i.indirizzo = conBarra(valore(db, kIndirizzo));
    i.utente = valore(db, kUtente);
    i.agenziaId = valore(db, kAgenzia);
    i.telefono = valore(db, kTelefono);
    return i;
}

void salvaImpostazioni(const data::Database &db, const ImpostazioniCargos &i)
{
    db.transaction([&] {
        scrivi(db, kIndirizzo, conBarra(i.indirizzo));
        scrivi(db, kUtente, i.utente.trimmed());
        scrivi(db, kAgenzia, i.agenziaId.trimmed());
        scrivi(db, kTelefono, i.telefono.trimmed());
    });
}

} // namespace police
