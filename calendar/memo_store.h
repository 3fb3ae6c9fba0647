#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace data {
class Database;
}

// Every statement on the Memo table: the memo window and the tray reminder.
namespace calendar::memo {

struct Memo
{
    qint64 id = 0;
    QDate data;
    QString ora; // "HH:MM"
    QString nota;
    bool avvisami = false;
    QDate avvisaIlGiorno;
    QString avvisaOra; // "HH:MM"
    bool attivo = true;
};

// nuovoMemo: one insert in a transaction (relation 1). Returns the new key.
qint64 nuovoMemo(const data::Database &db, const Memo &m);

// cerca: the memos dated from `from` to `to`, both days included, newest first.
QList<Memo> cerca(const data::Database &db, const QDate &from, const QDate &to);

// cancellaMemo.
void cancellaMemo(const data::Database &db, qint64 id);

// The first active memo asking to be reminded on `now`'s day during `now`'s minute.
std::optional<Memo> promemoria(const data::Database &db, const QDateTime &now);

// The active memos asking to be reminded at a minute from `from` (included) to `to` (excluded), in
// the order of their reminder: the ones whose minute passed while the program was closed.
QList<Memo> promemoriaPersi(const data::Database &db, const QDateTime &from, const QDateTime &to);

// What the reminder says: "dd/mm/yyyy  hh:mm", a line break, then the note.
QString testoPromemoria(const Memo &m);

} // namespace calendar::memo
