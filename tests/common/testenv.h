#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace test {
class ServerDatabase;
}

// A fresh program folder and data folder for one test: the data folder is made with tarvio-admin's
// own code, TARVIO_HOME points at the program folder, percorso.txt names the data folder, the shared
// database is open on it and the program-wide state is set. Message boxes are in test mode.
// With TARVIO_TEST_ENGINE=postgresql the archive is a fresh database on the test server instead
// (the folder names it in archivio_server.ini); the process is skipped when there is no server.
class TestEnv
{
public:
    explicit TestEnv(bool demo = false, const QString &user = QStringLiteral("ADMINISTRATOR"));
    ~TestEnv();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString programFolder() const; // ends in '/'
    QString dataFolder() const;    // ends in '/'
    QString dataFile(const QString &name) const { return dataFolder() + name; }

    // True when the archive is on the test server.
    bool onServer() const { return m_server != nullptr; }

private:
    std::unique_ptr<test::ServerDatabase> m_server;
    QTemporaryDir m_program;
    QTemporaryDir m_data;
    bool m_ok = false;
    QString m_error;
};
