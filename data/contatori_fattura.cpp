/*
 * Reads the two invoice counters either from a desk's INI files or from the archive's
 * contatori_fattura table, and raises the archive's rows to given minimums. Both readers only
 * read, and a counter they cannot find stays 0. alzaNellArchivio() writes under the same two
 * counter names the archive reader looks for.
 */
#include "data/contatori_fattura.h"

#include "data/appstate.h"
#include "data/database.h"
#include "data/settings_files.h"

#include <QFileInfo>

#include <limits>

namespace data::contatori {

namespace {

const QString kNumero = QStringLiteral("Numero_Fattura_elettronica");
const QString kProgressivo = QStringLiteral("progressivo");

} // namespace

qint64 numeroIniziale(const QString &text)
{
    // Whole numbers only: counters never carry decimals.
    qint64 n = 0;
    for (QChar c : text.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Stops before n * 10 + digit could pass qint64's maximum, returning the digits read so
        // far, so an overlong run of digits gives its leading part instead of overflowing.
        if (n > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

Contatori dellaCartellaProgramma()
{
    // Only read: a file that is not there is not made here (reading one would make it empty).
    auto leggi = [](const QString &file, const QString &sezione, const QString &chiave) -> qint64 {
        const QString percorso = appstate::programFile(file);
        return QFileInfo::exists(percorso) ? numeroIniziale(settings::leggiIni(percorso, sezione, chiave))
                                           : 0;
    };
    Contatori c;
    c.numero = leggi(QStringLiteral("prog_fat.ini"), QStringLiteral("Prog_Fattura_elettronica"), kNumero);
    c.progressivo = leggi(QStringLiteral("Config.ini"), QStringLiteral("Prog_Invio"), kProgressivo);
    return c;
}

Contatori dellArchivio(const Database &db)
{
    Contatori c;
    auto q =
        db.run(QStringLiteral("SELECT Contatore, Valore FROM contatori_fattura WHERE Contatore IN (?, ?)"),
               {kNumero, kProgressivo});
    while (q.next()) {
        const QString contatore = q.value(0).toString();
        if (contatore == kNumero)
            c.numero = q.value(1).toLongLong();
        else if (contatore == kProgressivo)
            c.progressivo = q.value(1).toLongLong();
    }
    return c;
}

void alzaNellArchivio(const Database &db, const Contatori &minimi)
{
    const struct
    {
        const QString &contatore;
        qint64 minimo;
    } contatori[] = {{kNumero, minimi.numero}, {kProgressivo, minimi.progressivo}};
    for (const auto &c : contatori) {
        // The insert makes a missing row at 1 and the update then raises it: with the archive at
        // 40, a minimum of 25 leaves 40 and 60 sets 60; a minimum of 0 leaves a new row at 1.
        db.run(QStringLiteral("INSERT INTO contatori_fattura (Contatore, Valore) VALUES (?, 1) "
                              "ON CONFLICT (Contatore) DO NOTHING"),
               {c.contatore});
        db.run(QStringLiteral("UPDATE contatori_fattura SET Valore = ? WHERE Contatore = ? AND Valore < ?"),
               {c.minimo, c.contatore, c.minimo});
    }
}

} // namespace data::contatori
