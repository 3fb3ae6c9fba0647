/*
 * A floating window that shows one calendar cell in full: its hour, its date and its whole text.
 * It is built once, with sunken plain-text labels and the text inside a scroll area. `mostra`
 * refills the labels and brings the window forward, and the getters read the labels back.
 */
#include "calendar/mostra_testo_lungo.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace calendar {

// The owner parents it, but the `Qt::Window` flag makes it a separate top-level window that stays
// above others.
Mostra_testo_lungo::Mostra_testo_lungo(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Mostra_testo_lungo"));
    setWindowTitle(QStringLiteral("Espandi Testo"));
    auto *grid = new QGridLayout(this);
    // Plain text format makes markup characters in a note show literally rather than being
    // rendered.
    auto value = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    grid->addWidget(new QLabel(QStringLiteral("Ora"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 1);
    m_ora = value("Label1");
    m_data = value("Label2");
    grid->addWidget(m_ora, 1, 0);
    grid->addWidget(m_data, 1, 1);
    m_testo = value("Label3");
    m_testo->setWordWrap(true);
    m_testo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_testo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The text label sits in a resizable scroll area, so a long note scrolls instead of stretching
    // the window.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_testo);
    grid->addWidget(scroll, 2, 0, 1, 2);
    // Row 2 takes all extra height, so resizing grows only the text area.
    grid->setRowStretch(2, 1);
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    connect(chiudi, &QPushButton::clicked, this, &QWidget::close);
    grid->addWidget(chiudi, 3, 1, Qt::AlignRight);
    resize(420, 300);
}

void Mostra_testo_lungo::mostra(const QString &ora, const QString &data, const QString &testo)
{
    m_ora->setText(ora);
    m_data->setText(data);
    m_testo->setText(testo);
    // `raise` after `show` brings an already open window to the front with its new content.
    show();
    raise();
}

QString Mostra_testo_lungo::ora() const
{
    return m_ora->text();
}
QString Mostra_testo_lungo::data() const
{
    return m_data->text();
}
QString Mostra_testo_lungo::testo() const
{
    return m_testo->text();
}

} // namespace calendar
