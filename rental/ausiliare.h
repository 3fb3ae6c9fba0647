#pragma once

#include <QDialog>

namespace rental {

// "Altri Responsabili": adds, corrects and deletes the additional drivers of one contract.
// Opened modally from the contract list with the contract's id (0 = none selected: the window says
// so and closes).
class Ausiliare : public QDialog
{
    Q_OBJECT
public:
    explicit Ausiliare(qint64 idNoleggio, QWidget *parent = nullptr);
    ~Ausiliare() override;

    qint64 idNoleggio() const { return m_idNoleggio; }

private:
    qint64 m_idNoleggio;
};

} // namespace rental
