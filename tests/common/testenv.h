#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder and data folder for one test: the data folder is made with tarvio-admin's
// own code, TARVIO_HOME points at the program folder, percorso.txt names the data folder, the shared
// database is open on it and the program-wide state is set. Message boxes are in test mode.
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

private:
    QTemporaryDir m_program;
    QTemporaryDir m_data;
    bool m_ok = false;
    QString m_error;
};
