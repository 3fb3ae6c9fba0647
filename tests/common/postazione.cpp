// One desk among several sharing one archive file: for each of `quanti` rentals of its own vehicle
// it saves the contract, modifies it, extends it and returns the vehicle, through the same store
// functions the windows call, as fast as it can. It prints how many of those saves went through and
// how many failed (with the first few messages) and exits 1 when any failed.
//
//   tarvio-postazione <archive file> <customer id> <vehicle id> <rentals>
//
// With "copia" it makes the backup copy of the archive as "&Copia" does, so that a test can run it
// on a medium that is full or read-only for this process alone; it prints the Italian error, if any,
// and exits 1 when the copy failed.
//
//   tarvio-postazione copia <archive file> <destination>

#include "app/options/copie_sicurezza.h"
#include "data/database.h"
#include "data/money.h"
#include "rental/contract.h"
#include "rental/contract_store.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>

namespace {

rental::Contratto nuovo(qint64 idCliente, qint64 idVeicolo, const QDate &uscita)
{
    rental::Contratto c;
    c.idCliente = idCliente;
    c.idVeicolo = idVeicolo;
    c.dataUscita = uscita;
    c.oraUscita = QTime(9, 30);
    c.kmInizio = 10000;
    c.rientroPattuito = QDateTime(uscita.addDays(3), QTime(18, 30));
    c.tariffa = data::Money::fromCents(4550);
    c.perGiorni = 3;
    c.totale = data::Money::fromCents(13650);
    c.modalitaPagamento = QStringLiteral("Contanti");
    c.il = uscita;
    c.luogoRitiro = QStringLiteral("Sede");
    c.luogoRiconsegna = QStringLiteral("Sede");
    c.serbatoio = QStringLiteral("4/4");
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() == 4 && args.at(1) == QLatin1String("copia")) {
        data::Database db;
        try {
            db.open(args.at(2));
        } catch (const data::EngineError &e) {
            err << e.description() << '\n';
            return 2;
        }
        const app::options::EsitoCopia esito = app::options::copiaArchivio(db, args.at(3));
        out << esito.errore;
        return esito.riuscita ? 0 : 1;
    }
    if (args.size() != 5) {
        err << "uso: tarvio-postazione <archivio> <id cliente> <id veicolo> <noleggi>\n";
        return 2;
    }
    const qint64 idCliente = args.at(2).toLongLong();
    const qint64 idVeicolo = args.at(3).toLongLong();
    const int quanti = args.at(4).toInt();

    data::Database db;
    try {
        db.open(args.at(1));
    } catch (const data::EngineError &e) {
        err << e.description() << '\n';
        return 2;
    }

    int riusciti = 0;
    int falliti = 0;
    auto prova = [&](const char *cosa, const auto &salva) {
        try {
            salva();
            ++riusciti;
            return true;
        } catch (const data::EngineError &e) {
            if (++falliti <= 5)
                err << cosa << ": " << e.description() << '\n';
        } catch (const rental::Refused &e) {
            if (++falliti <= 5)
                err << cosa << ": " << e.message() << '\n';
        }
        return false;
    };

    const QDate inizio(2024, 1, 1);
    for (int i = 0; i < quanti; ++i) {
        const QDate uscita = inizio.addDays(i % 300);
        qint64 id = 0;
        if (!prova("nuovo contratto",
                   [&] { id = rental::nuovoContratto(db, nuovo(idCliente, idVeicolo, uscita)); }))
            continue;
        prova("modifica", [&] {
            auto c = rental::leggiContratto(db, id);
            if (!c)
                throw rental::Refused(QStringLiteral("contratto %1 sparito").arg(id));
            c->luogoRiconsegna = QStringLiteral("Filiale %1").arg(i);
            rental::modificaContratto(db, *c);
        });
        qint64 prolungato = 0;
        rental::Contratto seguito = nuovo(idCliente, idVeicolo, uscita.addDays(3));
        if (prova("prolungamento", [&] { prolungato = rental::prolungaContratto(db, id, seguito, {}); }))
            id = prolungato;
        prova("rientro", [&] {
            rental::consegnaVeicolo(db, id, uscita.addDays(6), QTime(17, 0), QStringLiteral("Nessun danno"));
        });
    }
    out << "riusciti " << riusciti << " falliti " << falliti << '\n';
    out.flush();
    return falliti == 0 ? 0 : 1;
}
