/*
 * Gives a box one base colour while it has focus and the window's background colour otherwise.
 * colourOnFocus installs an event filter that reacts to focus changes, and refreshFocusColour
 * applies the same rule at once when the condition changes. A box with the tarvioKeepPalette
 * property set is left alone by both.
 */
#include "app/users/box_behaviour.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace app::users {

namespace {

void setBase(QWidget *box, const QColor &colour)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, colour);
    box->setPalette(pal);
}

class FocusColour : public QObject
{
public:
    // The box is the filter's parent, so the filter is deleted with the box.
    FocusColour(QWidget *box, const QColor &colour, std::function<bool()> when)
        : QObject(box), m_colour(colour), m_when(std::move(when))
    {
    }

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *box = static_cast<QWidget *>(obj);
        if (ev->type() != QEvent::FocusIn && ev->type() != QEvent::FocusOut)
            return false;
        // A box given colours of its own (to stand out) keeps them.
        if (box->property("tarvioKeepPalette").toBool())
            return false;
        // An empty condition always colours the box; otherwise the condition is asked again on
        // each focus-in. Returning false lets the box still handle its focus events.
        if (ev->type() == QEvent::FocusIn && (!m_when || m_when())) {
            setBase(box, m_colour);
        } else {
            setBase(box, box->window()->palette().color(QPalette::Window));
        }
        return false;
    }

private:
    QColor m_colour;
    std::function<bool()> m_when;
};

} // namespace

void colourOnFocus(QWidget *box, const QColor &colour, std::function<bool()> when)
{
    box->installEventFilter(new FocusColour(box, colour, std::move(when)));
}

void refreshFocusColour(QWidget *box, const QColor &colour, bool active)
{
    if (box->property("tarvioKeepPalette").toBool())
        return;
    if (active && box->hasFocus()) {
        setBase(box, colour);
    } else {
        setBase(box, box->window()->palette().color(QPalette::Window));
    }
}

} // namespace app::users
