#pragma once

#include "rental/planning.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace rental {

class VistaPlanning;

// "Planning": the fleet over one to eight weeks, a row per vehicle grouped by type, a bar for each
// contract, booking and maintenance stop, the line at now and the weekends shaded. The weeks scroll
// with "< Settimana" / "Settimana >" and "Oggi"; "Aggiorna" reads the archive again (another desk's
// changes), as does every save of this program.
//
// With the mouse: hovering a bar tells what it is; a double click opens the contract or the booking;
// dragging over an empty stretch of a vehicle's row starts a booking of that vehicle for the days
// covered, from 09:00 of the first to 09:00 of the day after the last (the desk's usual pickup and
// return hour; the booking window lets the operator change both before saving); dragging an active
// booking to other days, or onto another vehicle's row, moves it, checked as any change of a booking.
class Planning : public QDialog
{
    Q_OBJECT
public:
    explicit Planning(QWidget *parent = nullptr);
    ~Planning() override;

    // The booking window, plugged in from outside: open booking `id`; start a new booking of vehicle
    // `idVeicolo` for [dal, al). Unset, the planner does nothing on those gestures.
    using ApriPrenotazione = std::function<void(qint64 id)>;
    using NuovaPrenotazione =
        std::function<void(qint64 idVeicolo, const QDateTime &dal, const QDateTime &al)>;
    static void setApriPrenotazione(ApriPrenotazione f);
    static void setNuovaPrenotazione(NuovaPrenotazione f);

    // Shows `settimane` weeks from the Monday of `giorno`'s week.
    void mostra(const QDate &giorno, int settimane);
    // Reads the archive again, keeping the weeks shown.
    void ricarica();

    const planning::Planning &modello() const;
    // Where row `riga` is at position `posizione` (days from the first day), in the view's
    // viewport; and the rectangle of bar `barra` of row `riga` there.
    QPoint punto(int riga, double posizione) const;
    QRect rettangoloBarra(int riga, int barra) const;
    QWidget *viewport() const;
    // What hovering bar `barra` of row `riga` tells.
    QString suggerimento(int riga, int barra) const;

    // "Settimana >" and "< Settimana": the weeks moved by `settimane`, reading only the days that come
    // into view.
    void scorri(int settimane);

    // Gestures of the view, also called by it.
    void apri(int riga, int barra);
    void nuovaPrenotazione(int riga, int giornoDa, int giornoA);
    void spostaPrenotazione(int riga, int barra, int giorni, int rigaArrivo);

    // "Stampa" (preview) and "PDF" of the weeks shown.
    void stampaAnteprima();
    void esportaPdf();

private:
    void aggiornaEtichette();

    VistaPlanning *m_vista = nullptr;
    QComboBox *m_settimane = nullptr;
    QLabel *m_periodo = nullptr;
    QDate m_primo;
};

} // namespace rental
