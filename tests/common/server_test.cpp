#include "tests/common/server_test.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <cstdlib>

namespace test {

std::optional<data::ServerArchive> testServer()
{
    const QString spec = qEnvironmentVariable("TARVIO_TEST_POSTGRESQL").trimmed();
    if (spec.isEmpty())
        return std::nullopt;
    data::ServerArchive s;
    for (const QString &pair : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.user = value;
    }
    s.database = QStringLiteral("postgres");
    if (!s.isComplete())
        return std::nullopt;
    return s;
}

bool serverEngineRequested()
{
    return qEnvironmentVariable("TARVIO_TEST_ENGINE") == QLatin1String("postgresql");
}

void skipWithoutServer()
{
    std::fprintf(stderr, "SKIP: no PostgreSQL test server (TARVIO_TEST_POSTGRESQL is not set); "
                         "scripts/test starts one\n");
    std::fflush(stderr);
    std::_Exit(77);
}

ServerDatabase::ServerDatabase()
{
    const auto server = testServer();
    if (!server) {
        m_error = QStringLiteral("nessun server PostgreSQL di prova");
        return;
    }
    static QAtomicInt counter;
    m_archive = *server;
    m_archive.database = QStringLiteral("tarvio_t%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                             .arg(counter.fetchAndAddRelaxed(1));
    m_ok = data::createServerDatabase(m_archive, m_archive.database, &m_error);
}

ServerDatabase::~ServerDatabase()
{
    if (m_ok)
        data::dropServerDatabase(m_archive, m_archive.database, nullptr);
}

} // namespace test
