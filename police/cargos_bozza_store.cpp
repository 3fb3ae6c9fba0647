/*
 * Builds the record a contract at the desk would produce before it is saved. The draft is inserted
 * as a Noleggio_Veicolo row under key kIdBozza inside a transaction, read back with the same
 * leggiRecordContratto used for saved contracts, and then AnnullaBozza is thrown to leave the
 * transaction without keeping the row.
 */
#include "police/cargos_bozza_store.h"

#include "data/database.h"

#include <optional>

namespace police {

namespace {

// Keys are given from 1 up; a draft never meets a saved contract.
constexpr qint64 kIdBozza = -1;

// An empty type thrown only to leave the transaction; catching it alone lets any other exception
// pass to the caller.
struct AnnullaBozza
{
};

// An invalid date is stored as 1899-12-30, the same value the missing agreed return uses.
QString dataDb(const QDate &d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("1899-12-30");
}

} // namespace

RecordCargos recordBozza(const data::Database &db, const BozzaContratto &b, const Postazione &postazione)
{
    std::optional<RecordCargos> record;
    try {
        db.transaction([&] {
            db.run(
                QStringLiteral("INSERT INTO Noleggio_Veicolo (Id_Noleggio, Id_Rel_Noleggio, "
                               "Id_relazione_cliente, Data_Uscita, Ora_Uscita, Data_ora_Rientro_pattuito, "
                               "Modalita_Pagamento, Il, luogo_ritiro, Luogo_riconsegna) VALUES (?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?)"),
                {kIdBozza, b.idVeicolo, b.idCliente, dataDb(b.dataUscita),
                 b.oraUscita.isValid() ? b.oraUscita.toString(QStringLiteral("HH:mm")) : QString(),
                 b.rientroPattuito.isValid() ? b.rientroPattuito.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                             : QStringLiteral("1899-12-30 00:00"),
                 b.pagamento, dataDb(b.il.isValid() ? b.il : b.dataUscita), b.luogoRitiro,
                 b.luogoRiconsegna});
            // Read inside the transaction, so the row just inserted is visible to the query.
            record = leggiRecordContratto(db, kIdBozza, postazione);
            throw AnnullaBozza{};
        });
    } catch (const AnnullaBozza &) {
    }
    // The number it will get is not known yet: the draft's stands in for it.
    return *record;
}

} // namespace police
