/*
 * Gives a test its own program and data folders: the data folder is initialised, the program is
 * pointed at it, the program-wide state is reset and the shared database is opened on it. The
 * first step that fails leaves its text in m_error and m_ok false, and nothing after it runs. The
 * order matters: the server database must exist and be placed in the init options before the data
 * folder is initialised. Only then can the folder be pointed at and its archive opened.
 */
#include "tests/common/testenv.h"

#include "tests/common/server_test.h"

#include "data/appstate.h"
#include "data/archive.h"
#include "data/database.h"
#include "data/datafolder.h"
#include "tools/demo.h"
#include "ui/messagebox.h"

TestEnv::TestEnv(bool demo, const QString &user)
{
    if (!m_program.isValid() || !m_data.isValid()) {
        m_error = QStringLiteral("cartelle temporanee non disponibili");
        return;
    }
    // TARVIO_HOME is set before any step that looks for the program folder.
    qputenv("TARVIO_HOME", m_program.path().toUtf8());
    data::InitOptions opt;
    if (demo)
        tools::useDemoData(opt, m_data.path());
    if (test::serverEngineRequested()) {
        if (!test::testServer())
            test::skipWithoutServer();
        m_server = std::make_unique<test::ServerDatabase>();
        if (!m_server->ok()) {
            m_error = m_server->error();
            return;
        }
        opt.server = m_server->archive();
    }
    if (!data::initDataFolder(m_data.path(), opt, &m_error))
        return;
    if (!data::pointProgramTo(m_data.path(), &m_error))
        return;
    auto &st = data::appstate::state();
    // The whole state is reset so that values left by an earlier test in the same process cannot
    // leak into this one.
    st = {};
    st.dataFolder = dataFolder();
    st.windowTitle = QStringLiteral("Tarvio 1.1");
    st.businessName = demo ? QStringLiteral("Autonoleggio Demo") : QStringLiteral("La Mia Ditta");
    st.userName = user;
    try {
        data::archive::open(data::Database::shared(), dataFolder());
    } catch (const data::EngineError &e) {
        m_error = e.description();
        return;
    }
    ui::MessageBox::setTestMode(true);
    ui::MessageBox::clearShown();
    m_ok = true;
}

TestEnv::~TestEnv()
{
    // The shared connection is closed before the server database is dropped, so this process has
    // no session left open on the database being removed.
    data::Database::shared().close();
    m_server.reset();
    ui::MessageBox::clearShown();
}

QString TestEnv::programFolder() const
{
    return data::appstate::withSeparator(m_program.path());
}

QString TestEnv::dataFolder() const
{
    return data::appstate::withSeparator(m_data.path());
}
