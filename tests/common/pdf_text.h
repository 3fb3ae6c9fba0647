#pragma once

#include <QProcess>
#include <QString>
#include <QtTest>

// The text of a PDF file as poppler's pdftotext reads it. A machine without the tool fails the test
// and says which package brings it.
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForStarted(10000)) {
        QTest::qFail("pdftotext non trovato: installare il pacchetto poppler-utils (scripts/install-deps)",
                     __FILE__, __LINE__);
        return QString();
    }
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
