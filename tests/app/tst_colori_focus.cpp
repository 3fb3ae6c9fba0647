// The light colour of the box being typed into, window by window and for each kind of box: the box
// starts on its normal background, is light while it has the focus (also while a money box checks
// what is typed), and goes back to its normal background when it is left, never to the dialog's
// grey that made a visited box look disabled.
#include "tests/common/testenv.h"
#include "tests/common/widgets.h"

#include "app/users/frm_login.h"
#include "app/users/user_store.h"
#include "app/users/utente.h"
#include "data/database.h"
#include "invoicing/fattura_elettronica.h"
#include "vehicles/intervento_manutenzione.h"
#include "vehicles/veicoli_aux.h"
#include "vehicles/veicolo_noleggio.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

enum Finestra { Parco, Ausiliare, Manutenzione, Utenti, Accesso, Fattura };

std::unique_ptr<QWidget> apri(Finestra f)
{
    switch (f) {
    case Parco:
        return std::make_unique<vehicles::Veicolo_noleggio>();
    case Ausiliare:
        return std::make_unique<vehicles::Veicoli_aux>(nullptr, 1);
    case Manutenzione:
        return std::make_unique<vehicles::intervento_manutenzione>(nullptr, 0,
                                                                   QStringLiteral("Manutenzione"));
    case Utenti:
        return std::make_unique<app::users::utente>();
    case Accesso:
        return std::make_unique<app::users::frmLogin>();
    case Fattura:
        return std::make_unique<invoicing::FatturaElettronica>();
    }
    return {};
}

QColor base(QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

} // namespace

class TestColoriFocus : public QObject
{
    Q_OBJECT

private slots:
    void primaDuranteDopo_data()
    {
        QTest::addColumn<int>("finestra");
        QTest::addColumn<QString>("casella");
        QTest::addColumn<QString>("digitato"); // typed while the box has the focus
        QTest::addColumn<QColor>("durante");
        QTest::addColumn<QColor>("riposo"); // invalid: the box's normal background
        const QColor giallo(0xFF, 0xFF, 0x80);
        QTest::newRow("parco: riga") << int(Parco) << "Text1(1)"
                                     << "fiat" << giallo << QColor();
        QTest::newRow("parco: più righe") << int(Parco) << "Text1(6)"
                                          << "ZFA123" << giallo << QColor();
        QTest::newRow("parco: ricerca") << int(Parco) << "Text2"
                                        << "AB" << giallo << QColor();
        QTest::newRow("ausiliare: importo") << int(Ausiliare) << "Text1(0)"
                                            << "0,25" << giallo << QColor();
        QTest::newRow("manutenzione: tipo") << int(Manutenzione) << "Combo1"
                                            << "TAGLIANDO" << giallo << QColor();
        QTest::newRow("manutenzione: data") << int(Manutenzione) << "Text2(1)"
                                            << "" << giallo << QColor();
        QTest::newRow("manutenzione: costo") << int(Manutenzione) << "Text2(2)"
                                             << "1234,5" << giallo << QColor();
        QTest::newRow("manutenzione: altro") << int(Manutenzione) << "Text2(3)"
                                             << "olio" << giallo << QColor();
        QTest::newRow("manutenzione: filtro") << int(Manutenzione) << "Text1(0)"
                                              << "" << giallo << QColor();
        QTest::newRow("utenti: password") << int(Utenti) << "Text1(1)"
                                          << "segreta" << giallo << QColor();
        QTest::newRow("accesso: password") << int(Accesso) << "txtPassword"
                                           << "x" << giallo << QColor();
        // The invoice editor paints its boxes a paler yellow.
        const QColor chiaro(0xFF, 0xFF, 0xC0);
        QTest::newRow("fattura: riga") << int(Fattura) << "Text1(4)"
                                       << "ABC1234" << chiaro << QColor();
        QTest::newRow("fattura: più righe") << int(Fattura) << "Text1(8)"
                                            << "Rossi Srl" << chiaro << QColor();
        QTest::newRow("fattura: importo su verde") << int(Fattura) << "Text1(43)"
                                                   << "" << chiaro << QColor(0xC0, 0xFF, 0xC0);
    }

    void primaDuranteDopo()
    {
        QFETCH(int, finestra);
        QFETCH(QString, casella);
        QFETCH(QString, digitato);
        QFETCH(QColor, durante);
        QFETCH(QColor, riposo);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));

        if (finestra == Utenti) // an empty table would ask for the first user instead
            app::users::addUser(data::Database::shared(), QStringLiteral("administrator"),
                                QStringLiteral("x"));
        std::unique_ptr<QWidget> w = apri(Finestra(finestra));
        QVERIFY(test::showActive(w.get()));
        // The users window colours its boxes only while a user is being added.
        if (finestra == Utenti)
            test::child<QPushButton>(w.get(), "Command1(0)")->click();
        auto *box = test::child<QWidget>(w.get(), casella);
        const QColor normale = w->palette().color(QPalette::Base);
        // What the fault looked like: the dialog's grey is not the boxes' white.
        QVERIFY(normale != w->palette().color(QPalette::Window));
        const QColor aRiposo = riposo.isValid() ? riposo : normale;

        // The window may have given the box the focus on showing: start from a box not yet entered.
        box->clearFocus();
        QTRY_VERIFY(!box->hasFocus());
        QCOMPARE(base(box), aRiposo);

        box->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(base(box), durante);
        if (!digitato.isEmpty()) {
            QWidget *target = box;
            if (auto *combo = qobject_cast<QComboBox *>(box))
                target = combo->lineEdit();
            QTest::keyClicks(target, digitato);
            QCOMPARE(base(box), durante);
        }

        box->clearFocus();
        QTRY_VERIFY(!box->hasFocus());
        QCOMPARE(base(box), aRiposo);
    }
};

QTEST_MAIN(TestColoriFocus)
#include "tst_colori_focus.moc"
