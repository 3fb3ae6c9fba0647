#include "invoicing/contatori_store.h"

#include "data/contatori_fattura.h"
#include "data/database.h"
#include "invoicing/fattura_writer.h"

namespace invoicing {

namespace {

const QString kNumero = QStringLiteral("Numero_Fattura_elettronica");
const QString kProgressivo = QStringLiteral("progressivo");

// A row deleted by hand comes back at 1 instead of leaving the counter unreadable.
void assicuraRiga(const data::Database &db, const QString &contatore)
{
    db.run(QStringLiteral("INSERT INTO contatori_fattura (Contatore, Valore) VALUES (?, 1) "
                          "ON CONFLICT (Contatore) DO NOTHING"),
           {contatore});
}

// Takes the row lock and reads the value under it. An update that changes nothing is the one way
// to lock a row that both engines understand: the server holds the row until the transaction ends
// (a second desk waits here and then reads the value the first one committed), a single file takes
// its write lock.
qint64 blocca(const data::Database &db, const QString &contatore)
{
    assicuraRiga(db, contatore);
    db.run(QStringLiteral("UPDATE contatori_fattura SET Valore = Valore WHERE Contatore = ?"), {contatore});
    return db.scalar(QStringLiteral("SELECT Valore FROM contatori_fattura WHERE Contatore = ?"), {contatore})
        .toLongLong();
}

void imposta(const data::Database &db, const QString &contatore, qint64 valore)
{
    db.run(QStringLiteral("UPDATE contatori_fattura SET Valore = ? WHERE Contatore = ?"),
           {valore, contatore});
}

// Leaves the transaction without committing anything.
struct Rinuncia
{
};

} // namespace

ContatoriArchivio leggiContatoriArchivio(const data::Database &db)
{
    const data::contatori::Contatori c = data::contatori::dellArchivio(db);
    return {c.numero, c.progressivo};
}

void portaContatoriArchivio(const data::Database &db, qint64 numeroMinimo, qint64 progressivoMinimo)
{
    db.transaction([&] { data::contatori::alzaNellArchivio(db, {numeroMinimo, progressivoMinimo}); });
}

Emissione emettiConContatori(const data::Database &db, const QString &numeroDocumento, bool riemissione,
                             const std::function<bool(const QString &progressivo)> &scrivi)
{
    Emissione e;
    const qint64 numero = numeroIniziale(numeroDocumento);
    try {
        db.transaction([&] {
            e.numeroLibero = blocca(db, kNumero);
            const qint64 progressivo = blocca(db, kProgressivo);
            e.progressivo = progressivoCinqueCifre(QString::number(progressivo));
            e.progressivoDopo = progressivo;
            // A number under the counter was issued already, here or at another desk. An invoice sent
            // again under its own number is the one exception: it takes no new number.
            if (!riemissione && numero < e.numeroLibero) {
                e.esito = EsitoContatori::NumeroGiaUsato;
                throw Rinuncia{};
            }
            if (!scrivi(e.progressivo)) {
                e.esito = EsitoContatori::Annullati;
                throw Rinuncia{};
            }
            if (!riemissione)
                imposta(db, kNumero, numero + 1);
            imposta(db, kProgressivo, progressivo + 1);
            e.progressivoDopo = progressivo + 1;
            e.esito = EsitoContatori::Presi;
        });
    } catch (const Rinuncia &) {
        // rolled back: nothing moved
    }
    return e;
}

} // namespace invoicing
