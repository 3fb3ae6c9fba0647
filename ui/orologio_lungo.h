#pragma once

#include "ui/clock_dialog.h"

namespace ui {

class FlexGrid;

// The long clock: every hour and every minute. Caller number in the hidden label `Label3`, system
// mode in the hidden check box `Check1`; hours grid `MSFlexGrid1` (3 x 8, down the columns),
// minutes grid `MSFlexGrid2` (6 x 10), the chosen time in `Label1`, buttons `cmdConferma` /
// `cmdChiudi`.
class orologio_lungo : public ClockDialog
{
    Q_OBJECT
public:
    explicit orologio_lungo(QWidget *parent = nullptr);

    FlexGrid *hoursGrid() const { return m_hoursGrid; }
    FlexGrid *minutesGrid() const { return m_minutesGrid; }
    // Grid cell (grid numbering: data rows from 1) of an hour or a minute.
    static QPoint hourCell(int hour) { return QPoint(hour / 8, hour % 8 + 1); }
    static QPoint minuteCell(int minute) { return QPoint(minute / 10, minute % 10 + 1); }

private:
    void updateLabel();

    FlexGrid *m_hoursGrid;
    FlexGrid *m_minutesGrid;
};

} // namespace ui
