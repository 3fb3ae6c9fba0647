#pragma once

#include <QByteArray>
#include <QtGlobal>

// The suites that touch the desktop's secret store never reach the keyring of whoever runs them. In
// their "@portachiavi" run (tests/common/con_portachiavi.sh) they get a Secret Service of their own,
// with a throw-away keyring, on a session bus of their own; in the plain run the session bus points
// at a socket that does not exist, so the store fails at once (no D-Bus time-out) and the program
// works as on a desktop without one. Call before anything opens the bus (a namespace-scope constant
// does).
namespace test {

inline bool portachiaviDiProva()
{
    if (qEnvironmentVariableIsSet("TARVIO_TEST_PORTACHIAVI"))
        return true;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=/nonexistent/tarvio-test-bus"));
    return false;
}

} // namespace test
