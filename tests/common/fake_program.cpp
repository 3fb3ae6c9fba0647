#include "tests/common/fake_program.h"

#include <QFile>

namespace {

// Arguments go NUL-terminated into the record, so blanks, quotes and new lines inside one argument
// survive; the texts to print are files next to the script, so they need no shell quoting.
constexpr char kRecord[] = "args.bin";
constexpr char kStderr[] = "stderr.txt";
constexpr char kStdout[] = "stdout.txt";

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QByteArray quoted(const QString &path)
{
    QByteArray q = QFile::encodeName(path);
    q.replace('\'', "'\\''");
    return '\'' + q + '\'';
}

} // namespace

FakeProgram::FakeProgram(const QString &name, int exitCode, const QByteArray &stderrText)
    : m_name(name), m_exitCode(exitCode), m_stderr(stderrText)
{
    m_oldPath = qgetenv("PATH");
    m_ok = m_dir.isValid() && writeScript();
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    m_pathSet = true;
}

FakeProgram::~FakeProgram()
{
    restorePath();
}

void FakeProgram::restorePath()
{
    if (m_pathSet)
        qputenv("PATH", m_oldPath);
    m_pathSet = false;
}

void FakeProgram::setExitCode(int code)
{
    m_exitCode = code;
    m_ok = writeScript();
}

void FakeProgram::setStderrText(const QByteArray &text)
{
    m_stderr = text;
    m_ok = writeScript();
}

void FakeProgram::setStdoutText(const QByteArray &text)
{
    m_stdout = text;
    m_ok = writeScript();
}

void FakeProgram::setExtraLines(const QByteArray &shellLines)
{
    m_extra = shellLines;
    m_ok = writeScript();
}

bool FakeProgram::writeScript()
{
    const QString stderrFile = m_dir.filePath(QLatin1String(kStderr));
    const QString stdoutFile = m_dir.filePath(QLatin1String(kStdout));
    QByteArray script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> " +
                        quoted(m_dir.filePath(QLatin1String(kRecord))) + "\n";
    if (!m_stdout.isEmpty())
        script += "cat " + quoted(stdoutFile) + "\n";
    if (!m_stderr.isEmpty())
        script += "cat " + quoted(stderrFile) + " >&2\n";
    if (!m_extra.isEmpty())
        script += m_extra + (m_extra.endsWith('\n') ? "" : "\n");
    script += "exit " + QByteArray::number(m_exitCode) + "\n";

    const QString path = m_dir.filePath(m_name);
    return writeFile(stdoutFile, m_stdout) && writeFile(stderrFile, m_stderr) && writeFile(path, script) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool FakeProgram::called() const
{
    return QFile::exists(m_dir.filePath(QLatin1String(kRecord)));
}

QStringList FakeProgram::arguments() const
{
    QFile f(m_dir.filePath(QLatin1String(kRecord)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    const QList<QByteArray> parts = f.readAll().split('\0');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        out.append(QString::fromUtf8(parts.at(i)));
    return out;
}

void FakeProgram::clearArguments()
{
    QFile::remove(m_dir.filePath(QLatin1String(kRecord)));
}

OnlyOnPath::OnlyOnPath(const QString &folder) : m_oldPath(qgetenv("PATH"))
{
    qputenv("PATH", QFile::encodeName(folder));
}

OnlyOnPath::~OnlyOnPath()
{
    qputenv("PATH", m_oldPath);
}
