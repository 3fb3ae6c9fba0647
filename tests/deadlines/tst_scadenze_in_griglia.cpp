// The deadline grid window: the years offered, the calendar of a year with its month lengths, the
// colours of the days from the contracts due on them, today's marks, the message for an empty year,
// and the day list on a double click.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"
#include "tests/deadlines/scadenze_campione.h"

#include "deadlines/deadline_grid.h"
#include "deadlines/deadline_store.h"
#include "deadlines/scadenze_in_griglia.h"
#include "ui/flexgrid.h"
#include "ui/gridmodel.h"
#include "ui/messagebox.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace campione;
using deadlines::scadenze_in_griglia;
using MB = ui::MessageBox;
namespace cal = deadlines::calendario;

namespace {

QDateTime at(const QDate &d, int h, int m)
{
    return QDateTime(d, QTime(h, m));
}

// The colours as the original program's numbers (&HBBGGRR) give them.
QColor bgr(unsigned v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor sfondo(const ui::GridModel *m, const QDate &d)
{
    return m->cellStyle(d.month(), d.day()).background;
}

void scegliAnno(scadenze_in_griglia &w, int anno)
{
    auto *anni = test::child<QComboBox>(&w, "Combo1");
    anni->setCurrentIndex(anni->findText(QString::number(anno)));
    test::child<QPushButton>(&w, "Command3")->click();
}

} // namespace

class TestScadenzeInGriglia : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    QDate m_oggi;
    qint64 m_cliente = 0, m_veicolo = 0;

    qint64 contratto(const QDateTime &rientro, const QDate &restituitoIl = QDate())
    {
        return campione::contratto(m_cliente, m_veicolo, rientro, restituitoIl);
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY2(m_env->ok(), qPrintable(m_env->error()));
        m_oggi = QDate::currentDate();
    }

    void init()
    {
        svuota();
        MB::clearShown();
        m_cliente = cliente(QStringLiteral("  Mario Rossi "));
        m_veicolo = veicolo(QStringLiteral("AB123CD"), QStringLiteral("Opel"), QStringLiteral("Corsa"));
    }

    // The year list offers this year and the three that follow, never a past one; this year is chosen.
    void anniEMesi()
    {
        contratto(at(m_oggi, 12, 0));
        scadenze_in_griglia w;
        QCOMPARE(w.objectName(), QStringLiteral("scadenze_in_griglia"));
        QCOMPARE(w.windowTitle(), QStringLiteral("scadenze in...."));
        auto *anni = test::child<QComboBox>(&w, "Combo1");
        QStringList attesi;
        for (int i = 0; i < 4; ++i)
            attesi << QString::number(m_oggi.year() + i);
        QStringList offerti;
        for (int i = 0; i < anni->count(); ++i)
            offerti << anni->itemText(i);
        QCOMPARE(offerti, attesi);
        QCOMPARE(anni->currentText(), attesi.first());
        QVERIFY(test::showActive(&w));
        QAbstractItemModelTester tester(w.calendario());

        // Every year offered: twelve months, each with as many day cells as the month has.
        for (const QString &a : attesi) {
            scegliAnno(w, a.toInt());
            const ui::GridModel *m = w.calendario();
            QCOMPARE(m->rowCount(), 13);
            QCOMPARE(m->columnCount(), 32);
            QCOMPARE(m->text(0, 0), QStringLiteral("Mesi"));
            QCOMPARE(m->text(1, 0), QStringLiteral("Gennaio"));
            QCOMPARE(m->text(12, 0), QStringLiteral("Dicembre"));
            for (int mese = 1; mese <= 12; ++mese) {
                const int giorni = QDate(a.toInt(), mese, 1).daysInMonth();
                QCOMPARE(m->text(mese, giorni), QString::number(giorni));
                if (giorni < 31)
                    QCOMPARE(m->text(mese, giorni + 1), QString());
            }
        }
    }

    // Contracts of this year coloured by their state; the later class wins on a shared day.
    void coloriDelleClassi()
    {
        if (m_oggi.dayOfYear() == 1)
            QSKIP("on 1 January no earlier day of this year can be overdue");
        const QDate ieri = m_oggi.addDays(-1);
        const QDate primo(m_oggi.year(), 1, 1);
        const QDate fine(m_oggi.year(), 12, 31);
        contratto(at(ieri, 10, 0));        // overdue
        contratto(at(m_oggi, 23, 30));     // in force
        contratto(at(primo, 9, 0), primo); // returned
        contratto(at(primo, 8, 0));        // overdue on the same day (unless today is that day)
        contratto(at(fine, 18, 0));        // in force, due on 31 December at 18:00
        scadenze_in_griglia w;
        QVERIFY(test::showActive(&w));
        QVERIFY(MB::shown().isEmpty());
        const ui::GridModel *m = w.calendario();
        if (ieri != primo)
            QCOMPARE(sfondo(m, ieri), bgr(0x8080FF));
        QCOMPARE(sfondo(m, m_oggi), bgr(0xC000));
        QCOMPARE(sfondo(m, primo), bgr(0xC0FFFF));
        QCOMPARE(sfondo(m, fine), bgr(0xC000));
        QVERIFY(m->cellStyle(m_oggi.month(), m_oggi.day()).bold);
        QCOMPARE(m->cellStyle(m_oggi.month(), m_oggi.day()).foreground, QColor(Qt::black));
        // A day without contracts keeps the grid's own colour.
        const QDate libero =
            m_oggi.day() == 15 ? m_oggi.addDays(-5) : QDate(m_oggi.year(), m_oggi.month(), 15);
        if (libero != ieri && libero != primo)
            QVERIFY(!sfondo(m, libero).isValid());
    }

    // Today's column heading reads "V" on light cyan, the month's name cell is light cyan and bold,
    // and the two date labels show today.
    void segniDiOggi()
    {
        contratto(at(m_oggi, 12, 0));
        scadenze_in_griglia w;
        QVERIFY(test::showActive(&w));
        const ui::GridModel *m = w.calendario();
        QCOMPARE(m->text(0, m_oggi.day()), QStringLiteral("V"));
        QCOMPARE(m->cellStyle(0, m_oggi.day()).background, bgr(0xFFFF80));
        QCOMPARE(m->cellStyle(m_oggi.month(), 0).background, bgr(0xFFFF80));
        QVERIFY(m->cellStyle(m_oggi.month(), 0).bold);
        const QString oggi = m_oggi.toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(test::child<QLabel>(&w, "Label5")->text(), oggi);
        QCOMPARE(test::child<QLabel>(&w, "Label6")->text(), oggi);
    }

    // A following year without contracts: the message, and that year's calendar without colours.
    void annoVuoto()
    {
        contratto(at(m_oggi, 12, 0));
        scadenze_in_griglia w;
        QVERIFY(test::showActive(&w));
        QVERIFY(MB::shown().isEmpty());
        const int prossimo = m_oggi.year() + 1;
        scegliAnno(w, prossimo);
        QCOMPARE(MB::shown().size(), 1);
        QCOMPARE(MB::shown().at(0).text, QStringLiteral("NESSUNA ELEMENTO TROVATO!"));
        QCOMPARE(MB::shown().at(0).title, QStringLiteral("SCADENZE CONTRATTO"));
        QCOMPARE(MB::shown().at(0).icon, MB::Information);
        const ui::GridModel *m = w.calendario();
        for (int mese = 1; mese <= 12; ++mese)
            for (int g = 1; g <= QDate(prossimo, mese, 1).daysInMonth(); ++g)
                QVERIFY2(!m->cellStyle(mese, g).background.isValid(),
                         qPrintable(QStringLiteral("%1/%2").arg(g).arg(mese)));
    }

    // Days with a booking's pickup in their own colour: alone, on lilac; on a day a contract colours,
    // the contract's colour with the day written in violet. Cancelled bookings mark nothing; a year
    // with pickups only is not "empty". The day list shows the pickups after the contracts.
    void ritiriPrenotati()
    {
        const int anno = m_oggi.year() + 1;
        const QDate soloRitiro(anno, 5, 10);
        const QDate entrambi(anno, 5, 11);
        const QDate annullata(anno, 5, 12);
        prenotazione(m_veicolo, m_cliente, at(soloRitiro, 9, 0), at(soloRitiro, 19, 0));
        prenotazione(0, 0, at(soloRitiro, 17, 30), at(soloRitiro.addDays(1), 17, 30),
                     QStringLiteral("attiva"), QStringLiteral("Neri Ada"), QStringLiteral("06 555"),
                     QStringLiteral("Furgone"));
        prenotazione(m_veicolo, m_cliente, at(entrambi, 9, 0), at(entrambi.addDays(1), 9, 0));
        prenotazione(m_veicolo, m_cliente, at(annullata, 9, 0), at(annullata.addDays(1), 9, 0),
                     QStringLiteral("annullata"));
        scadenze_in_griglia w;
        QVERIFY(test::showActive(&w));
        MB::clearShown();
        scegliAnno(w, anno);
        QVERIFY2(MB::shown().isEmpty(), qPrintable(MB::shownTexts().join(QLatin1Char('|'))));
        const ui::GridModel *m = w.calendario();
        QCOMPARE(sfondo(m, soloRitiro), cal::coloreRitiro());
        QCOMPARE(m->cellStyle(soloRitiro.month(), soloRitiro.day()).foreground, QColor(Qt::black));
        QVERIFY(!sfondo(m, annullata).isValid());
        QCOMPARE(sfondo(m, entrambi), cal::coloreRitiro()); // no contract yet on that day

        contratto(at(entrambi, 18, 0)); // due back that evening, still out
        scegliAnno(w, anno);
        QCOMPARE(sfondo(m, entrambi), bgr(0xC000));
        QCOMPARE(m->cellStyle(entrambi.month(), entrambi.day()).foreground, cal::coloreTestoRitiro());
        QCOMPARE(sfondo(m, soloRitiro), cal::coloreRitiro());

        // The day list of a pickup day: the bookings, marked "P" in lilac.
        auto *lista = test::child<ui::FlexGrid>(&w, "MSFlexGrid2");
        w.carica_contratti_in_scadenza(soloRitiro.month(), soloRitiro.day());
        QCOMPARE(test::child<QTabWidget>(&w, "SSTab1")->currentIndex(), 1);
        QCOMPARE(lista->rows(), 3);
        QCOMPARE(lista->textMatrix(1, 0), QStringLiteral("P"));
        QCOMPARE(lista->cellStyle(1, 0).background, cal::coloreRitiro());
        QCOMPARE(lista->textMatrix(1, 1), QStringLiteral("Mario Rossi"));
        QCOMPARE(lista->textMatrix(1, 7),
                 soloRitiro.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 09:00"));
        QCOMPARE(lista->textMatrix(2, 1), QStringLiteral("Neri Ada"));
        QCOMPARE(lista->textMatrix(2, 4), QStringLiteral("Furgone"));
        // A day with both: the contract first, in its colour, then the pickup.
        w.carica_contratti_in_scadenza(entrambi.month(), entrambi.day());
        QCOMPARE(lista->rows(), 3);
        QCOMPARE(lista->textMatrix(1, 0), QString());
        QCOMPARE(lista->cellStyle(1, 0).background, bgr(0xC0FFC0));
        QCOMPARE(lista->textMatrix(2, 0), QStringLiteral("P"));
        QCOMPARE(lista->cellStyle(2, 0).background, cal::coloreRitiro());
    }

    // A double click on a day lists its contracts on the second tab; on a day without contracts the
    // list empties and the calendar stays in front; on a cell beyond the month's end nothing happens.
    void listaDelGiorno()
    {
        const QDate giorno(m_oggi.year(), 3, 14);
        const qint64 fuori = contratto(at(giorno, 18, 0));
        const qint64 rientrato = contratto(at(giorno, 9, 15), giorno);
        contratto(at(giorno.addDays(1), 0, 0)); // the next day's first minute: not this day's
        scadenze_in_griglia w;
        QVERIFY(test::showActive(&w));
        auto *schede = test::child<QTabWidget>(&w, "SSTab1");
        auto *lista = test::child<ui::FlexGrid>(&w, "MSFlexGrid2");
        QAbstractItemModelTester tester(lista->grid());
        auto *calendario = test::child<QTableView>(&w, "MSFlexGrid1");
        const QPoint p = calendario->visualRect(w.calendario()->index(3, 14)).center();
        QTest::mouseClick(calendario->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(calendario->viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(schede->currentIndex(), 1);
        QCOMPARE(lista->rows(), 3);
        QCOMPARE(lista->cols(), 12);
        QCOMPARE(lista->grid()->heading(8), QStringLiteral("Data/Ora rientro pres."));
        // Ordered by agreed return: the returned one at 09:15 first.
        QCOMPARE(lista->textMatrix(1, 0), QStringLiteral("C"));
        QCOMPARE(lista->cellStyle(1, 0).background, bgr(12632319));
        QCOMPARE(lista->textMatrix(2, 0), QString());
        QCOMPARE(lista->cellStyle(2, 0).background, bgr(0xC0FFC0));
        QCOMPARE(lista->textMatrix(1, 1), QStringLiteral("Mario Rossi"));
        QCOMPARE(lista->textMatrix(1, 2), QStringLiteral("12/05/1980"));
        QCOMPARE(lista->textMatrix(1, 6), QStringLiteral("AB123CD"));
        QCOMPARE(lista->textMatrix(1, 8),
                 giorno.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 09:15"));
        QCOMPARE(lista->textMatrix(2, 8),
                 giorno.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 18:00"));
        QCOMPARE(lista->textMatrix(1, 10).toLongLong(), m_cliente);
        QCOMPARE(lista->textMatrix(1, 11).toLongLong(), m_veicolo);
        QCOMPARE(lista->colWidthTwips(10), 0);
        QCOMPARE(lista->colWidthTwips(11), 0);
        Q_UNUSED(fuori);
        Q_UNUSED(rientrato);

        // 31 April does not exist: the click changes nothing.
        w.carica_contratti_in_scadenza(4, 31);
        QCOMPARE(schede->currentIndex(), 1);
        QCOMPARE(lista->rows(), 3);

        // A day without contracts: the list empties, the calendar stays in front, no message.
        schede->setCurrentIndex(0);
        w.carica_contratti_in_scadenza(3, 20);
        QCOMPARE(schede->currentIndex(), 0);
        QCOMPARE(lista->rows(), 1);
        QVERIFY(MB::shown().isEmpty());
    }
};

QTEST_MAIN(TestScadenzeInGriglia)
#include "tst_scadenze_in_griglia.moc"
