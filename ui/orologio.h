#pragma once

#include "ui/clock_dialog.h"

class QLabel;
class QListWidget;

namespace ui {

// The short clock: hours and quarter hours. Caller number in the hidden label `Label3`, system
// mode in the hidden check box `Check1`; hour list `List1`, minute list `List2`, the chosen time in
// the large label `Label1`, buttons `cmdConferma` / `cmdChiudi`.
class orologio : public ClockDialog
{
    Q_OBJECT
public:
    explicit orologio(QWidget *parent = nullptr);

private:
    void updateLabel();

    QListWidget *m_hours;
    QListWidget *m_minutes;
};

} // namespace ui
