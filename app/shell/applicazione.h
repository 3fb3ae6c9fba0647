#pragma once

#include <QApplication>

namespace app::shell {

// The program's application object. An archive error that no window caught (a slot reading the
// archive while the connection to the server is down) ends in a message to the operator, not in
// the end of the program: the next action connects again by itself.
class Applicazione : public QApplication
{
    Q_OBJECT
public:
    Applicazione(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace app::shell
