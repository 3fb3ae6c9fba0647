#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for an outside program (xdg-open, xdg-email, timedatectl...): a small /bin/sh script
// in a temporary folder that is put first on PATH. Every argument of every call is recorded, so a
// test can see exactly what the program was handed; PATH is put back when the stand-in goes.
class FakeProgram
{
public:
    explicit FakeProgram(const QString &name, int exitCode = 0, const QByteArray &stderrText = {});
    ~FakeProgram();
    FakeProgram(const FakeProgram &) = delete;
    FakeProgram &operator=(const FakeProgram &) = delete;

    bool ok() const { return m_ok; }

    // Each change rewrites the script; later calls see it.
    void setExitCode(int code);
    void setStderrText(const QByteArray &text);
    void setStdoutText(const QByteArray &text);
    void setExtraLines(const QByteArray &shellLines); // run after recording, before exiting

    QString folder() const { return m_dir.path(); }
    bool called() const;           // at least once since the start or the last clearArguments()
    QStringList arguments() const; // of all calls, in order
    void clearArguments();
    void restorePath(); // PATH back as it was now rather than at destruction

private:
    bool writeScript();

    QTemporaryDir m_dir;
    QString m_name;
    QByteArray m_oldPath;
    bool m_pathSet = false;
    bool m_ok = false;
    int m_exitCode = 0;
    QByteArray m_stderr;
    QByteArray m_stdout;
    QByteArray m_extra;
};

// PATH is only `folder` (usually an empty one) until destruction: "the program is not installed".
class OnlyOnPath
{
public:
    explicit OnlyOnPath(const QString &folder);
    ~OnlyOnPath();
    OnlyOnPath(const OnlyOnPath &) = delete;
    OnlyOnPath &operator=(const OnlyOnPath &) = delete;

private:
    QByteArray m_oldPath;
};
