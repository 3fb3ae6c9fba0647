#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>

#include <mutex>

// Every line of log the process writes while a test runs, Qt's own categories included, so that a
// test can look for what must never be written (a secret) and prove that it does read the log.
namespace test {

struct LogCatturato
{
    QStringList righe;
    std::mutex mutex;
    QtMessageHandler precedente = nullptr;

    // Installs the capture (the previous handler still gets every line).
    static void installa() { istanza().precedente = qInstallMessageHandler(&LogCatturato::cattura); }
    static LogCatturato &istanza()
    {
        static LogCatturato log;
        return log;
    }
    // A copy of the lines written so far.
    static QStringList righeScritte()
    {
        std::lock_guard lock(istanza().mutex);
        return istanza().righe;
    }

private:
    static void cattura(QtMsgType tipo, const QMessageLogContext &ctx, const QString &msg)
    {
        LogCatturato &l = istanza();
        {
            std::lock_guard lock(l.mutex);
            l.righe << QString::fromLatin1(ctx.category ? ctx.category : "") + QLatin1Char(' ') + msg;
        }
        if (l.precedente)
            l.precedente(tipo, ctx, msg);
    }
};

} // namespace test
