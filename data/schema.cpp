#include "data/schema.h"

#include "data/database.h"

#include <QRegularExpression>
#include <QStringList>

namespace data::schema {

namespace {

// Column order matters: some windows read by position. Keys are AUTOINCREMENT so that a deleted
// key is never handed out again. Dates are ISO text, money is ten-thousandths of a euro,
// yes/no is -1/0.
const char *const kTables[] = {
    R"(CREATE TABLE Anagrafica_Cliente (
        Id_Cliente INTEGER PRIMARY KEY AUTOINCREMENT,
        Cliente TEXT,
        Via TEXT,
        Citta TEXT,
        Telefono TEXT,
        Cellulare TEXT,
        Nato_a TEXT,
        Data_Nascita TEXT,
        Posta_elettronica TEXT,
        Cod_Fisc TEXT,
        Adulto_Bambino INTEGER DEFAULT 0,
        Sesso INTEGER DEFAULT 0,
        Professione TEXT,
        Foto TEXT,
        Foto_2 TEXT,
        Notes TEXT,
        Carta_credito TEXT,
        Scadenza_CC TEXT,
        Patente_N TEXT,
        Categoria TEXT,
        Rilasciata_da TEXT,
        Il TEXT,
        Scadenza_patente TEXT,
        Carta_Identita TEXT,
        Data_identita TEXT))",
    R"(CREATE TABLE Veicoli_anagrafica (
        Id_Veicolo INTEGER PRIMARY KEY AUTOINCREMENT,
        Tipo_Veicolo TEXT,
        Marca TEXT,
        Modello TEXT,
        Targa TEXT,
        Cilindrata TEXT,
        Km_Iniziali INTEGER DEFAULT 0,
        Notes TEXT,
        Altro TEXT,
        Data_Arrivo TEXT,
        Impegnato INTEGER DEFAULT 0))",
    R"(CREATE TABLE Noleggio_Veicolo (
        Id_Rel_Noleggio INTEGER,
        Id_relazione_cliente INTEGER,
        Data_Uscita TEXT,
        Ora_Uscita TEXT,
        Km_Inizio INTEGER DEFAULT 0,
        Data_ora_Rientro_pattuito TEXT,
        Data_Rientro_Effettivo TEXT,
        Ora_Rientro_effettivo TEXT,
        Km_Finali INTEGER DEFAULT 0,
        Km_Percorsi INTEGER DEFAULT 0,
        Dichiaro_che TEXT,
        Tariffa_Noleggio INTEGER DEFAULT 0,
        Per_Giorni INTEGER DEFAULT 0,
        Per_Ore INTEGER DEFAULT 0,
        Spese_accessorie INTEGER DEFAULT 0,
        Totale_complessivo INTEGER DEFAULT 0,
        Modalita_Pagamento TEXT,
        Caparra INTEGER DEFAULT 0,
        Saldo_alla_consegna INTEGER DEFAULT 0,
        Deposito_Cauzionale INTEGER DEFAULT 0,
        Il TEXT,
        Mezzo TEXT,
        Uscita INTEGER DEFAULT 0,
        Consegnata INTEGER DEFAULT 0,
        Id_Noleggio INTEGER PRIMARY KEY AUTOINCREMENT,
        luogo_ritiro TEXT,
        Luogo_riconsegna TEXT,
        Serbatoio TEXT,
        KM_Eccedenza TEXT,
        Franchigia_RCA TEXT,
        Franchigia_Casco TEXT,
        Franchigia_Furto TEXT,
        Km_Inclusi INTEGER,
        Addebito_Km INTEGER))",
    R"(CREATE TABLE Estensione_Veicolo (
        Relazione INTEGER,
        Km_Eccedenza TEXT,
        Franchigia_RCA TEXT,
        Franchigia_Casco TEXT,
        Franchigia_Furto TEXT,
        Km_Inclusi INTEGER))",
    R"(CREATE TABLE responsabile (
        id_responsabile INTEGER PRIMARY KEY AUTOINCREMENT,
        legato_a INTEGER,
        cognome_Nome TEXT,
        data_nascita TEXT,
        Luogo TEXT,
        tipo_doc TEXT,
        numero TEXT))",
    R"(CREATE TABLE Lega_PDF (
        ID_PDF INTEGER PRIMARY KEY AUTOINCREMENT,
        ID_Relazione_pdf_contratto INTEGER,
        Data TEXT,
        Percorso TEXT))",
    R"(CREATE TABLE interventi_manutenzione (
        Id_intervento INTEGER PRIMARY KEY AUTOINCREMENT,
        campo_relazione INTEGER,
        Tipo_Intervento TEXT,
        Data_intervento TEXT,
        Costo INTEGER DEFAULT 0,
        Altro TEXT))",
    R"(CREATE TABLE Memo (
        Id_Memo INTEGER PRIMARY KEY AUTOINCREMENT,
        Campo_Razione INTEGER,
        Data_Memo TEXT,
        Ora_Memo TEXT,
        Nota TEXT,
        Avvisami INTEGER DEFAULT 0,
        Avvisa_il_giorno TEXT,
        Avvisa_ora TEXT,
        Attivo INTEGER DEFAULT 0))",
    R"(CREATE TABLE Agenda (
        ID_agenda INTEGER PRIMARY KEY AUTOINCREMENT,
        data_agenda TEXT,
        ora_agenda TEXT,
        Indice INTEGER,
        Paziente TEXT,
        Notes TEXT))",
    R"(CREATE TABLE password (
        nome_utente TEXT NOT NULL UNIQUE,
        password TEXT))",
    R"(CREATE TABLE clienti_fatturazione (
        ID_Cliente INTEGER PRIMARY KEY AUTOINCREMENT,
        Cliente TEXT,
        Via TEXT,
        Citta TEXT,
        Provincia TEXT,
        Cap TEXT,
        Telefono TEXT,
        Partita_iva TEXT,
        Codice_univoco TEXT,
        privacy INTEGER DEFAULT 0,
        e_mail TEXT,
        Codice_Fiscale TEXT,
        Iban TEXT))",
    R"(CREATE TABLE Ragione_Sociale_ditta (
        Ragione_Sociale TEXT,
        Indirizzo TEXT,
        Citta TEXT,
        Cap TEXT,
        Provincia TEXT,
        Nazione TEXT,
        Partita_Iva TEXT,
        ID INTEGER PRIMARY KEY AUTOINCREMENT))",
    R"(CREATE TABLE Mastrino (
        ID_Mastrino INTEGER PRIMARY KEY AUTOINCREMENT,
        Iva REAL))",
    R"(CREATE TABLE citta (
        citta TEXT,
        provincia TEXT,
        codice_catastale TEXT,
        attivo INTEGER DEFAULT 1))",
    R"(CREATE TABLE Settaggi_fissi (
        ID_Settaggi INTEGER PRIMARY KEY AUTOINCREMENT,
        Prima_Riga TEXT,
        Seconda_Riga TEXT,
        Terza_Riga TEXT,
        Quarta_Riga TEXT,
        Quinta_Riga TEXT))",
    R"(CREATE TABLE Num_fatture (Fatt_Num INTEGER DEFAULT 0))",
    R"(CREATE TABLE Num_Preventivi (prev_num INTEGER DEFAULT 0))",
    R"(CREATE TABLE Aliquota (Aliquota REAL DEFAULT 22))",
};

const char *const kIndexes[] = {
    "CREATE INDEX idx_cliente_nome ON Anagrafica_Cliente(Cliente)",
    "CREATE INDEX idx_noleggio_cliente ON Noleggio_Veicolo(Id_relazione_cliente)",
    "CREATE INDEX idx_noleggio_veicolo ON Noleggio_Veicolo(Id_Rel_Noleggio)",
    "CREATE INDEX idx_noleggio_rientro ON Noleggio_Veicolo(Data_ora_Rientro_pattuito)",
    "CREATE INDEX idx_agenda_data ON Agenda(data_agenda)",
    "CREATE INDEX idx_agenda_indice ON Agenda(Indice)",
    "CREATE INDEX idx_responsabile ON responsabile(legato_a)",
    "CREATE INDEX idx_lega_pdf ON Lega_PDF(ID_Relazione_pdf_contratto)",
    "CREATE INDEX idx_manutenzione ON interventi_manutenzione(campo_relazione)",
    "CREATE INDEX idx_estensione ON Estensione_Veicolo(Relazione)",
    "CREATE INDEX idx_citta_nome ON citta(citta)",
    "CREATE INDEX idx_memo_avviso ON Memo(Avvisa_il_giorno)",
};

// The tables are written once, in SQLite's words. On the server an AUTOINCREMENT key is an identity
// column (its sequence never hands a number out twice), whole numbers are 64-bit (money in
// ten-thousandths does not fit 32 bits) and REAL is a double. A table without a key gets a trailing
// `rowid` identity there, so that "ORDER BY rowid" keeps meaning the order rows were written in.
QString forEngine(const Database &db, const QString &sql)
{
    if (db.engine() != Engine::PostgreSQL)
        return sql;
    QString s = sql;
    s.replace(QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"),
              QLatin1String("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
    s.replace(integer, QStringLiteral("BIGINT"));
    s.replace(real, QStringLiteral("DOUBLE PRECISION"));
    if (s.startsWith(QLatin1String("CREATE TABLE")) && !s.contains(QLatin1String("PRIMARY KEY"))) {
        const qsizetype close = s.lastIndexOf(QLatin1Char(')'));
        s.insert(close, QLatin1String(",\n        rowid BIGINT GENERATED BY DEFAULT AS IDENTITY"));
    }
    return s;
}

QString metaTable(const Database &db, bool ifNotExists)
{
    return QStringLiteral("CREATE TABLE %1tarvio_meta (chiave TEXT PRIMARY KEY, valore%2)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(),
             db.engine() == Engine::PostgreSQL ? QStringLiteral(" TEXT") : QString());
}

int tableCount(const Database &db)
{
    if (db.engine() == Engine::PostgreSQL)
        return db
            .scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                   "WHERE table_schema = current_schema()"))
            .toInt();
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")).toInt();
}

// The deadline searches look contracts up by agreed return, by actual return and by plate. Written
// with IF NOT EXISTS: a new file and an upgraded one end up with the same indexes. A file that lacks
// one of the tables (an archive cut down by hand) keeps opening; its index comes with the table.
void indiciScadenze(const Database &db)
{
    auto haTabella = [&](const char *nome) { return db.hasTable(QString::fromLatin1(nome)); };
    if (haTabella("Noleggio_Veicolo")) {
        db.run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_noleggio_rientro ON "
                              "Noleggio_Veicolo(Data_ora_Rientro_pattuito)"));
        db.run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_noleggio_rientro_effettivo "
                              "ON Noleggio_Veicolo(Data_Rientro_Effettivo)"));
    }
    if (haTabella("Veicoli_anagrafica"))
        db.run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_veicolo_targa ON Veicoli_anagrafica(Targa)"));
}

// The kilometres included per rental day, on the vehicle's extras and on the contract that copies
// them (NULL = unlimited). Added at the end of both tables so the readers by position keep their
// columns; a table already carrying it, or missing altogether, is left alone.
void kmInclusi(const Database &db)
{
    for (const char *tabella : {"Estensione_Veicolo", "Noleggio_Veicolo"}) {
        const QString nome = QString::fromLatin1(tabella);
        if (!db.hasTable(nome))
            continue;
        if (!db.hasColumn(nome, QStringLiteral("Km_Inclusi")))
            db.run(forEngine(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN Km_Inclusi INTEGER").arg(nome)));
    }
}

// The excess-kilometre charge a contract's return put into its extras (NULL = none), so that the
// charge is added once and a corrected reading replaces it. Added at the end of the contract table;
// a table already carrying it, or missing altogether, is left alone.
void addebitoKm(const Database &db)
{
    const QString nome = QStringLiteral("Noleggio_Veicolo");
    if (db.hasTable(nome) && !db.hasColumn(nome, QStringLiteral("Addebito_Km")))
        db.run(forEngine(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN Addebito_Km INTEGER").arg(nome)));
}

// The invoice number and the transmission progressive of an archive shared by several desks. Each
// is read and moved under a row lock inside the transaction that issues the invoice, so two desks
// never issue the same one. A single-desk archive keeps them in the INI files beside the program,
// but the table is made on both engines so that every archive has the same tables. Both start at 1,
// as a new program folder's INI files do.
void contatoriFattura(const Database &db)
{
    db.run(
        forEngine(db, QStringLiteral("CREATE TABLE IF NOT EXISTS contatori_fattura (Contatore TEXT PRIMARY "
                                     "KEY, Valore INTEGER NOT NULL)")));
    for (const char *contatore : {"Numero_Fattura_elettronica", "progressivo"})
        db.run(QStringLiteral("INSERT INTO contatori_fattura (Contatore, Valore) VALUES (?, 1) "
                              "ON CONFLICT (Contatore) DO NOTHING"),
               {QString::fromLatin1(contatore)});
}

// The calendar's row for half past three once read "15.20", and a hand-made entry takes the hour of
// its row: entries made there were stored at 15:20, which no row shows now that the row is 15.30.
// Only the hand-made ones move (no contract behind them): a contract's entry keeps its agreed return.
void agendaQuindiciETrenta(const Database &db)
{
    if (!db.hasTable(QStringLiteral("Agenda")))
        return;
    db.run(QStringLiteral("UPDATE Agenda SET ora_agenda = '15:30' WHERE ora_agenda IN ('15:20', '15.20', "
                          "'15:20:00') AND COALESCE(Indice, 0) = 0"));
}

// Bookings ahead: a vehicle (or "one of a type") promised to a customer, or to a walk-in name and
// phone, for a period [Dal, Al) in "yyyy-MM-dd HH:mm". Stato is "attiva", "convertita" (Id_Noleggio
// is the contract it became), "annullata" (Motivo says why) or "mancata" (the customer never came).
// Interventions get the last day of a stop (Fine_intervento, NULL = the one day of Data_intervento),
// and the open contracts an index, as the availability reads look for them.
//
// On the server an exclusion constraint keeps two active bookings of one vehicle from overlapping
// even if a check were ever skipped; the period is built by an immutable function of the two texts,
// as an index expression must be. btree_gist (shipped with the server) gives GiST the "=" on the key.
const char *const kPrenotazione = R"(CREATE TABLE IF NOT EXISTS Prenotazione (
        Id_Prenotazione INTEGER PRIMARY KEY AUTOINCREMENT,
        Id_Veicolo INTEGER,
        Tipo_Veicolo TEXT,
        Id_Cliente INTEGER,
        Nominativo TEXT,
        Telefono TEXT,
        Dal TEXT NOT NULL,
        Al TEXT NOT NULL,
        Luogo_ritiro TEXT,
        Luogo_riconsegna TEXT,
        Tariffa INTEGER DEFAULT 0,
        Deposito INTEGER DEFAULT 0,
        Note TEXT,
        Stato TEXT NOT NULL DEFAULT 'attiva',
        Motivo TEXT,
        Id_Noleggio INTEGER,
        Creata_da TEXT,
        Creata_il TEXT,
        CHECK (Al > Dal)))";

void prenotazioni(const Database &db)
{
    db.run(forEngine(db, QString::fromUtf8(kPrenotazione)));
    db.run(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_prenotazione_veicolo ON Prenotazione(Id_Veicolo, Dal)"));
    db.run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_prenotazione_stato ON Prenotazione(Stato, Dal)"));
    // Past bookings are found by their end, bookings of a type by the type.
    db.run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_prenotazione_fine ON Prenotazione(Stato, Al)"));
    db.run(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_prenotazione_tipo ON Prenotazione(Tipo_Veicolo, Dal)"));

    if (db.hasTable(QStringLiteral("interventi_manutenzione")) &&
        !db.hasColumn(QStringLiteral("interventi_manutenzione"), QStringLiteral("Fine_intervento")))
        db.run(QStringLiteral("ALTER TABLE interventi_manutenzione ADD COLUMN Fine_intervento TEXT"));
    if (db.hasTable(QStringLiteral("Noleggio_Veicolo")) &&
        db.hasColumn(QStringLiteral("Noleggio_Veicolo"), QStringLiteral("Consegnata")))
        db.run(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_noleggio_consegnata ON Noleggio_Veicolo(Consegnata)"));
    if (db.engine() != Engine::PostgreSQL)
        return;
    db.run(QStringLiteral("CREATE EXTENSION IF NOT EXISTS btree_gist"));
    db.run(QStringLiteral(
        "CREATE OR REPLACE FUNCTION tarvio_periodo(dal text, al text) RETURNS tsrange LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT tsrange(make_timestamp(substr(dal, 1, 4)::int, substr(dal, 6, 2)::int, substr(dal, 9, "
        "2)::int, substr(dal, 12, 2)::int, substr(dal, 15, 2)::int, 0), make_timestamp(substr(al, 1, "
        "4)::int, "
        "substr(al, 6, 2)::int, substr(al, 9, 2)::int, substr(al, 12, 2)::int, substr(al, 15, 2)::int, 0)) "
        "$$"));
    db.run(QStringLiteral(
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = "
        "'prenotazione_senza_sovrapposti') "
        "THEN ALTER TABLE prenotazione ADD CONSTRAINT prenotazione_senza_sovrapposti EXCLUDE USING gist "
        "(Id_Veicolo WITH =, tarvio_periodo(Dal, Al) WITH &&) WHERE (Stato = 'attiva' AND Id_Veicolo IS NOT "
        "NULL); END IF; END $$"));
}

// The police platform's coding tables (0 payment types, 1 places: Italian municipalities and foreign
// states, 2 vehicle types, 3 document types) as last taken from its web service, with the moment they
// were taken (Preso_il, "yyyy-MM-dd HH:mm"); and the codes the operator chose once for a text of the
// archive that matched nothing (a birthplace written in its own way), so that it is asked only once.
void tabellePolizia(const Database &db)
{
    db.run(
        forEngine(db, QStringLiteral("CREATE TABLE IF NOT EXISTS cargos_tabelle (Tabella INTEGER NOT NULL, "
                                     "Codice TEXT NOT NULL, Descrizione TEXT, Provincia TEXT, Extra TEXT, "
                                     "Preso_il TEXT NOT NULL, PRIMARY KEY (Tabella, Codice))")));
    db.run(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_cargos_tabelle_descrizione ON cargos_tabelle(Tabella, Descrizione)"));
    db.run(
        forEngine(db, QStringLiteral("CREATE TABLE IF NOT EXISTS cargos_corrispondenze (Tabella INTEGER NOT "
                                     "NULL, Testo TEXT NOT NULL, Codice TEXT NOT NULL, PRIMARY KEY "
                                     "(Tabella, Testo))")));
}

// A type's active bookings are found by state, type and start (a type's check, the availability of a
// type), not among all the type's bookings of the past. Since they are found by their own type, the
// active bookings of a vehicle carry the vehicle's type as it is now: those written before a change of
// the vehicle's type are brought in step.
void prenotazioniPerTipo(const Database &db)
{
    if (!db.hasTable(QStringLiteral("Prenotazione")) || !db.hasTable(QStringLiteral("Veicoli_anagrafica")))
        return;
    db.run(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_prenotazione_stato_tipo ON Prenotazione(Stato, Tipo_Veicolo, Dal)"));
    db.run(QStringLiteral("UPDATE Prenotazione SET Tipo_Veicolo = (SELECT v.Tipo_Veicolo FROM "
                          "Veicoli_anagrafica v WHERE v.Id_Veicolo = Prenotazione.Id_Veicolo) WHERE "
                          "Stato = 'attiva' AND Id_Veicolo IS NOT NULL AND EXISTS (SELECT 1 FROM "
                          "Veicoli_anagrafica v WHERE v.Id_Veicolo = Prenotazione.Id_Veicolo)"));
}

// What the police communication needs and the registry did not keep: the customer's (and an
// additional driver's) document type (a code of the platform's table 3, "IDENT", "PATEN", ...), the
// places a document and the licence were issued in, and the citizenship (place texts as the archive
// writes them, "Milano (MI)", "Germania"); the vehicle's colour, satellite tracker and engine
// immobiliser (-1 yes, 0 no, NULL not said). One row per contract communicated: its state ("inviato",
// "rifiutato"), the platform's transaction id, when, by whom, the platform's message, and
// Da_rinviare (-1) once a contract already sent is modified.
void comunicazioniPolizia(const Database &db)
{
    const auto aggiungi = [&](const char *tabella, const char *colonna, const char *tipo) {
        const QString t = QString::fromLatin1(tabella), c = QString::fromLatin1(colonna);
        if (db.hasTable(t) && !db.hasColumn(t, c))
            db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(t, c, QString::fromLatin1(tipo)));
    };
    for (const char *tabella : {"Anagrafica_Cliente", "responsabile"}) {
        aggiungi(tabella, "Tipo_Documento", "TEXT");
        aggiungi(tabella, "Documento_Rilasciato_a", "TEXT");
        aggiungi(tabella, "Patente_Rilasciata_a", "TEXT");
        aggiungi(tabella, "Cittadinanza", "TEXT");
    }
    aggiungi("responsabile", "Patente_N", "TEXT");
    aggiungi("Veicoli_anagrafica", "Colore", "TEXT");
    aggiungi("Veicoli_anagrafica", "Gps", "INTEGER");
    aggiungi("Veicoli_anagrafica", "Blocco_Motore", "INTEGER");
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS cargos_invii (Id_Noleggio INTEGER PRIMARY KEY, "
                          "Stato TEXT NOT NULL, Transazione TEXT, Inviato_il TEXT, Operatore TEXT, "
                          "Messaggio TEXT, Da_rinviare INTEGER DEFAULT 0)"));
}

void setVersion(const Database &db, int v)
{
    db.run(QStringLiteral("INSERT INTO tarvio_meta(chiave, valore) VALUES ('schema_version', ?) "
                          "ON CONFLICT (chiave) DO UPDATE SET valore = excluded.valore"),
           {QString::number(v)});
}

} // namespace

void create(const Database &db)
{
    db.transaction([&] {
        db.run(metaTable(db, false));
        for (const char *sql : kTables)
            db.run(forEngine(db, QString::fromUtf8(sql)));
        for (const char *sql : kIndexes)
            db.run(QString::fromUtf8(sql));
        indiciScadenze(db);
        contatoriFattura(db);
        prenotazioni(db);
        tabellePolizia(db);
        comunicazioniPolizia(db);
        prenotazioniPerTipo(db);
        setVersion(db, kCurrentVersion);
    });
}

QStringList tableNames()
{
    QStringList names;
    for (const char *sql : kTables) {
        // "CREATE TABLE <name> (": the word after the second blank.
        const QString text = QString::fromUtf8(sql).simplified();
        names << text.section(QLatin1Char(' '), 2, 2);
    }
    return names;
}

QStringList addedTableNames()
{
    return {QStringLiteral("Prenotazione"), QStringLiteral("cargos_tabelle"),
            QStringLiteral("cargos_corrispondenze"), QStringLiteral("cargos_invii")};
}

int version(const Database &db)
{
    if (!db.hasTable(QStringLiteral("tarvio_meta")))
        return 0;
    return db.scalar(QStringLiteral("SELECT valore FROM tarvio_meta WHERE chiave='schema_version'")).toInt();
}

void upgrade(const Database &db)
{
    int v = version(db);
    if (v > kCurrentVersion)
        throw EngineError(ErrOther,
                          QStringLiteral("L'archivio è stato creato da una versione più recente del "
                                         "programma (schema %1).")
                              .arg(v));
    if (v == kCurrentVersion)
        return;
    // Each step runs in its own transaction, so an interrupted upgrade resumes where it stopped.
    // Version 0 is a file without the meta table: an empty file gets the whole schema.
    if (v == 0) {
        if (tableCount(db) == 0) {
            create(db);
            return;
        }
        db.transaction([&] {
            db.run(metaTable(db, true));
            setVersion(db, 1);
        });
        v = 1;
    }
    if (v == 1) {
        db.transaction([&] {
            indiciScadenze(db);
            setVersion(db, 2);
        });
        v = 2;
    }
    if (v == 2) {
        db.transaction([&] {
            kmInclusi(db);
            setVersion(db, 3);
        });
        v = 3;
    }
    if (v == 3) {
        db.transaction([&] {
            contatoriFattura(db);
            setVersion(db, 4);
        });
        v = 4;
    }
    if (v == 4) {
        db.transaction([&] {
            addebitoKm(db);
            agendaQuindiciETrenta(db);
            setVersion(db, 5);
        });
        v = 5;
    }
    if (v == 5) {
        db.transaction([&] {
            prenotazioni(db);
            setVersion(db, 6);
        });
        v = 6;
    }
    if (v == 6) {
        db.transaction([&] {
            tabellePolizia(db);
            setVersion(db, 7);
        });
        v = 7;
    }
    if (v == 7) {
        db.transaction([&] {
            comunicazioniPolizia(db);
            prenotazioniPerTipo(db);
            setVersion(db, 8);
        });
        v = 8;
    }
}

void createPrintFile(const Database &db, PrintFile kind)
{
    db.transaction([&] {
        if (kind == PrintFile::Week) {
            db.run(QStringLiteral("CREATE TABLE fisso (Ora TEXT, Lunedi TEXT, Martedi TEXT, Mercoledi TEXT, "
                                  "Giovedi TEXT, Venerdi TEXT, Sabato TEXT, Domenica TEXT)"));
            db.run(
                QStringLiteral("CREATE TABLE variabile (Colonna0 TEXT, Colonna1 TEXT, Colonna2 TEXT, "
                               "Colonna3 TEXT, Colonna4 TEXT, Colonna5 TEXT, Colonna6 TEXT, Colonna7 TEXT)"));
        } else {
            db.run(QStringLiteral("CREATE TABLE fisso (Ora TEXT, Giorno TEXT)"));
            db.run(QStringLiteral("CREATE TABLE variabile (Colonna0 TEXT, Colonna1 TEXT)"));
        }
    });
}

} // namespace data::schema
