/*
 * Sets up a new data folder and keeps its shipped files current. initDataFolder creates the
 * archive (an SQLite file or a PostgreSQL database) through Database and fills it with delivered
 * rows, including the municipality list from loadMunicipalities. It then creates the two calendar
 * print files and writes the settings files, placeholder image, templates and report layouts, all
 * beside the archive. Templates and layouts come from the program's Qt resources, so
 * tarvio::initResources() is called before any ":/" path is read. refreshShippedTemplates compares
 * the templates already on disk with SHA-256 values of earlier shipped files to decide which ones
 * it may overwrite.
 */
#include "data/datafolder.h"

#include "data/archive.h"

#include "data/appstate.h"
#include "data/database.h"
#include "data/owner_files.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "data/settings_files.h"
#include "resources/tarvio_resources.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSaveFile>
#include <QSqlError>
#include <QTextStream>

#include <algorithm>

namespace data {

namespace {

// The file is made through ownerfiles::createFile before it is opened, then truncated and written.
// The result is true only when every byte was written, so a short write reports failure.
bool writeText(const QString &path, const QByteArray &text)
{
    if (!ownerfiles::createFile(path))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text) == text.size();
}

// A neutral placeholder portrait for customers with no document image.
bool writePlaceholderImage(const QString &path)
{
    // The image is 240×160 light grey, with a darker ellipse for the head centred at (120,58). The
    // chord runs from 0 to 180*16 (Qt counts angles in sixteenths of a degree), which gives the
    // upper half-disc of a 116×110 box. Its lower part falls below row 160 and is clipped, leaving
    // a shoulder shape.
    QImage img(240, 160, QImage::Format_RGB32);
    img.fill(QColor(0xE6, 0xE6, 0xE6));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xA0, 0xA0, 0xA0));
    p.drawEllipse(QPointF(120, 58), 28, 32);
    p.drawChord(QRectF(62, 96, 116, 110), 0, 180 * 16);
    // Painting must end before the image is saved, or the save could catch an unfinished picture.
    p.end();
    return img.save(path, "BMP");
}

// This list is shared by writeTemplates and refreshShippedTemplates. Each name lives at
// ":/data/doc_file/<name>" in the resources and at "doc_file/<name>" in the data folder.
constexpr const char *kTemplates[] = {"contratto_noleggio.dot", "contratto_noleggio_breve.dot",
                                      "contratto_noleggio_Polonia.dot", "Comunicazione_dati_conducente.dot"};

// The contract and fine-notice templates the program ships, copied into doc_file/ where the operator
// may later replace them with the business's own.
bool writeTemplates(const QDir &dir)
{
    tarvio::initResources();
    for (const char *name : kTemplates) {
        const QString target = dir.filePath(QStringLiteral("doc_file/") + QLatin1String(name));
        // A template already present is kept, so a copy the operator put in place beforehand is
        // never overwritten here.
        if (QFileInfo::exists(target))
            continue;
        // The first failed copy stops the loop, and the templates after it are not written.
        if (!QFile::copy(QStringLiteral(":/data/doc_file/") + QLatin1String(name), target))
            return false;
        // Resource files come out read-only; the operator may edit the copy, and only the operator.
        if (!ownerfiles::restrictToOwner(target))
            return false;
    }
    return true;
}

// SHA-256 of the templates earlier versions shipped, whose values ran into the next label when
// printed. A file in doc_file/ still equal to one of them was never edited by the operator.
constexpr const char *kEarlierTemplates[] = {
    "632b388e97ab926559912d84059e3a943437dc3b7dd52b77e7968908d9171225", // contratto_noleggio.dot
    "1f385b0ed2d83fd7c4445c44cf60e606303e317bc215ebd3fce5d3e58bbb37da", // contratto_noleggio_breve.dot
    "47e568190aac7bce7b47aa16fba8b71891837e9a29c63f8ea2abb2109887f7a1", // contratto_noleggio_Polonia.dot
    "4282599090dd00442fb7809f37143e6c8d8ddc3eb6453834041806feb1fae834", // Comunicazione_dati_conducente.dot
};

} // namespace

// Each template is read whole and hashed to lower-case hex, the form the constants use. The file
// is replaced only when the hash equals one of the earlier values.
int refreshShippedTemplates(const QString &dirPath)
{
    tarvio::initResources();
    const QDir dir(dirPath);
    int replaced = 0;
    for (const char *name : kTemplates) {
        const QString target = dir.filePath(QStringLiteral("doc_file/") + QLatin1String(name));
        QFile current(target);
        // A template missing from disk is skipped, not recreated.
        if (!current.open(QIODevice::ReadOnly))
            continue;
        const QByteArray hash =
            QCryptographicHash::hash(current.readAll(), QCryptographicHash::Sha256).toHex();
        current.close();
        // The hash is matched against the whole list, not against the entry for the same name.
        if (std::none_of(std::begin(kEarlierTemplates), std::end(kEarlierTemplates),
                         [&](const char *h) { return hash == h; }))
            continue;
        QFile shipped(QStringLiteral(":/data/doc_file/") + QLatin1String(name));
        if (!shipped.open(QIODevice::ReadOnly))
            continue;
        // Written whole or not at all: a template cut short would spoil every contract printed after.
        QSaveFile out(target);
        // Any failure skips this template and leaves the file on disk as it was. Only templates
        // actually replaced are counted.
        if (!out.open(QIODevice::WriteOnly) || out.write(shipped.readAll()) < 0 || !out.commit())
            continue;
        ownerfiles::restrictToOwner(target);
        ++replaced;
    }
    return replaced;
}

// Each line of the resource list has fields separated by ";" and the first line is a header. Rows
// with fewer than four fields are dropped, fields after the fourth are ignored, and a non-numeric
// fourth field is stored as 0 by toInt.
int loadMunicipalities(const Database &db)
{
    tarvio::initResources();
    QFile f(QStringLiteral(":/data/citta.csv"));
    if (!f.open(QIODevice::ReadOnly))
        throw EngineError(ErrOther, QStringLiteral("Elenco dei comuni non disponibile."));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    in.readLine(); // header
    QList<QStringList> rows;
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(';'));
        if (parts.size() >= 4)
            rows << parts;
    }
    // Several rows a statement: on a server each statement is a round trip.
    constexpr int kBatch = 500;
    // All batches run in one transaction, so a failing batch rolls back every batch before it and
    // the error reaches the caller. With 7,900 rows this makes 16 statements, the last with 400
    // rows, each binding up to 2,000 values.
    db.transaction([&] {
        for (qsizetype from = 0; from < rows.size(); from += kBatch) {
            const qsizetype to = std::min<qsizetype>(rows.size(), from + kBatch);
            QString sql =
                QStringLiteral("INSERT INTO citta (citta, provincia, codice_catastale, attivo) VALUES ");
            QVariantList params;
            params.reserve(int((to - from) * 4));
            for (qsizetype i = from; i < to; ++i) {
                // The first group has no leading comma, so 3 rows give "VALUES
                // (?,?,?,?),(?,?,?,?),(?,?,?,?)".
                sql += i == from ? QStringLiteral("(?,?,?,?)") : QStringLiteral(",(?,?,?,?)");
                const QStringList &parts = rows.at(i);
                params << parts.at(0) << parts.at(1) << parts.at(2) << parts.at(3).toInt();
            }
            db.run(sql, params);
        }
    });
    // The count is reached only when the transaction committed; an empty list inserts nothing and
    // returns 0.
    const int n = int(rows.size());
    return n;
}

bool initDataFolder(const QString &dirPath, const InitOptions &options, QString *error)
{
    auto fail = [&](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    QDir dir(dirPath);
    // A missing folder is created first, so a later failure can leave the new, partly filled
    // folder behind.
    if (!dir.exists() && !ownerfiles::makePath(dirPath))
        return fail(QStringLiteral("Impossibile creare la cartella %1.").arg(dirPath));
    const QString dbPath = dir.filePath(QStringLiteral("db_legale.mdb"));
    // The folder is refused when it holds either kind of archive, so an existing file or server
    // archive is never overwritten.
    if (QFile::exists(dbPath) || archive::isServerFolder(dirPath))
        return fail(QStringLiteral("La cartella %1 contiene già un archivio.").arg(dirPath));

    try {
        Database db;
        if (options.server)
            db.createServer(*options.server);
        else
            db.create(dbPath);
        // The municipalities go in through their own transaction before the delivered rows below,
        // which are committed separately.
        loadMunicipalities(db);
        db.transaction([&] {
            for (int rate : {4, 5, 10, 22})
                db.run(QStringLiteral("INSERT INTO Mastrino (Iva) VALUES (?)"), {rate});
            db.run(
                QStringLiteral("INSERT INTO Ragione_Sociale_ditta (Ragione_Sociale, Indirizzo, Citta, Cap, "
                               "Provincia, Nazione, Partita_Iva) VALUES (?,?,?,?,?,?,?)"),
                {QStringLiteral("La Mia Ditta"), QString(), QString(), QString(), QString(),
                 QStringLiteral("IT"), QString()});
            db.run(QStringLiteral(
                "INSERT INTO Settaggi_fissi (Prima_Riga, Seconda_Riga, Terza_Riga, Quarta_Riga, "
                "Quinta_Riga) VALUES ('','','','','')"));
            db.run(QStringLiteral("INSERT INTO Num_fatture (Fatt_Num) VALUES (0)"));
            db.run(QStringLiteral("INSERT INTO Num_Preventivi (prev_num) VALUES (0)"));
            db.run(QStringLiteral("INSERT INTO Aliquota (Aliquota) VALUES (22)"));
            // The administrator row is written only when a password was given, and the password is
            // stored as passwords::hash of it.
            if (!options.adminPassword.isEmpty())
                db.run(QStringLiteral("INSERT INTO password (nome_utente, password) VALUES (?, ?)"),
                       {QStringLiteral("administrator"), passwords::hash(options.adminPassword)});
        });
        // This runs after the delivered rows have committed. An EngineError thrown here is caught
        // below and the creation reports failure.
        if (options.extraRows)
            options.extraRows(db);
        db.close();

        // Both print files are always SQLite files in the folder, even for a server archive. They
        // are created without the main tables, and createPrintFile then adds the tables for each
        // kind.
        for (auto kind : {schema::PrintFile::Week, schema::PrintFile::Day}) {
            Database printDb;
            printDb.create(dir.filePath(kind == schema::PrintFile::Week
                                            ? QStringLiteral("Agenda_Appuntamenti.mdb")
                                            : QStringLiteral("Agenda_Appuntamenti_giorno.mdb")),
                           false);
            schema::createPrintFile(printDb, kind);
        }
    } catch (const EngineError &e) {
        return fail(QStringLiteral("Errore durante la creazione dell'archivio: %1").arg(e.description()));
    }

    // The server reference is written only after every database step has succeeded.
    if (options.server) {
        QString why;
        if (!archive::writeServer(dirPath, *options.server, &why))
            return fail(why);
    }

    const QString &business = options.businessName;
    // Each step runs only while the earlier ones succeeded, so the first failure stops every later
    // write and only one general message is reported.
    bool ok = settings::writeValues(dir.filePath(QStringLiteral("nome.txt")),
                                    {QStringLiteral("Tarvio 1.1"), business});
    ok = ok && writeText(dir.filePath(QStringLiteral("opzioni.ini")), "False\r\n0\r\n0\r\n0\r\n");
    ok = ok && settings::scriviIni(dir.filePath(QStringLiteral("Config.ini")), QStringLiteral("Ditta"),
                                   QStringLiteral("Nome_Ditta"), business);
    ok = ok && ownerfiles::makePath(dir.filePath(QStringLiteral("Fotos"))) &&
         ownerfiles::makePath(dir.filePath(QStringLiteral("doc_file")));
    ok = ok && writeTemplates(dir);
    const QString placeholder = dir.filePath(QStringLiteral("Fotos/Sconosciuto.bmp"));
    // The placeholder is created through createFile first, then overwritten by the BMP save.
    ok = ok && ownerfiles::createFile(placeholder) && writePlaceholderImage(placeholder);
    // The calendar's print layouts, beside the print files they read.
    tarvio::initResources();
    for (const QString &layout :
         {QStringLiteral("agenda_report.rpt"), QStringLiteral("agenda_report_giorno.rpt")}) {
        QFile shipped(QStringLiteral(":/reports/") + layout);
        // A layout that cannot be read from the resources counts as a failed write.
        ok = ok && shipped.open(QIODevice::ReadOnly) && writeText(dir.filePath(layout), shipped.readAll());
    }
    if (!ok)
        return fail(QStringLiteral("Impossibile scrivere i file di impostazione in %1.").arg(dirPath));
    return true;
}

bool pointProgramTo(const QString &dirPath, QString *error)
{
    // The folder is written as an absolute path ending in a separator, as the single value of
    // percorso.txt.
    const QString folder = appstate::withSeparator(QDir(dirPath).absolutePath());
    if (!settings::writeValues(appstate::programFile(QStringLiteral("percorso.txt")), {folder})) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere percorso.txt.");
        return false;
    }
    return true;
}

} // namespace data
