/*
 * Checks the password helpers. hash gives a salted text that isHash recognises, that never
 * contains the password, and that verify accepts only for the exact same password, accents
 * included. A value that is not a hash is compared as stored clear text, and the match is case
 * sensitive.
 */
#include "data/passwords.h"

#include <QTest>

class TestPasswords : public QObject
{
    Q_OBJECT
private slots:
    void hashAndVerify()
    {
        const QString h = data::passwords::hash(QStringLiteral("pàssword"));
        QVERIFY(data::passwords::isHash(h));
        QVERIFY(!h.contains(QStringLiteral("pàssword")));
        QVERIFY(data::passwords::verify(h, QStringLiteral("pàssword")));
        QVERIFY(!data::passwords::verify(h, QStringLiteral("password")));
        // Two hashes of the same password differ (salted).
        QVERIFY(h != data::passwords::hash(QStringLiteral("pàssword")));
    }
    void clearTextFromOlderDatabases()
    {
        QVERIFY(!data::passwords::isHash(QStringLiteral("vecchia")));
        QVERIFY(data::passwords::verify(QStringLiteral("vecchia"), QStringLiteral("vecchia")));
        QVERIFY(!data::passwords::verify(QStringLiteral("vecchia"), QStringLiteral("Vecchia")));
        // Two empty values count as a match under the clear-text comparison.
        QVERIFY(data::passwords::verify(QString(), QString()));
    }
};

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
