/*
 * Copies the file archive onto a backup medium and restores a chosen copy over it, ordering every
 * step so that a failure leaves either the archive as it was or a saved copy of it. Both
 * operations refuse an archive on the server with the text of messaggioCopieSulServer. nomeLibero
 * supplies names that take the place of no existing file, and all three kinds of side file use it:
 * the new copy being written, the old copy set aside, and the archive saved before a restore. The
 * restore works on the caller's connection and runs in this order: check the copy, ask
 * primaDelCambio, save the archive aside, stage the copy beside it, close, swap, reopen through
 * apriEVerifica, and roll back from the saved archive if any of that fails.
 */
#include "app/options/copie_sicurezza.h"

#include "data/backup.h"
#include "data/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace app::options {

namespace {

// Opens `path` on `db` and checks it holds the program's tables.
void apriEVerifica(data::Database &db, const QString &path,
                   const std::function<void(const data::Database &)> &verificaDopo)
{
    // Open errors propagate as data::EngineError. This makes a file that will not open and a file
    // without the tables the same kind of failure for ripristinaArchivio's rollback.
    db.open(path);
    // An empty list means every table the program needs is present. Any other result is thrown
    // with the names of the missing tables joined by commas.
    const QStringList mancano = data::backup::missingTables(db);
    if (!mancano.isEmpty())
        throw data::EngineError(
            data::ErrOther, QStringLiteral("Mancano le tabelle %1.").arg(mancano.join(QStringLiteral(", "))));
    // Runs last, on the already checked connection. Whatever it throws reaches the caller's catch
    // just like an open error would.
    if (verificaDopo)
        verificaDopo(db);
}

} // namespace

QString messaggioCopieSulServer(const data::Database &db)
{
    // Only a PostgreSQL connection has a server description to show; any other engine gets the
    // generic "sul server".
    const QString archivio =
        db.engine() == data::Engine::PostgreSQL ? db.server().description() : QStringLiteral("sul server");
    return QStringLiteral("L'ARCHIVIO IN USO E' SUL SERVER (%1).\r"
                          "LE COPIE DI SICUREZZA DI UN ARCHIVIO SUL SERVER SI FANNO SUL SERVER STESSO "
                          "(pg_dump), A CURA DELL'AMMINISTRATORE DEL SERVER.\r"
                          "NESSUNA COPIA E' STATA FATTA E NULLA E' STATO MODIFICATO.")
        .arg(archivio);
}

EsitoCopia copiaArchivio(const data::Database &db, const QString &destinazione)
{
    EsitoCopia esito;
    // Refused before anything is written, with riuscita left false.
    if (db.engine() == data::Engine::PostgreSQL) {
        esito.errore = messaggioCopieSulServer(db);
        return esito;
    }
    const QFileInfo info(destinazione);
    // When no file is at the destination, nothing can be lost, so the backup goes straight to the
    // final name.
    if (!info.isFile()) {
        try {
            data::backup::copyOpen(db, destinazione);
            esito.riuscita = true;
        } catch (const data::EngineError &e) {
            esito.errore = e.description();
        }
        return esito;
    }
    // The new copy is written whole under a name of its own first: a medium that turns out full or
    // read-only leaves the copy already there untouched.
    const QString nuova = nomeLibero(info.absolutePath(), info.fileName(), QStringLiteral(".nuova"));
    try {
        data::backup::copyOpen(db, nuova);
    } catch (const data::EngineError &e) {
        esito.errore = e.description();
        return esito;
    }
    // The old copy is named by its own modification time. A copy written at 15:30:12 on 1 May
    // becomes DB_LEGALE_2024-05-01_15-30-12.MDB, with _2 added when that file already exists.
    const QString precedente =
        nomeLibero(info.absolutePath(),
                   info.completeBaseName() + QLatin1Char('_') +
                       info.lastModified().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")),
                   QLatin1Char('.') + info.suffix());
    // If the old copy cannot be moved, the new one is deleted and the destination is left exactly
    // as it was.
    if (!QFile::rename(destinazione, precedente)) {
        QFile::remove(nuova);
        esito.errore =
            QStringLiteral("Impossibile mettere da parte la copia già presente %1.").arg(destinazione);
        return esito;
    }
    // If the new copy cannot take the destination's name, the old copy is moved back first and
    // then the half-placed new file is removed.
    if (!QFile::rename(nuova, destinazione)) {
        QFile::rename(precedente, destinazione);
        QFile::remove(nuova);
        esito.errore = QStringLiteral("Impossibile scrivere %1.").arg(destinazione);
        return esito;
    }
    esito.riuscita = true;
    // Tells the window where the earlier copy went, so the operator can be told.
    esito.precedente = precedente;
    return esito;
}

QString nomeLibero(const QString &cartella, const QString &base, const QString &suffisso)
{
    const QDir dir(cartella);
    QString nome = base + suffisso;
    // Counting starts at 2. With DB.MDB and DB_2.MDB present, the loop tries DB_3.MDB next. Each
    // test checks a name that is relative to dir.
    for (int n = 2; dir.exists(nome); ++n)
        nome = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffisso);
    return dir.filePath(nome);
}

QString copiaDiSicurezza(const QString &archivio, const QDateTime &quando)
{
    const QFileInfo info(archivio);
    // For archive C:/dati/db_legale.mdb the base is db_legale_prima_del_ripristino_ plus the
    // timestamp, and the suffix stays .mdb.
    return nomeLibero(info.absolutePath(),
                      info.completeBaseName() + QStringLiteral("_prima_del_ripristino_") +
                          quando.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")),
                      QLatin1Char('.') + info.suffix());
}

EsitoRipristino ripristinaArchivio(data::Database &db, const QString &sorgente,
                                   const std::function<void(const data::Database &)> &verificaDopo,
                                   const std::function<bool()> &primaDelCambio)
{
    EsitoRipristino esito;
    // Stato stays Rifiutato: nothing was touched.
    if (db.engine() == data::Engine::PostgreSQL) {
        esito.errore = messaggioCopieSulServer(db);
        return esito;
    }
    const QString archivio = db.path();
    // There must be a file on disk to replace. A closed connection or one without a path gives
    // Rifiutato.
    if (!db.isOpen() || archivio.isEmpty()) {
        esito.errore = QStringLiteral("Nessun archivio aperto.");
        return esito;
    }
    // Comparing canonical paths catches the same file reached through another spelling or a link.
    // Restoring it would copy the archive over itself after closing it.
    if (QFileInfo(sorgente).canonicalFilePath() == QFileInfo(archivio).canonicalFilePath()) {
        esito.errore = QStringLiteral("La copia scelta è l'archivio stesso.");
        return esito;
    }
    // 1. The chosen copy must be a sound archive before anything is touched.
    esito.errore = data::backup::check(sorgente);
    if (!esito.errore.isEmpty())
        return esito;
    // Asked only after the copy is known to be good, so windows are not closed for a restore that
    // would be refused.
    if (primaDelCambio && !primaDelCambio()) {
        esito.stato = StatoRipristino::Rinuncia;
        return esito;
    }
    // 2. The archive as it is now, kept aside.
    esito.copiaDiSicurezza = copiaDiSicurezza(archivio, QDateTime::currentDateTime());
    try {
        // Copies from the open connection, so the saved file includes what has been written but
        // not yet checkpointed.
        data::backup::copyOpen(db, esito.copiaDiSicurezza);
    } catch (const data::EngineError &e) {
        esito.errore = QStringLiteral("Impossibile salvare l'archivio attuale: %1").arg(e.description());
        return esito;
    }
    // 3. The chosen copy into a file beside the archive, still under another name.
    const QString entrante = archivio + QStringLiteral(".ripristino");
    try {
        data::backup::copyFile(sorgente, entrante);
    } catch (const data::EngineError &e) {
        // A partial staged file is removed, and the archive is still open and untouched.
        QFile::remove(entrante);
        esito.errore = QStringLiteral("Impossibile copiare il file scelto: %1").arg(e.description());
        return esito;
    }
    // 4. The connection closed: its write-ahead log goes back into the file and is removed. A log that
    // stays means another program still has the archive open; replacing the file under it would
    // corrupt both.
    db.close();
    // The saved copy is still on disk and reported in copiaDiSicurezza, while the archive itself
    // is reopened untouched.
    if (QFileInfo::exists(archivio + QStringLiteral("-wal"))) {
        QFile::remove(entrante);
        try {
            db.open(archivio);
        } catch (const data::EngineError &e) {
            esito.stato = StatoRipristino::Compromesso;
            esito.errore = QStringLiteral("L'archivio è in uso da un altro programma e non si riapre: %1")
                               .arg(e.description());
            return esito;
        }
        // Stato stays Rifiutato because the archive was reopened as it was.
        esito.errore = QStringLiteral("L'archivio è in uso da un altro programma.");
        return esito;
    }
    // 5. The copy in place, opened and checked; on any failure the saved archive goes back.
    QString motivo;
    try {
        // Any failure from here on, whether in the copy, the open, the table check or
        // verificaDopo, falls through to the rollback below.
        data::backup::copyFile(entrante, archivio);
        QFile::remove(entrante);
        apriEVerifica(db, archivio, verificaDopo);
        esito.stato = StatoRipristino::Ripristinato;
        // Clears a message that might be left from an earlier step, because errore is meant only
        // for outcomes that are not Ripristinato.
        esito.errore.clear();
        return esito;
    } catch (const data::EngineError &e) {
        motivo = e.description();
    }
    QFile::remove(entrante);
    // The connection may have been opened on the replaced file by apriEVerifica. It is closed
    // before that file is overwritten.
    db.close();
    try {
        // The saved archive goes back over the file by a plain copy. If the copy or the open
        // fails, the connection is left closed and stato is Compromesso.
        data::backup::copyFile(esito.copiaDiSicurezza, archivio);
        db.open(archivio);
    } catch (const data::EngineError &e) {
        esito.stato = StatoRipristino::Compromesso;
        esito.errore = QStringLiteral("%1\nImpossibile rimettere l'archivio precedente: %2")
                           .arg(motivo, e.description());
        return esito;
    }
    // Errore carries the reason the chosen copy failed, not any problem with putting the archive
    // back.
    esito.stato = StatoRipristino::Annullato;
    esito.errore = motivo;
    return esito;
}

} // namespace app::options
