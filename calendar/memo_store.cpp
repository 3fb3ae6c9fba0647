/*
 * Reads and writes the Memo table through `data::Database`: one transactional insert, a listing by
 * appointment day, a delete by key, and two reminder lookups, one for the current minute and one
 * for a span of missed minutes. Dates pass through `dateToDb`/`dateFromDb` and flags through
 * `yesNo`/`fromYesNo`, so the queries compare the stored forms. `promemoria` matches the hour as
 * exact text in SQL, while `promemoriaPersi` selects by day and checks the minute in C++.
 * `testoPromemoria` turns a memo returned by either lookup into the text the reminder shows.
 */
#include "calendar/memo_store.h"

#include "data/database.h"
#include "data/format.h"

#include <QSqlQuery>

#include <algorithm>
#include <utility>

namespace calendar::memo {

namespace f = data::fmt;

qint64 nuovoMemo(const data::Database &db, const Memo &m)
{
    qint64 id = 0;
    // The key is read inside the same transaction, right after the insert, so it belongs to this
    // row; `id` keeps 0 until that line runs.
    db.transaction([&] {
        db.run(QStringLiteral("INSERT INTO Memo (Campo_Razione, Data_Memo, Ora_Memo, Nota, Avvisami, "
                              "Avvisa_il_giorno, Avvisa_ora, Attivo) VALUES (1, ?, ?, ?, ?, ?, ?, ?)"),
               {f::dateToDb(m.data), m.ora, m.nota, f::yesNo(m.avvisami), f::dateToDb(m.avvisaIlGiorno),
                m.avvisaOra, f::yesNo(m.attivo)});
        id = db.lastInsertId();
    });
    return id;
}

QList<Memo> cerca(const data::Database &db, const QDate &from, const QDate &to)
{
    // Sorted by newest day, then by hour text descending with memos without an hour last in their
    // day, then by newest key. Zero-padded "HH:MM" text sorts in time order.
    auto q = db.run(QStringLiteral("SELECT Id_Memo, Data_Memo, Ora_Memo, Nota, Avvisami, Avvisa_il_giorno, "
                                   "Avvisa_ora, Attivo FROM Memo WHERE Data_Memo BETWEEN ? AND ? "
                                   "ORDER BY Data_Memo DESC, Ora_Memo DESC NULLS LAST, Id_Memo DESC"),
                    {f::dateToDb(from), f::dateToDb(to)});
    QList<Memo> out;
    while (q.next()) {
        Memo m;
        m.id = q.value(0).toLongLong();
        m.data = f::dateFromDb(q.value(1));
        m.ora = q.value(2).toString();
        m.nota = q.value(3).toString();
        m.avvisami = f::fromYesNo(q.value(4));
        m.avvisaIlGiorno = f::dateFromDb(q.value(5));
        m.avvisaOra = q.value(6).toString();
        m.attivo = f::fromYesNo(q.value(7));
        out.append(std::move(m));
    }
    return out;
}

void cancellaMemo(const data::Database &db, qint64 id)
{
    db.transaction([&] { db.run(QStringLiteral("DELETE FROM Memo WHERE Id_Memo = ?"), {id}); });
}

std::optional<Memo> promemoria(const data::Database &db, const QDateTime &now)
{
    // The flags are compared with -1 directly. The hour must equal the "HH:mm" text exactly, so a
    // stored "9:05" never matches here.
    auto q = db.run(QStringLiteral("SELECT Nota, Avvisa_il_giorno, Avvisa_ora FROM Memo WHERE Avvisami = -1 "
                                   "AND Avvisa_il_giorno = ? AND Avvisa_ora = ? AND Attivo = -1 "
                                   "ORDER BY Id_Memo"),
                    {f::dateToDb(now.date()), now.time().toString(QStringLiteral("HH:mm"))});
    // Only the first match by key is returned; other memos due in the same minute are not.
    if (!q.next())
        return std::nullopt;
    // Only the reminder fields are filled; `id` stays 0 and the appointment day and hour stay
    // empty.
    Memo m;
    m.nota = q.value(0).toString();
    m.avvisami = true;
    m.avvisaIlGiorno = f::dateFromDb(q.value(1));
    m.avvisaOra = q.value(2).toString();
    return m;
}

QList<Memo> promemoriaPersi(const data::Database &db, const QDateTime &from, const QDateTime &to)
{
    // The days by the index; the minutes are compared here, as an hour text may read "9:05" or "09.05".
    auto q = db.run(QStringLiteral("SELECT Id_Memo, Nota, Avvisa_il_giorno, Avvisa_ora FROM Memo WHERE "
                                   "Avvisami = -1 AND Attivo = -1 AND Avvisa_il_giorno BETWEEN ? AND ? "
                                   "ORDER BY Avvisa_il_giorno, Id_Memo"),
                    {f::dateToDb(from.date()), f::dateToDb(to.date())});
    QList<std::pair<QDateTime, Memo>> found;
    while (q.next()) {
        Memo m;
        m.id = q.value(0).toLongLong();
        m.nota = q.value(1).toString();
        m.avvisami = true;
        m.avvisaIlGiorno = f::dateFromDb(q.value(2));
        m.avvisaOra = q.value(3).toString();
        // `parseTime` accepts the looser hour texts. Rows whose day or hour cannot be read are
        // skipped.
        const QTime ora = f::parseTime(m.avvisaOra);
        if (!m.avvisaIlGiorno.isValid() || !ora.isValid())
            continue;
        // Seconds are dropped. The span is half-open: with `from` 10:00 and `to` 10:30, a reminder
        // at 10:00 is kept and one at 10:30 is left out.
        const QDateTime quando(m.avvisaIlGiorno, QTime(ora.hour(), ora.minute()));
        if (quando >= from && quando < to)
            found.append({quando, std::move(m)});
    }
    // SQL orders only by day, so the exact minute is sorted here. The sort is stable, so memos due
    // in the same minute keep their key order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Memo> out;
    out.reserve(found.size());
    for (auto &p : found)
        out.append(std::move(p.second));
    return out;
}

QString testoPromemoria(const Memo &m)
{
    // The date, two spaces, the hour as stored, a newline, then the note.
    return f::formatDate(m.avvisaIlGiorno) + QStringLiteral("  ") + m.avvisaOra + QLatin1Char('\n') + m.nota;
}

} // namespace calendar::memo
