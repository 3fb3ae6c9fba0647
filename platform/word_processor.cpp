/*
 * Fills text templates stored as flat ODF XML and has LibreOffice and CUPS turn them into files,
 * printouts or an open editor window. Documento keeps the XML bytes; sostituisciPrimo() indexes
 * each body paragraph into pieces that map what the reader sees back to ranges of the XML, finds
 * the text there and rewrites only those ranges. Each LibreOffice run gets its own temporary work
 * folder and profile, seeded from a profile kept after the first successful conversion with a
 * fresh one. Printing converts to PDF and hands it to lp after checking the printer against
 * lpstat's list.
 */
#include "platform/word_processor.h"

#include "platform/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace platform::wp {

// Keeps the message as a QString for callers besides the UTF-8 copy held by the standard
// exception.
Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

// --- the flat ODF text model ---

namespace {

// One piece of a paragraph's text: a run of character data in the XML, or one of the elements that
// stand for spaces, a tab or a line break.
struct Pezzo
{
    // Testo pieces are character data; the other three are each one XML element standing for a run
    // of spaces, a tab or a line break.
    enum Tipo { Testo, Spazi, Tab, ACapo } tipo = Testo;
    qsizetype inizioXml = 0; // [inizioXml, fineXml) in the XML text
    qsizetype fineXml = 0;
    QString testo;           // what the operator reads
    qsizetype inizioPar = 0; // where it starts in the paragraph's text
};

// testo is the concatenation of the pieces' texts in order, so each position in it falls inside
// one piece.
struct Paragrafo
{
    std::vector<Pezzo> pezzi;
    QString testo;
};

// Turns a run of character data into reader text: decodes the five named entities and numeric
// ones, and collapses white space. Unknown entities, or an ampersand with no semicolon after it,
// are kept as written. Example: "a&amp;" then a newline and two spaces then "b" gives "a& b".
QString decodifica(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    bool spazio = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QChar c = raw[i];
        if (c == u'&') {
            const qsizetype fine = raw.indexOf(u';', i);
            if (fine > i) {
                const QStringView ent = raw.mid(i + 1, fine - i - 1);
                QString val;
                if (ent == u"amp")
                    val = QStringLiteral("&");
                else if (ent == u"lt")
                    val = QStringLiteral("<");
                else if (ent == u"gt")
                    val = QStringLiteral(">");
                else if (ent == u"quot")
                    val = QStringLiteral("\"");
                else if (ent == u"apos")
                    val = QStringLiteral("'");
                else if (ent.startsWith(u"#x"))
                    val = QString::fromUcs4(
                        std::array<char32_t, 1>{char32_t(ent.mid(2).toUInt(nullptr, 16))}.data(), 1);
                else if (ent.startsWith(u"#"))
                    val = QString::fromUcs4(std::array<char32_t, 1>{char32_t(ent.mid(1).toUInt())}.data(), 1);
                // A decoded entity resets the collapse, so a space after it is kept.
                if (!val.isNull()) {
                    out += val;
                    spazio = false;
                    i = fine;
                    continue;
                }
            }
        }
        // Character data collapses its white space to single spaces; only the space elements
        // carry more than one.
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
        if (c == u' ') {
            if (spazio)
                continue;
            spazio = true;
        } else {
            spazio = false;
        }
        out += c;
    }
    return out;
}

// Quotes are left as they are, which is enough for character data outside attributes.
QString escapeTesto(QStringView t)
{
    QString out;
    out.reserve(t.size());
    for (QChar c : t) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

// Zero or negative counts write nothing, which lets callers pass the spaces left on either side of
// a match without checking.
QString elementoSpazi(qsizetype n)
{
    if (n <= 0)
        return {};
    if (n == 1)
        return QStringLiteral("<text:s/>");
    return QStringLiteral("<text:s text:c=\"%1\"/>").arg(n);
}

// A replacement written as ODF paragraph content: a space after another space (or at the start of
// the paragraph) becomes a space element, so that it is not collapsed; tabs and line breaks become
// their elements; characters XML cannot hold are dropped.
QString inXml(const QString &testo, bool spazioPrima)
{
    QString out;
    qsizetype spaziInAttesa = 0;
    auto scriviSpazi = [&] {
        out += elementoSpazi(spaziInAttesa);
        spaziInAttesa = 0;
    };
    bool prima = spazioPrima;
    // Example with spazioPrima false: "a", two spaces, "b" writes "a", a plain space, one text:s
    // element for the second space, then "b".
    for (QChar c : testo) {
        if (c == u' ') {
            if (prima)
                ++spaziInAttesa;
            else
                out += c;
            prima = true;
            continue;
        }
        scriviSpazi();
        prima = false;
        if (c == u'\n')
            out += QStringLiteral("<text:line-break/>");
        else if (c == u'\t')
            out += QStringLiteral("<text:tab/>");
        else if (c == u'\r' || (c.unicode() < 0x20))
            continue;
        else
            out += escapeTesto(QStringView(&c, 1));
    }
    scriviSpazi();
    return out;
}

// Reads the name up to the first white space, slash or closing bracket; example: the inside of a
// text:s tag with a text:c attribute gives "text:s".
QString nomeElemento(QStringView tag)
{
    qsizetype n = 0;
    while (n < tag.size() && !tag[n].isSpace() && tag[n] != u'/' && tag[n] != u'>')
        ++n;
    return tag.left(n).toString();
}

// A missing count, or a count of 0, is taken as 1, matching a lone text:s element.
qsizetype attributoConteggio(QStringView tag)
{
    static const QRegularExpression re(QStringLiteral("text:c\\s*=\\s*[\"'](\\d+)[\"']"));
    const auto m = re.match(tag.toString());
    return m.hasMatch() ? qMax<qsizetype>(1, m.captured(1).toLongLong()) : 1;
}

struct Corpo
{
    qsizetype inizio = -1;
    qsizetype fine = -1;
};

// Both positions stay -1 unless an opening body tag and a later closing one are found; fine is
// where the closing tag starts.
Corpo trovaCorpo(const QString &x)
{
    Corpo c;
    const qsizetype apre = x.indexOf(QStringLiteral("<office:body"));
    if (apre < 0)
        return c;
    const qsizetype chiude = x.indexOf(QStringLiteral("</office:body>"), apre);
    if (chiude < 0)
        return c;
    c.inizio = apre;
    c.fine = chiude;
    return c;
}

// Walks the body once as a sequence of tags and character data. Paragraphs and headings open a
// Paragrafo; inside one, character data and the space, tab and line-break elements become pieces,
// while any other tag, such as a span, adds nothing and does not end the paragraph. Text outside
// paragraphs is skipped.
std::vector<Paragrafo> indicizza(const QString &x)
{
    std::vector<Paragrafo> out;
    const Corpo corpo = trovaCorpo(x);
    if (corpo.inizio < 0)
        return out;
    Paragrafo *cur = nullptr;
    auto chiudi = [&] { cur = nullptr; };
    auto aggiungi = [&](Pezzo p) {
        p.inizioPar = cur->testo.size();
        cur->testo += p.testo;
        cur->pezzi.push_back(std::move(p));
    };
    qsizetype i = corpo.inizio;
    while (i < corpo.fine) {
        if (x[i] == u'<') {
            // Comments are skipped whole, so a tag written inside one is not read.
            if (x.mid(i, 4) == QStringLiteral("<!--")) {
                const qsizetype f = x.indexOf(QStringLiteral("-->"), i);
                i = f < 0 ? corpo.fine : f + 3;
                continue;
            }
            const qsizetype f = x.indexOf(u'>', i);
            // An unclosed tag stops the scan; what was indexed so far is kept.
            if (f < 0)
                break;
            const QStringView tag = QStringView(x).mid(i + 1, f - i - 1);
            const bool chiusura = tag.startsWith(u'/');
            // A self-closed paragraph is added as an empty entry and closed at once.
            const bool vuoto = tag.endsWith(u'/');
            const QString nome = nomeElemento(chiusura ? tag.mid(1) : tag);
            if (nome == QStringLiteral("text:p") || nome == QStringLiteral("text:h")) {
                // Any paragraph tag, opening or closing, ends the current one, so nested
                // paragraphs are indexed as separate entries.
                chiudi();
                if (!chiusura) {
                    out.emplace_back();
                    cur = &out.back();
                    if (vuoto)
                        chiudi();
                }
            } else if (cur && !chiusura) {
                Pezzo p;
                p.inizioXml = i;
                p.fineXml = f + 1;
                if (nome == QStringLiteral("text:s")) {
                    p.tipo = Pezzo::Spazi;
                    p.testo = QString(attributoConteggio(tag), u' ');
                    aggiungi(std::move(p));
                } else if (nome == QStringLiteral("text:tab")) {
                    p.tipo = Pezzo::Tab;
                    p.testo = QStringLiteral("\t");
                    aggiungi(std::move(p));
                } else if (nome == QStringLiteral("text:line-break")) {
                    p.tipo = Pezzo::ACapo;
                    p.testo = QStringLiteral("\n");
                    aggiungi(std::move(p));
                }
            }
            i = f + 1;
        } else {
            qsizetype f = x.indexOf(u'<', i);
            // Character data is cut at the end of the body.
            if (f < 0 || f > corpo.fine)
                f = corpo.fine;
            if (cur) {
                Pezzo p;
                p.tipo = Pezzo::Testo;
                p.inizioXml = i;
                p.fineXml = f;
                p.testo = decodifica(QStringView(x).mid(i, f - i));
                // White space between tags inside a paragraph decodes to a single space and
                // becomes a piece of its own.
                if (!p.testo.isEmpty())
                    aggiungi(std::move(p));
            }
            i = f;
        }
    }
    return out;
}

} // namespace

// Checks only the first 4096 bytes for the flat ODF root element and the text media type, then
// requires a body; the bytes are stored unchanged.
Documento Documento::daXml(const QByteArray &xml)
{
    const QString x = QString::fromUtf8(xml.left(4096));
    if (!x.contains(QStringLiteral("<office:document")) ||
        !x.contains(QStringLiteral("application/vnd.oasis.opendocument.text")))
        throw Error(QStringLiteral("Il modello non è un documento di testo ODF piatto."));
    if (trovaCorpo(QString::fromUtf8(xml)).inizio < 0)
        throw Error(QStringLiteral("Il modello non ha un corpo di testo."));
    Documento d;
    d.m_xml = xml;
    return d;
}

// Replaces the first occurrence in reader text, in the first paragraph that contains it, so a
// match may cross spans, entities and space elements but never paragraphs. An empty search or no
// match returns false and leaves the XML untouched.
bool Documento::sostituisciPrimo(const QString &cerca, const QString &sostituisci)
{
    if (cerca.isEmpty())
        return false;
    QString x = QString::fromUtf8(m_xml);
    const std::vector<Paragrafo> paragrafi = indicizza(x);
    for (const Paragrafo &par : paragrafi) {
        const qsizetype pos = par.testo.indexOf(cerca);
        if (pos < 0)
            continue;
        const qsizetype fine = pos + cerca.size();
        // A leading space in the replacement must become an element when the reader text already
        // has a space before it, or when the match starts the paragraph.
        const bool spazioPrima = pos == 0 || par.testo.at(pos - 1) == u' ';
        // The pieces touched by the match, rewritten from the last to the first so that the
        // positions of the earlier ones stay valid. The replacement goes into the first piece.
        for (auto it = par.pezzi.rbegin(); it != par.pezzi.rend(); ++it) {
            const Pezzo &p = *it;
            const qsizetype pInizio = p.inizioPar;
            const qsizetype pFine = p.inizioPar + p.testo.size();
            // Pieces wholly before or after the match are left alone.
            if (pFine <= pos || pInizio >= fine)
                continue;
            // a and b bound the match inside this piece. Example: piece "Caro NOME," at paragraph
            // position 0 and match "NOME" at 5 give a 5 and b 9, and the piece becomes "Caro "
            // plus the replacement plus ",".
            const qsizetype a = qMax(pos, pInizio) - pInizio;
            const qsizetype b = qMin(fine, pFine) - pInizio;
            // Only the piece where the match starts receives the replacement; later pieces inside
            // the match only lose their part of it.
            const bool primo = pos >= pInizio && pos < pFine;
            const QString nuovo = primo ? inXml(sostituisci, spazioPrima) : QString();
            QString xml;
            switch (p.tipo) {
            // The kept parts are escaped again from reader text, so collapsed white space and
            // decoded entities are written in their decoded form.
            case Pezzo::Testo:
                xml = escapeTesto(QStringView(p.testo).left(a)) + nuovo +
                      escapeTesto(QStringView(p.testo).mid(b));
                break;
            case Pezzo::Spazi:
                // Spaces before and after the match keep their counts as space elements.
                xml = elementoSpazi(a) + nuovo + elementoSpazi(p.testo.size() - b);
                break;
            case Pezzo::Tab:
            case Pezzo::ACapo:
                // A tab or line break inside the match is removed, or replaced when it is the
                // first piece.
                xml = nuovo;
                break;
            }
            x.replace(p.inizioXml, p.fineXml - p.inizioXml, xml);
        }
        // Tags between the touched pieces, such as span boundaries, stay where they were.
        m_xml = x.toUtf8();
        return true;
    }
    return false;
}

// Paragraphs are joined by newlines; line-break elements inside a paragraph also show as newlines.
QString Documento::testo() const
{
    QStringList righe;
    for (const Paragrafo &p : indicizza(QString::fromUtf8(m_xml)))
        righe.append(p.testo);
    return righe.join(u'\n');
}

// --- running LibreOffice ---

namespace {

// Settings shared for the whole session through the setters below; empty values mean the defaults
// found at call time.
struct Config
{
    QString programma;
    QString cartella;
    QStringList argomentiMostra;
};

Config &config()
{
    static Config c;
    return c;
}

// Three minutes for each LibreOffice run before its process group is ended.
constexpr int kAttesaMs = 180000;

// Throws when no program is found or the path is not executable; the message names the package to
// install.
QString richiediProgramma()
{
    const QString p = programma();
    if (p.isEmpty() || !QFileInfo(p).isExecutable())
        throw Error(QStringLiteral("LibreOffice non è installato: manca il programma \"soffice\" "
                                   "(pacchetto libreoffice-writer-nogui)."));
    return p;
}

// The folder and its contents are removed when the returned object is destroyed, so each caller
// holds it until it is done with the files inside.
std::unique_ptr<QTemporaryDir> nuovaCartella()
{
    QDir().mkpath(cartellaLavoro());
    auto d =
        std::make_unique<QTemporaryDir>(QDir(cartellaLavoro()).filePath(QStringLiteral("tarvio-wp-XXXXXX")));
    if (!d->isValid())
        throw Error(QStringLiteral("Impossibile creare la cartella di lavoro in %1.").arg(cartellaLavoro()));
    return d;
}

// A LibreOffice profile made by an earlier run, copied into each new run's own profile folder: a
// fresh profile costs LibreOffice its whole first-start setup (a few seconds) on every production.
QString cartellaSeme()
{
    return QDir(cartellaLavoro()).filePath(QStringLiteral("tarvio-wp-profilo"));
}

// Symbolic links are skipped; the first entry that fails to copy stops the copy with false,
// leaving what was copied so far.
bool copiaCartella(const QString &da, const QString &a)
{
    QDir sorgente(da);
    if (!QDir().mkpath(a))
        return false;
    for (const QFileInfo &f :
         sorgente.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString destinazione = QDir(a).filePath(f.fileName());
        if (f.isSymLink())
            continue;
        if (f.isDir() ? !copiaCartella(f.filePath(), destinazione) : !QFile::copy(f.filePath(), destinazione))
            return false;
    }
    return true;
}

// After a run that succeeded with a fresh profile: that profile becomes the seed, unless another
// run made one meanwhile. Copied aside first and renamed into place, so a seed is whole or absent.
void conservaSeme(const QString &profilo)
{
    const QString seme = cartellaSeme();
    // An existing seed is kept, and a missing profile offers nothing.
    if (QFileInfo::exists(seme) || !QFileInfo(profilo).isDir())
        return;
    // The partial copy carries this program's pid, so two programs making a seed at once use
    // different folders and only one rename can succeed.
    const QString parziale = seme + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QDir(parziale).removeRecursively();
    if (copiaCartella(profilo, parziale)) {
        // The finished run's lock file is not carried into the seed.
        QFile::remove(QDir(parziale).filePath(QStringLiteral("user/.lock")));
        // When the rename fails, for example because another program placed a seed first, the copy
        // is removed below.
        if (QDir().rename(parziale, seme))
            return;
    }
    QDir(parziale).removeRecursively();
}

QString profiloDi(const QTemporaryDir &dir)
{
    return QDir(dir.path()).filePath(QStringLiteral("profilo"));
}

// Copies the seed into this run's profile when a seed exists; otherwise LibreOffice makes a fresh
// profile there. The profile is passed as a file URL in UserInstallation.
QStringList argomentiBase(const QTemporaryDir &dir)
{
    const QString profilo = profiloDi(dir);
    if (QFileInfo(cartellaSeme()).isDir() && !QFileInfo::exists(profilo) &&
        !copiaCartella(cartellaSeme(), profilo))
        QDir(profilo).removeRecursively(); // a half copy is worse than a fresh profile
    return {QStringLiteral("-env:UserInstallation=") +
                QUrl::fromLocalFile(profilo).toString(QUrl::FullyEncoded),
            QStringLiteral("--nologo"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
            QStringLiteral("--nodefault")};
}

// Runs a program to its end. Whatever it spawned in its process group and left behind is ended too.
struct Esito
{
    int codice = -1;
    QString errori;
};

// Blocks the calling thread with no event loop. On timeout the group is ended twice, before and
// after a 5-second wait, and an Error is thrown; after a normal end it is ended once more for
// anything left behind.
Esito esegui(const QString &programma, const QStringList &argomenti, const QString &cartella)
{
    QProcess p;
    p.setWorkingDirectory(cartella);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    processes::prepareGroup(p);
    p.start(programma, argomenti);
    if (!p.waitForStarted(30000))
        throw Error(QStringLiteral("Impossibile avviare %1: %2")
                        .arg(QFileInfo(programma).fileName(), p.errorString()));
    processes::add(&p);
    // Read while the process runs, since processId() gives 0 once it has ended and endGroup still
    // needs it.
    const qint64 pid = p.processId();
    const bool finito = p.waitForFinished(kAttesaMs);
    if (!finito) {
        processes::endGroup(pid);
        p.waitForFinished(5000);
        processes::endGroup(pid);
        throw Error(QStringLiteral("%1 non ha risposto entro %2 secondi.")
                        .arg(QFileInfo(programma).fileName())
                        .arg(kAttesaMs / 1000));
    }
    processes::endGroup(pid);
    Esito e;
    // A crash counts as code -1 and so fails the callers' check for 0.
    e.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.errori = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return e;
}

// Converts `ingresso` (in `dir`) with the LibreOffice export filter `filtro`; returns the file made.
QString converti(const QTemporaryDir &dir, const QString &ingresso, const QString &filtro,
                 const QString &estensione)
{
    const QString prog = richiediProgramma();
    const QString uscita = QDir(dir.path()).filePath(QStringLiteral("uscita"));
    QDir().mkpath(uscita);
    // Decided before argomentiBase() copies any seed, so only a run that started with no seed
    // offers its profile as one.
    const bool fresco = !QFileInfo(cartellaSeme()).isDir();
    QStringList args = argomentiBase(dir);
    args << QStringLiteral("--headless") << QStringLiteral("--invisible") << QStringLiteral("--convert-to")
         << filtro << QStringLiteral("--outdir") << uscita << ingresso;
    const Esito e = esegui(prog, args, dir.path());
    // LibreOffice names the output after the input's base name; example: documento.fodt converted
    // to pdf is expected as uscita/documento.pdf.
    const QString prodotto =
        QDir(uscita).filePath(QFileInfo(ingresso).completeBaseName() + u'.' + estensione);
    // An exit code of 0 is not enough: the file must exist and be non-empty.
    if (e.codice != 0 || !QFileInfo(prodotto).isFile() || QFileInfo(prodotto).size() == 0)
        throw Error(QStringLiteral("LibreOffice non ha potuto convertire il documento%1")
                        .arg(e.errori.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + e.errori));
    if (fresco)
        conservaSeme(profiloDi(dir));
    return prodotto;
}

QString scriviDocumento(const QTemporaryDir &dir, const Documento &doc, const QString &nome)
{
    const QString percorso = QDir(dir.path()).filePath(nome + QStringLiteral(".fodt"));
    QFile f(percorso);
    // A short write fails like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(doc.xml()) != doc.xml().size())
        throw Error(QStringLiteral("Impossibile scrivere il documento in %1.").arg(percorso));
    return percorso;
}

// A name safe for a file in the work folder, from a title the operator may have written.
QString nomeSicuro(const QString &nome)
{
    QString n = nome;
    // Every character that is not matched by \w, a hyphen or a space becomes an underscore;
    // example: "Lettera a/b: 2" gives "Lettera a_b_ 2".
    n.replace(QRegularExpression(QStringLiteral("[^\\w\\- ]")), QStringLiteral("_"));
    n = n.trimmed();
    return n.isEmpty() ? QStringLiteral("documento") : n.left(80);
}

// Waits 10 s for the start and 30 s for the end, then kills the command and throws. On success
// errori holds standard output instead, which the callers parse.
Esito eseguiCups(const QString &comando, const QStringList &argomenti)
{
    const QString prog = QStandardPaths::findExecutable(comando);
    if (prog.isEmpty())
        throw Error(QStringLiteral("CUPS non è installato: manca il comando \"%1\" (pacchetto cups-client).")
                        .arg(comando));
    QProcess p;
    p.start(prog, argomenti);
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(2000);
        throw Error(QStringLiteral("Il sistema di stampa non risponde (%1).").arg(comando));
    }
    Esito e;
    e.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.errori = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (e.codice == 0)
        e.errori = QString::fromLocal8Bit(p.readAllStandardOutput());
    return e;
}

} // namespace

// Order: the setProgramma() value, then TARVIO_SOFFICE, then soffice or libreoffice on the PATH;
// empty when none is found. Neither the set value nor the variable is checked here;
// richiediProgramma() checks.
QString programma()
{
    if (!config().programma.isEmpty())
        return config().programma;
    const QString env = qEnvironmentVariable("TARVIO_SOFFICE");
    if (!env.isEmpty())
        return env;
    for (const char *nome : {"soffice", "libreoffice"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(nome));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

void setProgramma(const QString &percorso)
{
    config().programma = percorso;
}

void setCartellaLavoro(const QString &cartella)
{
    config().cartella = cartella;
}

QString cartellaLavoro()
{
    // Falls back to the system temporary folder when none was set.
    return config().cartella.isEmpty() ? QDir::tempPath() : config().cartella;
}

// Extra arguments that mostra() places before --writer.
void setArgomentiMostra(const QStringList &argomenti)
{
    config().argomentiMostra = argomenti;
}

Documento apri(const QString &modello)
{
    QFile f(modello);
    if (!QFileInfo(modello).isFile() || !f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Modello non trovato: %1").arg(QDir::toNativeSeparators(modello)));
    // The same two markers as daXml() are tested, here with peek so the bytes stay unread for
    // readAll.
    const QByteArray inizio = f.peek(4096);
    if (inizio.contains("<office:document") && inizio.contains("application/vnd.oasis.opendocument.text"))
        return Documento::daXml(f.readAll());
    f.close();
    // Any other format goes through LibreOffice once, into flat ODF.
    richiediProgramma();
    auto dir = nuovaCartella();
    const QString copia =
        QDir(dir->path()).filePath(QStringLiteral("modello.") + QFileInfo(modello).suffix());
    if (!QFile::copy(modello, copia))
        throw Error(
            QStringLiteral("Impossibile leggere il modello %1.").arg(QDir::toNativeSeparators(modello)));
    const QString fodt =
        converti(*dir, copia, QStringLiteral("fodt:OpenDocument Text Flat XML"), QStringLiteral("fodt"));
    QFile out(fodt);
    if (!out.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Impossibile leggere il modello convertito."));
    return Documento::daXml(out.readAll());
}

// Writes through QSaveFile, so the destination is replaced only when the whole file was written;
// any failure throws and leaves an existing destination as it was.
void salvaCome(const Documento &doc, const QString &destinazione, Formato formato)
{
    auto dir = nuovaCartella();
    const QString sorgente = scriviDocumento(*dir, doc, QStringLiteral("documento"));
    const QString prodotto =
        formato == Formato::Pdf
            ? converti(*dir, sorgente, QStringLiteral("pdf:writer_pdf_Export"), QStringLiteral("pdf"))
            : converti(*dir, sorgente, QStringLiteral("doc:MS Word 97"), QStringLiteral("doc"));
    QFile in(prodotto);
    QSaveFile out(destinazione);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
        out.write(in.readAll()) != in.size() || !out.commit())
        throw Error(
            QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(destinazione)));
}

// Each line of lpstat -e is one destination name; a non-zero exit gives an empty list, while a
// missing lpstat or a hang throws.
QStringList stampanti()
{
    const Esito e = eseguiCups(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    if (e.codice != 0)
        return {};
    return e.errori.split(u'\n', Qt::SkipEmptyParts);
}

// Takes what follows the first colon of lpstat -d's output; no colon or a failing command gives an
// empty name.
QString stampantePredefinita()
{
    const Esito e = eseguiCups(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    if (e.codice != 0)
        return {};
    const qsizetype dp = e.errori.indexOf(u':');
    return dp < 0 ? QString() : e.errori.mid(dp + 1).trimmed();
}

namespace {

// Runs lpstat on each call, so a printer removed since the list was shown is refused before any
// conversion.
void controllaStampante(const QString &stampante)
{
    if (stampante.isEmpty())
        throw Error(QStringLiteral("Nessuna stampante selezionata."));
    if (!stampanti().contains(stampante))
        throw Error(
            QStringLiteral("La stampante \"%1\" non esiste o il servizio di stampa (CUPS) non è attivo.")
                .arg(stampante));
}

void mandaInStampa(const QString &pdf, const QString &stampante, int copie, const QString &titolo)
{
    // Fewer than one copy is sent as one; titolo names the job.
    const Esito e = eseguiCups(QStringLiteral("lp"),
                               {QStringLiteral("-d"), stampante, QStringLiteral("-n"),
                                QString::number(qMax(1, copie)), QStringLiteral("-t"), titolo, pdf});
    if (e.codice != 0)
        throw Error(
            QStringLiteral("La stampante \"%1\" ha rifiutato la stampa: %2").arg(stampante, e.errori));
}

} // namespace

// The work folder holding the PDF is removed when this returns, after lp has been run on it.
void stampa(const Documento &doc, const QString &stampante, int copie, const QString &titolo)
{
    controllaStampante(stampante);
    auto dir = nuovaCartella();
    const QString sorgente = scriviDocumento(*dir, doc, nomeSicuro(titolo));
    const QString pdf =
        converti(*dir, sorgente, QStringLiteral("pdf:writer_pdf_Export"), QStringLiteral("pdf"));
    mandaInStampa(pdf, stampante, copie, titolo);
}

void stampaPdf(const QString &pdf, const QString &stampante, int copie, const QString &titolo)
{
    controllaStampante(stampante);
    if (!QFileInfo(pdf).isFile())
        throw Error(
            QStringLiteral("Il file da stampare non esiste più: %1").arg(QDir::toNativeSeparators(pdf)));
    mandaInStampa(pdf, stampante, copie, titolo);
}

// True when LibreOffice's real program folder, reached by following the link, has at least one
// display plugin other than the headless one.
bool haFinestre()
{
    const QString p = programma();
    if (p.isEmpty())
        return false;
    // /usr/bin/soffice is a link into LibreOffice's own program folder, where the plugins live.
    const QFileInfo vero(QFileInfo(p).canonicalFilePath());
    if (!vero.isFile() || !vero.isExecutable())
        return false;
    // Older releases kept the headless backend in a plugin of its own ("svp"): that one draws nothing.
    const QStringList plugin =
        QDir(vero.absolutePath())
            .entryList({QStringLiteral("libvclplug_*.so")}, QDir::Files | QDir::Readable);
    return std::any_of(plugin.cbegin(), plugin.cend(), [](const QString &nome) {
        return !nome.startsWith(QStringLiteral("libvclplug_svp"));
    });
}

void mostra(const Documento &doc, const QString &nome)
{
    const QString prog = richiediProgramma();
    // A shared_ptr so that the finished connection can hold the folder.
    std::shared_ptr<QTemporaryDir> dir = nuovaCartella();
    const QString percorso = scriviDocumento(*dir, doc, nomeSicuro(nome));
    auto *p = new QProcess(QCoreApplication::instance());
    p->setWorkingDirectory(dir->path());
    processes::prepareGroup(*p);
    // "-n": a new, unsaved document on the filled file, so that saving asks the operator where.
    QStringList args = argomentiBase(*dir);
    args << config().argomentiMostra << QStringLiteral("--writer") << QStringLiteral("-n") << percorso;
    // Connected before start, so a start failure schedules the process's deletion while the
    // exception below reports it.
    QObject::connect(p, &QProcess::errorOccurred, p, [p](QProcess::ProcessError err) {
        if (err == QProcess::FailedToStart)
            p->deleteLater();
    });
    p->start(prog, args);
    if (!p->waitForStarted(30000))
        throw Error(QStringLiteral("Impossibile avviare LibreOffice: %1").arg(p->errorString()));
    // The work folder lives as long as the process: the connection holds it.
    const qint64 pid = p->processId();
    // Captures the pid because processId() is 0 once the process has ended; on finish any leftover
    // group members are ended and both the process and the work folder are released.
    QObject::connect(p, &QProcess::finished, p, [p, pid, dir] {
        processes::endGroup(pid);
        p->deleteLater();
    });
    // Returns at once; the caller does not wait for LibreOffice to close.
    processes::add(p);
}

} // namespace platform::wp
