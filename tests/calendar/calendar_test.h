#pragma once

// Driving the weekly calendar's grid as the operator does: clicks, drags, double-clicks on cells
// given in the grid's numbering (row 0 = headings).
#include "calendar/outlook.h"
#include "ui/flexgrid.h"

#include <QApplication>
#include <QMouseEvent>

namespace calendar_test {

inline QPoint centro(ui::FlexGrid *g, int row, int col)
{
    return g->visualRect(g->grid()->index(row - 1, col)).center();
}

inline void mouse(QWidget *vp, QEvent::Type type, const QPoint &p, Qt::MouseButton button,
                  Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), QPointF(vp->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
}

// Presses on (row1, col1), moves to (row2, col2) with the button held, releases there.
inline void trascina(ui::FlexGrid *g, int row1, int col1, int row2, int col2)
{
    QWidget *vp = g->viewport();
    const QPoint a = centro(g, row1, col1);
    const QPoint b = centro(g, row2, col2);
    mouse(vp, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    mouse(vp, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
}

inline void clic(ui::FlexGrid *g, int row, int col)
{
    trascina(g, row, col, row, col);
}

inline void doppioClic(ui::FlexGrid *g, int row, int col)
{
    QWidget *vp = g->viewport();
    const QPoint p = centro(g, row, col);
    mouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    mouse(vp, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

} // namespace calendar_test
