/*
 * Builds a fixed-size modal form with six heading boxes in two rows of three, a copy counter and
 * four exclusive output choices. On "Conferma" it packs the six texts into a multa::Intestazione
 * and hands it, with the chosen output and the copy count, to the producer given at construction,
 * then accepts. The producer runs before accept(), so the dialog is still open while it works, and
 * "Chiudi" rejects without calling it. The counter lives only as the label's text, which copie()
 * parses back each time it is needed.
 */
#include "rental/aggiugi_a_volo.h"

#include "ui/key_filters.h"
#include "ui/routines.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace rental {

namespace {

// Auto-default is off for every button built here, so that no button becomes the dialog's default
// and gets pressed by Enter typed in a text box.
QPushButton *pulsante(QWidget *parent, const QString &nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

} // namespace

Aggiugi_a_volo::Aggiugi_a_volo(Produci produci, QWidget *parent)
    : QDialog(parent), m_produci(std::move(produci))
{
    setObjectName(QStringLiteral("Aggiugi_a_volo"));
    setWindowTitle(QStringLiteral("Intestazione"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);

    struct Box
    {
        const char *etichetta;
        int max;
        bool maiuscolo;
        bool data;
    };
    // Each entry gives the label, the maximum length, whether letters become capitals as they are
    // typed, and whether the box is a date box. The index of an entry is also the index into m_box
    // that conferma() reads.
    const std::array<Box, 6> boxes = {{{"Contestazione", 35, true, false},
                                       {"Numero", 15, false, false},
                                       {"Protocollo", 15, true, false},
                                       {"del", 10, false, true},
                                       {"Città", 35, true, false},
                                       {"data", 10, false, true}}};
    auto *griglia = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        const Box &b = boxes[size_t(i)];
        // Two rows of three: each label above its box.
        const int riga = (i / 3) * 2;
        // For example, i = 4 gives riga (4 / 3) * 2 = 2 and col 1, so the label sits in grid row 2
        // and its box in row 3.
        const int col = i % 3;
        griglia->addWidget(new QLabel(QString::fromUtf8(b.etichetta), this), riga, col);
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        e->setMaxLength(b.max);
        if (b.maiuscolo)
            ui::maiuscoloMentreScrivi(e);
        if (b.data)
            ui::casellaData(e);
        ui::coloraFocus(e, QColor(0xFF, 0xFF, 0xC0));
        ui::enterComeTab(e);
        griglia->addWidget(e, riga + 1, col);
        m_box[size_t(i)] = e;
    }

    // Copies for direct printing: "-" stops at 1, "+" has no limit.
    auto *copieBox = new QGroupBox(QStringLiteral("N. Copie"), this);
    auto *lc = new QHBoxLayout(copieBox);
    auto *meno = pulsante(copieBox, QStringLiteral("Meno"), QStringLiteral("-"));
    // The counter starts at 2 copies.
    m_copie = new QLabel(QStringLiteral("2"), copieBox);
    m_copie->setObjectName(QStringLiteral("Label11"));
    m_copie->setAlignment(Qt::AlignCenter);
    auto *piu = pulsante(copieBox, QStringLiteral("Piu"), QStringLiteral("+"));
    lc->addWidget(meno);
    lc->addWidget(m_copie);
    lc->addWidget(piu);
    connect(meno, &QPushButton::clicked, this, [this] {
        if (copie() > 1)
            m_copie->setText(QString::number(copie() - 1));
    });
    connect(piu, &QPushButton::clicked, this, [this] { m_copie->setText(QString::number(copie() + 1)); });

    auto *opzioni = new QGroupBox(this);
    auto *lo = new QVBoxLayout(opzioni);
    const std::array<QString, 4> testi = {QStringLiteral("Stampa Direttamente"), QStringLiteral("Crea PDF"),
                                          QStringLiteral("Anteprima"),
                                          QStringLiteral("Salva ed abbina al contartto")};
    for (int i = 0; i < 4; ++i) {
        m_opzioni[size_t(i)] = new QRadioButton(testi[size_t(i)], opzioni);
        m_opzioni[size_t(i)]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        lo->addWidget(m_opzioni[size_t(i)]);
    }
    // The fourth option is preselected; its index 3 is Uscita::Salva, the same value uscita()
    // falls back to.
    m_opzioni[3]->setChecked(true);

    auto *conferma = pulsante(this, QStringLiteral("Conferma"), QStringLiteral("Conferma"));
    auto *chiudi = pulsante(this, QStringLiteral("Chiudi"), QStringLiteral("Chiudi"));
    connect(conferma, &QPushButton::clicked, this, &Aggiugi_a_volo::conferma);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);

    auto *basso = new QHBoxLayout;
    basso->addWidget(copieBox);
    basso->addWidget(opzioni);
    auto *pulsanti = new QVBoxLayout;
    pulsanti->addWidget(conferma);
    pulsanti->addWidget(chiudi);
    pulsanti->addStretch();
    basso->addLayout(pulsanti);

    auto *main = new QVBoxLayout(this);
    main->addLayout(griglia);
    main->addLayout(basso);
    // The size is fixed to the layout's hint only after every widget is in place, and the window
    // is centred once that size is final.
    setFixedSize(sizeHint());
    ui::centraFinestra(this);
}

Aggiugi_a_volo::Uscita Aggiugi_a_volo::uscita() const
{
    // The radio buttons were built in the order of Uscita's values, so the index converts
    // directly: the third button checked gives Anteprima (2).
    for (int i = 0; i < 4; ++i)
        if (m_opzioni[size_t(i)]->isChecked())
            return Uscita(i);
    return Uscita::Salva;
}

int Aggiugi_a_volo::copie() const
{
    // A label text that does not parse gives 0 from toInt(), which qMax raises to 1, so the count
    // is never below 1.
    return qMax(1, m_copie->text().toInt());
}

void Aggiugi_a_volo::conferma()
{
    // The six texts go in the order of the boxes, from "Contestazione" to "data".
    const multa::Intestazione t{m_box[0]->text(), m_box[1]->text(), m_box[2]->text(),
                                m_box[3]->text(), m_box[4]->text(), m_box[5]->text()};
    // With an empty producer the dialog still accepts, and nothing is produced.
    if (m_produci)
        m_produci(t, uscita(), copie());
    accept();
}

} // namespace rental
