#pragma once

#include <QWidget>

class QLabel;

namespace calendar {

// The detail window `Mostra_testo_lungo` (caption "Espandi Testo"): not modal, always on top, the
// hour in `Label1`, the date in `Label2`, the cell's whole text in `Label3`, button `cmdChiudi`.
class Mostra_testo_lungo : public QWidget
{
    Q_OBJECT
public:
    explicit Mostra_testo_lungo(QWidget *owner = nullptr);

    // Shows a cell: its hour and date (the calendar's "Da ora" and "Giorno") and its text.
    void mostra(const QString &ora, const QString &data, const QString &testo);

    QString ora() const;
    QString data() const;
    QString testo() const;

private:
    QLabel *m_ora;
    QLabel *m_data;
    QLabel *m_testo;
};

} // namespace calendar
