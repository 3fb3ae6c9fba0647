/*
 * Plain functions for the driver-data notice: where its template lives, the placeholder values
 * built from a customer record and the typed heading, and where a saved copy goes. controllaNome
 * is the check for a typed name; percorsoSalvataggio inserts that name into the path without
 * checking it again.
 */
#include "rental/fine_notice.h"

#include <QDir>
#include <QFile>

namespace rental::multa {

namespace {

QString senzaSegno(const QString &s)
{
    return s.trimmed() == QStringLiteral("??") ? QString() : s;
}

// The longest name accepted, in bytes of the file system's encoding (an accented letter takes two,
// "€" three): with " (row) contratto N.doc" it stays inside the 255 bytes a file name may take on the
// usual file systems.
constexpr int kMaxByteNome = 200;

} // namespace

QString nomeModello()
{
    return QStringLiteral("Comunicazione_dati_conducente.dot");
}

QString percorsoModello(const QString &cartellaDati)
{
    // The template sits in the doc_file subfolder of the data folder.
    return QDir(cartellaDati).filePath(QStringLiteral("doc_file/") + nomeModello());
}

QList<documento::Sostituzione> sostituzioni(const SchedaCliente &c, const Intestazione &t)
{
    // The keys stay exactly as written, trailing spaces included. Most customer fields are
    // upper-cased, while the heading's fields, the dates and the licence number go in as typed.
    return {
        {QStringLiteral("%%SOTTOSCRITTO%%"), 1, c.cliente.toUpper()},
        {QStringLiteral("%%NATOA%% "), 1, c.natoA.toUpper()},
        {QStringLiteral("%%NATOIL%% "), 1, c.natoIl},
        {QStringLiteral("%%RESIDENTEA%%  "), 1, c.citta.toUpper()},
        {QStringLiteral("%%INVIA%%  "), 1, c.via.toUpper()},
        {QStringLiteral("%%CONTESTAZIONE%%"), 1, t.contestazione},
        {QStringLiteral("%%CONTESTAZIONENUMERO%%"), 1, t.numero},
        {QStringLiteral("%%PROTOCOLLO%%"), 1, t.protocollo},
        {QStringLiteral("%%PROTOCOLLODEL%%"), 1, t.del},
        {QStringLiteral("%%CITTA%%"), 1, t.citta},
        {QStringLiteral("%%DATA%%"), 1, t.data},
        {QStringLiteral("%%CODICE_FISCALEZ%%  "), 1, c.codFisc.toUpper()},
        {QStringLiteral("%%CARTA_IDENTZ%%  "), 1,
         senzaSegno(c.cartaIdentita) + QStringLiteral(" (") + senzaSegno(c.scadenzaIdentita) + u')'},
        {QStringLiteral("%%PATENTEGUIDA%%  "), 1, c.patente},
        {QStringLiteral("%%CATEGORIA%%  "), 1, c.categoria.toUpper()},
        {QStringLiteral("%%RILASCIATADAL%%  "), 1, c.rilasciataDa.toUpper()},
        {QStringLiteral("%%INDATA%%  "), 1, c.rilasciataIl},
        {QStringLiteral("%%VALIDAFINOA%%  "), 1, c.scadenzaPatente + u'.'},
    };
}

QString controllaNome(const QString &nome)
{
    if (nome.trimmed().isEmpty())
        return QStringLiteral("Il nome del file è vuoto.");
    if (nome.contains(u'/') || nome.contains(u'\\'))
        return QStringLiteral("Il nome non può contenere le barre \"/\" e \"\\\": "
                              "si scrive solo il nome del file, non un percorso.");
    if (nome.contains(QStringLiteral("..")))
        return QStringLiteral("Il nome non può contenere \"..\".");
    for (const QChar c : nome) {
        // Rejects characters below 0x20 and DEL.
        if (c.unicode() < 0x20 || c == u'\x7f')
            return QStringLiteral("Il nome contiene un carattere di controllo.");
        // These are the characters Windows does not allow in file names.
        if (QStringView(u"<>:\"|?*").contains(c))
            return QStringLiteral("Il nome non può contenere il carattere \"%1\".").arg(c);
    }
    if (nome != nome.trimmed() || nome.endsWith(u'.'))
        return QStringLiteral("Il nome non può iniziare o finire con uno spazio, né finire con un punto.");
    // The length counts bytes in the local file-name encoding, not characters. For example, 198
    // letters plus one "€" makes 201 bytes and is refused.
    if (QFile::encodeName(nome).size() > kMaxByteNome)
        return QStringLiteral("Il nome è troppo lungo (al massimo %1 byte: le lettere accentate ne "
                              "occupano due, simboli come \"€\" tre).")
            .arg(kMaxByteNome);
    return {};
}

QString percorsoSalvataggio(const QString &cartellaProgramma, const QString &nome, int riga,
                            qint64 idNoleggio)
{
    // The multi-argument arg fills %1, %2 and %3 in one pass, so a "%" inside the name is not
    // substituted again. For example, "Verbale", row 3, contract 1205 gives "Allegati/Verbale (3)
    // contratto 1205.doc".
    return QDir(cartellaProgramma)
        .filePath(QStringLiteral("Allegati/%1 (%2) contratto %3.doc")
                      .arg(nome, QString::number(riga), QString::number(idNoleggio)));
}

} // namespace rental::multa
