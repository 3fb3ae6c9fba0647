#pragma once

#include "calendar/mostra_testo_lungo.h"
#include "calendar/week.h"

#include <QPointer>
#include <QShowEvent>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QSlider;

namespace ui {
class FlexGrid;
}

namespace calendar {

// The weekly calendar `outlook` (caption "Calendario"): the week list `Combo1` with the buttons
// `cmdConferma`, `cmdPrecedente`, `cmdSuccessiva`, `cmdCorrente`; the labels `lblDaOra`, `lblAdOra`,
// `lblGiorno`; the grid `MSFlexGrid1` (8 x 52, row 0 the headings, column 0 the hours); the slider
// `Slider1`; the boxes `chkAbilita` ("Abilita modifiche"), `chkMostraDettagli` ("Mostra dettagli"),
// `chkDettagli` ("Dettagli"); the buttons `cmdStampa` and `cmdChiudi`; the grid's menu actions
// `mnuNuovo` ("Nuovo Appuntamento") and `mnuCancella` ("Cancella").
class outlook : public QWidget
{
    Q_OBJECT
public:
    explicit outlook(QWidget *parent = nullptr);
    ~outlook() override;

    ui::FlexGrid *griglia() const { return m_grid; }
    const Settimana &settimana() const { return m_settimana; }
    Mostra_testo_lungo *dettaglio() const { return m_detail; }

    // The selection as the operator made it: the cell where it started (grid numbering) and the one
    // where it ends.
    QPoint cellaCorrente() const { return m_anchor; }
    QPoint fineSelezione() const { return m_far; }

    // "Conferma la scelta della data": the week chosen in the list, read again.
    void mostraSettimana();
    // The documented print procedures: fill the scratch tables, then the preview.
    void stampa_la_settimana();
    void stampa_giorni(int col);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void costruisci();
    void naviga(int delta);
    void vaiAllaCorrente();
    void dipingi();
    void allineaColonne();
    void adatta_celle(int twips);
    void selezioneCambiata();
    void rilascio();
    void doppioClic();
    void menuContestuale(const QPoint &global);
    void cancellaSelezione();
    void nuovoAppuntamento();
    void tooltip(const QPoint &pos, const QPoint &global);
    void apriStampa();
    QList<int> righeSelezionate() const;
    QString etichetta(int row) const;
    QDate dataColonna(int col) const;
    QString testo(int row, int col) const;
    bool stampaReport(const QString &layout, const QString &printFile,
                      const std::function<void(const QString &)> &fill);

    QComboBox *m_weeks;
    QLabel *m_daOra;
    QLabel *m_adOra;
    QLabel *m_giorno;
    ui::FlexGrid *m_grid;
    QSlider *m_slider;
    QCheckBox *m_abilita;
    QCheckBox *m_mostraDettagli;
    QCheckBox *m_dettagli;
    QMenu *m_menu;
    QAction *m_nuovo;
    QAction *m_cancella;
    QPointer<Mostra_testo_lungo> m_detail;

    Settimana m_settimana;
    QPoint m_anchor{1, 1}; // (column, row)
    QPoint m_far{1, 1};
    bool m_mouseDown = false;
};

} // namespace calendar
