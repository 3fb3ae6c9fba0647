#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

namespace data {
class Database;
}

// The customer registry's data: the table Anagrafica_Cliente read into the 25-column grid layout,
// saved from the window's boxes, deleted. Plain functions, no widgets.
namespace customers {

// Grid columns of the registry (heading row 0, data from row 1).
enum Colonna : int {
    ColVuota = 0,
    ColCliente = 1,
    ColVia = 2,
    ColCitta = 3,
    ColTelefono = 4,
    ColCellulare = 5,
    ColEmail = 6,
    ColNascosta = 7,
    ColSesso = 8,
    ColDataNascita = 9,
    ColNatoA = 10,
    ColFoto = 11,
    ColNote = 12,
    ColCodFisc = 13,
    ColId = 14,
    ColCartaCredito = 15,
    ColScadenzaCC = 16,
    ColPatente = 17,
    ColCategoria = 18,
    ColRilasciataDa = 19,
    ColIl = 20,
    ColScadenzaPatente = 21,
    ColFoto2 = 22,
    ColCartaIdentita = 23,
    ColDataIdentita = 24,
    NumColonne = 25,
};

// Grid headings, column by column.
const QStringList &intestazioni();

// One customer as the window's boxes hold it (dates as "dd/mm/yyyy" text).
struct Cliente
{
    qint64 id = 0;
    QString cliente, via, citta, telefono, cellulare, email;
    int sesso = 0; // 0 = "M", 1 = "F"
    QString dataNascita, natoA, codFisc, note;
    QString cartaCredito, scadenzaCC, patente, categoria, rilasciataDa, il, scadenzaPatente;
    QString cartaIdentita, dataIdentita;
    QString foto, foto2;
    // For the police communication: the platform's document type code, the places the document and
    // the licence were issued in and the citizenship, as place texts ("Milano", "Germania"). Not in
    // the grid: read per customer with leggiDatiComunicazione.
    QString tipoDocumento, documentoRilasciatoA, patenteRilasciataA, cittadinanza;
};

// The rows for the grid: `rows` data rows of NumColonne cells each, row by row.
struct Righe
{
    int rows = 0;
    std::vector<QString> celle;
};

// Every customer ordered by name, regardless of case (`carica_clienti`).
Righe caricaClienti(const data::Database &db);
// Customers whose name contains `testo` in any case, accented letters included ("è" finds "È"); every
// character literal (apostrophes, % and _ included); an empty text lists everybody (`cerca_ana`).
Righe cercaClienti(const data::Database &db, const QString &testo);

// The code shown for a new entry (`prossimoCodice`): the highest Id_Cliente plus one, 1 on an empty
// table.
qint64 prossimoCodice(const data::Database &db);
// "000000" + number, as a new entry shows it.
QString testoCodiceNuovo(qint64 n);
// Id padded with zeros to seven characters, as a selected customer shows it.
QString testoCodice(qint64 id);

// Inserts the customer (Adulto_Bambino true) and returns the key the engine gave it.
qint64 nuovoCliente(const data::Database &db, const Cliente &c);
// Rewrites every shown field of customer `c.id`, the communication fields included.
void modificaCliente(const data::Database &db, const Cliente &c);
// Fills the communication fields of `c` (tipoDocumento ... cittadinanza) from customer `c.id`'s row;
// left as they are when the customer is not there.
void leggiDatiComunicazione(const data::Database &db, Cliente &c);
// Deletes one customer; nothing else is touched.
void eliminaCliente(const data::Database &db, qint64 id);

// Reads a grid row back into a Cliente.
Cliente clienteDaRiga(const QStringList &cells);

// Full years from `birth` to `today` (`anniCompiuti`); 0 for an invalid date.
int anniCompiuti(const QDate &birth, const QDate &today = QDate::currentDate());
// The "Età" box text: " 35 Anni ", "-2 Anni ".
QString testoEta(int anni);

// Image files of the registry, in the data folder's Fotos.
QString cartellaFoto();                    // data folder + "Fotos/"
QString fotoSegnaposto();                  // ".../Fotos/Sconosciuto.bmp"
QString fotoFronte(const QString &codice); // ".../Fotos/<code>.bmp"
QString fotoRetro(const QString &codice);  // ".../Fotos/<code>A.bmp"

// A stored date column for the boxes: "dd/mm/yyyy", the stored text as it is when it is not a
// date the program wrote (nothing read is ever dropped).
QString dataDaDb(const QVariant &v);
// A typed date for storage: ISO for a real "dd/mm/yyyy" date, NULL for an empty box. `ok` false for
// a non-empty text that is not a real date.
QVariant dataPerDb(const QString &typed, bool *ok = nullptr);

} // namespace customers
