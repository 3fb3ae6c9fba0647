#include "invoicing/emissione_fattura.h"

#include "data/appstate.h"
#include "data/contatori_fattura.h"
#include "data/database.h"
#include "data/settings_files.h"
#include "invoicing/contatori_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace invoicing {

namespace {

// The archive a program folder's counters were carried into, kept beside them.
const QString kSezioneArchivio = QStringLiteral("Archivio_Server");
const QString kChiavePortati = QStringLiteral("contatori_portati");

QString identitaArchivio(const data::Database &db)
{
    const data::ServerArchive &s = db.server();
    return QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(s.database);
}

QString fileConfig()
{
    return data::appstate::programFile(QStringLiteral("Config.ini"));
}

// What a path held before the invoice was written there, so that a failed issue can leave it as it
// found it.
struct Precedente
{
    QString percorso;
    std::optional<QByteArray> contenuto; // nullopt: no file was there

    void ripristina() const
    {
        if (!contenuto) {
            QFile::remove(percorso);
            return;
        }
        QSaveFile f(percorso);
        f.setDirectWriteFallback(true);
        if (f.open(QIODevice::WriteOnly) && f.write(*contenuto) == contenuto->size())
            f.commit();
    }
};

} // namespace

bool contatoriInArchivio(const data::Database &db)
{
    return db.engine() == data::Engine::PostgreSQL;
}

void preparaContatori(const data::Database &db)
{
    if (!contatoriInArchivio(db)) {
        preparaContatoriIni();
        return;
    }
    const QString archivio = identitaArchivio(db);
    if (data::settings::leggiIni(fileConfig(), kSezioneArchivio, kChiavePortati) == archivio) {
        portaContatoriArchivio(db, 1, 1);
        return;
    }
    const data::contatori::Contatori cartella = data::contatori::dellaCartellaProgramma();
    portaContatoriArchivio(db, cartella.numero, cartella.progressivo);
    // Not noted (a read-only program folder): carried again next time, which changes nothing since a
    // counter is never lowered.
    data::settings::scriviIni(fileConfig(), kSezioneArchivio, kChiavePortati, archivio);
}

QString prossimoNumeroFattura(const data::Database &db)
{
    if (!contatoriInArchivio(db))
        return leggiNumeroFatturaIni();
    const qint64 numero = leggiContatoriArchivio(db).numero;
    return numero > 0 ? QString::number(numero) : QString();
}

QString prossimoProgressivo(const data::Database &db)
{
    if (!contatoriInArchivio(db))
        return leggiProgressivoIni();
    return progressivoCinqueCifre(QString::number(leggiContatoriArchivio(db).progressivo));
}

RisultatoCreazione creaFatturaInArchivio(const data::Database &db, const QString &percorso, FatturaDati &dati,
                                         bool riemissione)
{
    RisultatoCreazione r;
    r.esito = controllaFattura(dati);
    if (r.esito != EsitoCreazione::Creata)
        return r;
    r.percorso = percorso;
    if (percorso.isEmpty()) {
        r.esito = EsitoCreazione::Annullata;
        return r;
    }
    const QString nomeProposto = nomeFileProposto(dati);
    std::optional<Precedente> scritto;
    try {
        const Emissione e =
            emettiConContatori(db, dati.numeroDocumento, riemissione, [&](const QString &prog) {
                dati.progressivoInvio = prog;
                QString finale = percorso;
                const QFileInfo scelto(percorso);
                // The proposed name carries the progressive: it follows the one actually taken.
                if (scelto.fileName() == nomeProposto)
                    finale = scelto.dir().filePath(nomeFileProposto(dati));
                r.percorso = finale;
                if (finale != percorso && QFileInfo::exists(finale)) {
                    // The operator confirmed replacing another name, not this one.
                    r.esito = EsitoCreazione::ErroreScrittura;
                    r.errori = {xml::ErroreXml{QString(), QStringLiteral("Il file esiste già."), 0}};
                    return false;
                }
                Precedente prima{finale, std::nullopt};
                if (QFile f(finale); f.open(QIODevice::ReadOnly))
                    prima.contenuto = f.readAll();
                const RisultatoCreazione w = creaFatturaXml(finale, dati);
                r.esito = w.esito;
                r.errori = w.errori;
                r.controlli = w.controlli;
                if (w.esito == EsitoCreazione::Creata)
                    scritto = prima;
                return w.esito == EsitoCreazione::Creata;
            });
        if (e.esito == EsitoContatori::NumeroGiaUsato) {
            r.esito = EsitoCreazione::NumeroGiaUsato;
            r.numeroLibero = QString::number(e.numeroLibero);
        }
    } catch (const data::EngineError &) {
        // The file was written but the archive did not record it: the invoice was not issued.
        if (scritto)
            scritto->ripristina();
        throw;
    }
    return r;
}

} // namespace invoicing
