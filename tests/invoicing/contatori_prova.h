#pragma once

// The two invoice counters, set and read where the archive in use keeps them: the INI files beside
// the program (Config.ini, prog_fat.ini) for a single-desk file, the rows of contatori_fattura for an
// archive on a server. The values are as stored: "8", not the zero-filled "00008" the editor shows.

#include "data/appstate.h"
#include "data/database.h"
#include "data/settings_files.h"
#include "invoicing/contatori_store.h"
#include "invoicing/emissione_fattura.h"
#include "invoicing/fattura_writer.h"

#include <QString>

namespace contatori_prova {

inline const data::Database &db()
{
    return data::Database::shared();
}

inline QString fileProgramma(const char *nome)
{
    return data::appstate::programFile(QString::fromLatin1(nome));
}

// False when they could not be written.
inline bool imposta(const QString &progressivo, const QString &numero)
{
    if (!invoicing::contatoriInArchivio(db()))
        return data::settings::scriviIni(fileProgramma("Config.ini"), QStringLiteral("Prog_Invio"),
                                         QStringLiteral("progressivo"), progressivo) &&
               data::settings::scriviIni(fileProgramma("prog_fat.ini"),
                                         QStringLiteral("Prog_Fattura_elettronica"),
                                         QStringLiteral("Numero_Fattura_elettronica"), numero);
    try {
        // The carrying-in of the program folder's counters happens once per archive; after it the
        // rows are what counts.
        invoicing::preparaContatori(db());
        db().run(QStringLiteral("UPDATE contatori_fattura SET Valore = ? WHERE Contatore = 'progressivo'"),
                 {progressivo.toLongLong()});
        db().run(QStringLiteral("UPDATE contatori_fattura SET Valore = ? WHERE Contatore = "
                                "'Numero_Fattura_elettronica'"),
                 {numero.toLongLong()});
    } catch (const data::EngineError &) {
        return false;
    }
    return true;
}

// The next transmission progressive, as stored.
inline QString progressivo()
{
    if (!invoicing::contatoriInArchivio(db()))
        return data::settings::leggiIni(fileProgramma("Config.ini"), QStringLiteral("Prog_Invio"),
                                        QStringLiteral("progressivo"));
    return QString::number(invoicing::leggiContatoriArchivio(db()).progressivo);
}

// The number proposed for the next invoice, as stored.
inline QString numero()
{
    return invoicing::prossimoNumeroFattura(db());
}

} // namespace contatori_prova
