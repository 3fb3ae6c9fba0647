/*
 * Keeps the platform's coding tables in cargos_tabelle and the operator's remembered answers in
 * cargos_corrispondenze, and resolves archive texts to codes against both. Each lookup first asks
 * the downloaded rows for exactly one code whose description matches case-insensitively. Failing
 * that, it falls back to an answer keyed by table and by the uppercased, blank-collapsed text.
 * Texts are normalised the same way on write and on read, so case and spacing never split one
 * answer in two. A municipality is keyed by chiaveComune in both directions.
 */
#include "police/cargos_tabelle_store.h"

#include "data/database.h"

#include <QMap>
#include <QRegularExpression>

namespace police {

namespace {

QString normale(const QString &testo)
{
    // " milano  (mi)" and "MILANO (MI)" both become "MILANO (MI)".
    return testo.simplified().toUpper();
}

const QString kStatoEstero = QStringLiteral("EE");

// The one code the rows of `sql` give (their first column), or nothing when none or several do.
std::optional<QString> unico(const data::Database &db, const QString &sql, const QVariantList &valori)
{
    // Several rows giving the same code count as one answer. Two different codes make the match
    // ambiguous and yield nothing, so the caller moves on to the remembered answer.
    auto q = db.run(sql, valori);
    std::optional<QString> trovato;
    while (q.next()) {
        const QString codice = q.value(0).toString();
        if (trovato && *trovato != codice)
            return std::nullopt;
        trovato = codice;
    }
    return trovato;
}

std::optional<QString> ricordato(const data::Database &db, int tabella, const QString &testo)
{
    const QVariant v =
        db.scalar(QStringLiteral("SELECT Codice FROM cargos_corrispondenze WHERE Tabella = ? AND Testo = ?"),
                  {tabella, normale(testo)});
    // No row (an invalid variant) and a NULL code both mean nothing is remembered.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

} // namespace

void sostituisciTabella(const data::Database &db, int tabella, const QList<VoceTabella> &voci,
                        const QDateTime &presoIl)
{
    // Both refusals happen before the transaction starts, so a bad download leaves the stored rows
    // untouched.
    if (voci.isEmpty())
        throw data::EngineError(
            data::ErrOther,
            QStringLiteral("La tabella %1 ricevuta è vuota: resta quella di prima.").arg(tabella));
    QMap<QString, VoceTabella> perCodice;
    for (const VoceTabella &v : voci) {
        const QString codice = v.codice.trimmed();
        if (codice.isEmpty())
            throw data::EngineError(
                data::ErrOther,
                QStringLiteral("La tabella %1 ricevuta ha righe senza codice: resta quella di prima.")
                    .arg(tabella));
        // Keyed by the trimmed code: a later row with the same code replaces the earlier one, and
        // the rows are then written in code order.
        perCodice.insert(codice, v);
    }
    // The stamp is stored as text in the same format tabellaPresaIl parses back; seconds are
    // dropped.
    const QString quando = presoIl.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    db.transaction([&] {
        db.run(QStringLiteral("DELETE FROM cargos_tabelle WHERE Tabella = ?"), {tabella});
        // The province is stored uppercased and simplified, because codiceComune compares
        // normale(provincia) against it by plain equality.
        for (auto it = perCodice.cbegin(); it != perCodice.cend(); ++it)
            db.run(
                QStringLiteral("INSERT INTO cargos_tabelle (Tabella, Codice, Descrizione, Provincia, Extra, "
                               "Preso_il) VALUES (?, ?, ?, ?, ?, ?)"),
                {tabella, it.key(), it->descrizione.simplified(), it->provincia.simplified().toUpper(),
                 it->extra, quando});
    });
}

QDateTime tabellaPresaIl(const data::Database &db, int tabella)
{
    const QVariant v =
        db.scalar(QStringLiteral("SELECT MAX(Preso_il) FROM cargos_tabelle WHERE Tabella = ?"), {tabella});
    if (!v.isValid() || v.isNull())
        return {};
    return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm"));
}

QList<VoceTabella> vociTabella(const data::Database &db, int tabella)
{
    auto q = db.run(QStringLiteral("SELECT Codice, Descrizione, Provincia, Extra FROM cargos_tabelle WHERE "
                                   "Tabella = ? ORDER BY Codice"),
                    {tabella});
    QList<VoceTabella> out;
    while (q.next())
        out.append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

std::optional<QString> codiceComune(const data::Database &db, const QString &nome, const QString &provincia)
{
    if (nome.trimmed().isEmpty())
        return std::nullopt;
    // The name is compared case-insensitively but the province by exact equality after
    // normalisation. The fallback key is the one ricordaTesto stores for "Nome (PR)".
    if (auto c = unico(db,
                       QStringLiteral("SELECT Codice FROM cargos_tabelle WHERE Tabella = ? AND "
                                      "LOWER(Descrizione) = LOWER(?) AND Provincia = ? ORDER BY Codice"),
                       {int(Luoghi), nome.simplified(), normale(provincia)}))
        return c;
    return ricordato(db, Luoghi, chiaveComune(nome, provincia));
}

std::optional<QString> codiceStato(const data::Database &db, const QString &nome)
{
    if (nome.trimmed().isEmpty())
        return std::nullopt;
    // A state row has Provincia "EE", empty or NULL, which keeps a municipality of the same name
    // out of the match.
    if (auto c = unico(db,
                       QStringLiteral("SELECT Codice FROM cargos_tabelle WHERE Tabella = ? AND "
                                      "LOWER(Descrizione) = LOWER(?) AND (Provincia = ? OR Provincia = '' OR "
                                      "Provincia IS NULL) ORDER BY Codice"),
                       {int(Luoghi), nome.simplified(), kStatoEstero}))
        return c;
    return ricordato(db, Luoghi, nome);
}

std::optional<QString> codicePerDescrizione(const data::Database &db, int tabella, const QString &descrizione)
{
    if (descrizione.trimmed().isEmpty())
        return std::nullopt;
    if (auto c = unico(db,
                       QStringLiteral("SELECT Codice FROM cargos_tabelle WHERE Tabella = ? AND "
                                      "LOWER(Descrizione) = LOWER(?) ORDER BY Codice"),
                       {tabella, descrizione.simplified()}))
        return c;
    return ricordato(db, tabella, descrizione);
}

void ricordaCorrispondenza(const data::Database &db, int tabella, const QString &testo, const QString &codice)
{
    // Answering again for the same table and text replaces the earlier code instead of adding a
    // row.
    db.run(QStringLiteral("INSERT INTO cargos_corrispondenze (Tabella, Testo, Codice) VALUES (?, ?, ?) "
                          "ON CONFLICT (Tabella, Testo) DO UPDATE SET Codice = excluded.Codice"),
           {tabella, normale(testo), codice.trimmed()});
}

void ricordaTesto(const data::Database &db, int tabella, const QString &testo, const QString &codice)
{
    // As codiceLuogo reads a place with its province.
    static const QRegularExpression conProvincia(QStringLiteral("^(.+?)\\s*\\(([A-Za-z]{2})\\)$"));
    // Only place texts are split, so "Milano(MI)" and "Milano (MI)" both go under chiaveComune's
    // key "MILANO (MI)". Normalised whole, the first would stay "MILANO(MI)" and never match
    // codiceComune's lookup.
    if (tabella == Luoghi)
        if (const auto m = conProvincia.match(testo.simplified()); m.hasMatch()) {
            ricordaCorrispondenza(db, tabella, chiaveComune(m.captured(1), m.captured(2)), codice);
            return;
        }
    ricordaCorrispondenza(db, tabella, testo, codice);
}

QString chiaveComune(const QString &nome, const QString &provincia)
{
    return normale(nome) + QStringLiteral(" (") + normale(provincia) + QLatin1Char(')');
}

} // namespace police
