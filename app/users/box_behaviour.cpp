#include "app/users/box_behaviour.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

namespace app::users {

namespace {

class FocusColour : public QObject
{
public:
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
        if (ev->type() == QEvent::FocusIn && (!m_when || m_when())) {
            QPalette pal = box->palette();
            pal.setColor(QPalette::Base, m_colour);
            box->setPalette(pal);
        } else {
            box->setPalette(QPalette()); // the window's own colours
        }
        return false;
    }

private:
    QColor m_colour;
    std::function<bool()> m_when;
};

class EnterAsTab : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(ev)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *w = static_cast<QWidget *>(obj);
                if (QWidget *next = w->nextInFocusChain()) {
                    // Skip controls that cannot take the focus by the keyboard.
                    QWidget *n = next;
                    while (n && n != w &&
                           (!(n->focusPolicy() & Qt::TabFocus) || !n->isEnabled() || !n->isVisible()))
                        n = n->nextInFocusChain();
                    if (n)
                        n->setFocus(Qt::TabFocusReason);
                }
                return true;
            }
        }
        return false;
    }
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
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, colour);
        box->setPalette(pal);
    } else {
        box->setPalette(QPalette());
    }
}

void enterAsTab(QWidget *box)
{
    box->installEventFilter(new EnterAsTab(box));
}

} // namespace app::users
