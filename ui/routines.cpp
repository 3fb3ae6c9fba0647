#include "ui/routines.h"

#include "data/format.h"
#include "platform/desktop.h"
#include "ui/key_filters.h"
#include "ui/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <exception>
#include <stdexcept>

namespace ui {

bool dataValida = true;

namespace {

bool isEnter(const QKeyEvent *k)
{
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

void installEnterFilter(QWidget *w)
{
    // The same box may be named twice (on its own and through its container): one filter is enough.
    if (w->property("tarvio_enterComeTab").toBool())
        return;
    w->setProperty("tarvio_enterComeTab", true);
    suTasto(w, [w](QKeyEvent *event) {
        if (!isEnter(event))
            return false;
        // The Tab that the old program sent to the system: the widget's own Tab handling moves the
        // focus along the window's tab order, focus proxies and disabled controls included.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &tab);
        return true;
    });
}

struct Separators
{
    QChar decimal;
    QChar thousands;
};

// The separators the money boxes use, read once from the Italian number format: 1000 written as
// "#,##0.00" gives the thousands separator as its 2nd character and the decimal one as its 6th.
const Separators &separators()
{
    static const Separators s = [] {
        const QLocale it(QLocale::Italian, QLocale::Italy);
        const QString sample = it.toString(1000.0, 'f', 2);
        if (sample.size() == 8 && !sample.at(1).isDigit() && !sample.at(5).isDigit() &&
            sample.at(1) != sample.at(5))
            return Separators{sample.at(5), sample.at(1)};
        // A locale table that does not group four-digit numbers: the Italian signs themselves.
        return Separators{QLatin1Char(','), QLatin1Char('.')};
    }();
    return s;
}

void restore(QLineEdit *box, const QString &lastAccepted)
{
    box->setText(lastAccepted);
    box->setCursorPosition(int(lastAccepted.size()));
}

void setBackground(QLineEdit *box, const QColor &color)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, color);
    box->setPalette(p);
}

bool groupingOk(QString integerPart, QChar thousands)
{
    if (!integerPart.contains(thousands))
        return true;
    if (integerPart.startsWith(QLatin1Char('+')) || integerPart.startsWith(QLatin1Char('-')))
        integerPart.remove(0, 1); // the sign is no digit of the first group
    const QStringList groups = integerPart.split(thousands);
    for (int i = 0; i < groups.size(); ++i) {
        const auto n = groups.at(i).size();
        if (i == 0 ? (n < 1 || n > 3) : n != 3)
            return false;
    }
    return true;
}

// One pass of anchored moves over the direct children of `container`.
void applyAnchors(QWidget *container, int dW, int dH)
{
    if (dW == 0 && dH == 0)
        return;
    // A tab widget's pages are sized by the tab widget itself; their coded controls follow the
    // change of the tab widget as if they were its own children.
    if (auto *tabs = qobject_cast<QTabWidget *>(container)) {
        for (int i = 0; i < tabs->count(); ++i)
            applyAnchors(tabs->widget(i), dW, dH);
        return;
    }
    const auto children = container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        const QVariant v = child->property(kAnchorProperty);
        if (!v.isValid() || v.toString().trimmed().isEmpty())
            continue;
        bool ok = false;
        const int code = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw std::runtime_error("codice di ancoraggio non numerico su " +
                                     child->objectName().toStdString());
        QRect g = child->geometry();
        const QSize before = g.size();
        switch (code) {
        case 2:
            g.moveLeft(g.left() + dW);
            break;
        case 3:
            g.setWidth(g.width() + dW);
            break;
        case 4:
            g.moveTop(g.top() + dH);
            break;
        case 5:
            g.moveTopLeft(g.topLeft() + QPoint(dW, dH));
            break;
        case 6:
            g.moveTop(g.top() + dH);
            g.setWidth(g.width() + dW);
            break;
        case 7:
        case 8:
            g.setHeight(g.height() + dH);
            break;
        case 9:
            g.setSize(g.size() + QSize(dW, dH));
            break;
        default:
            continue; // none or 1: the control stays where it is
        }
        g.setWidth(std::max(0, g.width()));
        g.setHeight(std::max(0, g.height()));
        child->setGeometry(g);
        const QSize after = child->size();
        if (after != before)
            applyAnchors(child, after.width() - before.width(), after.height() - before.height());
    }
}

bool contiene(QLayoutItem *item, const QWidget *box);

bool layoutContiene(QLayout *layout, const QWidget *box)
{
    for (int i = 0; i < layout->count(); ++i)
        if (contiene(layout->itemAt(i), box))
            return true;
    return false;
}

bool contiene(QLayoutItem *item, const QWidget *box)
{
    if (QWidget *w = item->widget())
        return w == box || w->isAncestorOf(box);
    return item->layout() && layoutContiene(item->layout(), box);
}

QLabel *comeEtichetta(QLayoutItem *item)
{
    return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
}

// The caption the operator reads beside `box`: in the innermost layout that holds it (the box
// itself, or the row of box and calendar button it sits in), the label above it or on its left.
QLabel *etichettaNelLayout(QLayout *layout, const QWidget *box)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (!contiene(item, box))
            continue;
        QLayout *dentro = item->layout();
        if (!dentro && item->widget() && item->widget() != box)
            dentro = item->widget()->layout();
        if (dentro)
            if (QLabel *l = etichettaNelLayout(dentro, box))
                return l;
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int row = 0, col = 0, rs = 0, cs = 0;
            grid->getItemPosition(i, &row, &col, &rs, &cs);
            if (QLabel *l = row > 0 ? comeEtichetta(grid->itemAtPosition(row - 1, col)) : nullptr)
                return l;
            return col > 0 ? comeEtichetta(grid->itemAtPosition(row, col - 1)) : nullptr;
        }
        if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            int row = 0;
            QFormLayout::ItemRole role{};
            form->getItemPosition(i, &row, &role);
            return comeEtichetta(form->itemAt(row, QFormLayout::LabelRole));
        }
        if (qobject_cast<QBoxLayout *>(layout))
            return i > 0 ? comeEtichetta(layout->itemAt(i - 1)) : nullptr;
        return nullptr;
    }
    return nullptr;
}

QString testoEtichetta(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

QString nomeCasella(const QWidget *box)
{
    if (!box)
        return {};
    if (!box->accessibleName().isEmpty())
        return box->accessibleName();
    // The customer registry keeps each box's caption on the box.
    if (const QString e = box->property("etichetta").toString(); !e.isEmpty())
        return testoEtichetta(e);
    const QWidget *window = box->window();
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->buddy() == box)
            return testoEtichetta(l->text());
    // The nearest enclosing widget with a layout that shows a label for the box.
    for (const QWidget *w = box->parentWidget(); w; w = w->parentWidget()) {
        if (w->layout())
            if (QLabel *l = etichettaNelLayout(w->layout(), box))
                return testoEtichetta(l->text());
        if (w == window)
            break;
    }
    return {};
}

void enterComeTab(QWidget *widget)
{
    if (!widget)
        return;
    auto eligible = [](QWidget *w) {
        return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w);
    };
    if (eligible(widget))
        installEnterFilter(widget);
    for (QWidget *w : widget->findChildren<QWidget *>()) {
        // The line edit inside an editable combo gets its keys through the combo.
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        if (eligible(w))
            installEnterFilter(w);
    }
}

void inizialiMaiuscoleAllUscita(QLineEdit *box)
{
    allUscita(box, [box] {
        const QString t = data::fmt::inizialiMaiuscole(box->text());
        if (t != box->text())
            box->setText(t);
    });
}

bool controllaImporto(QLineEdit *box, QString &lastAccepted)
{
    if (!box)
        return false;
    // Restoring the last accepted text changes the box again; that nested change is the text this
    // check already accepted once.
    static QLineEdit *busy = nullptr;
    if (busy == box)
        return true;
    struct Guard
    {
        QLineEdit *&slot;
        QLineEdit *previous;
        ~Guard() { slot = previous; }
    } guard{busy, busy};
    busy = box;

    const Separators &sep = separators();
    const QString trimmed = box->text().trimmed();
    if (trimmed != box->text())
        box->setText(trimmed);
    const QString text = trimmed;

    static const QString allowed = QStringLiteral("1234567890-+,.");
    for (QChar c : text) {
        if (!allowed.contains(c)) {
            restore(box, lastAccepted);
            return false;
        }
    }

    if (text.size() >= 2) {
        QString rest = text;
        if (rest.startsWith(QLatin1Char('+')) || rest.startsWith(QLatin1Char('-')))
            rest.remove(0, 1);
        if (rest.contains(QLatin1Char('+')) || rest.contains(QLatin1Char('-'))) {
            MessageBox::ok(box, QStringLiteral("   +   or   -   HAS PROBLEMS"),
                           QStringLiteral("Problem with the Signs"), MessageBox::Question);
            restore(box, lastAccepted);
            return false;
        }
        const auto first = text.indexOf(sep.decimal);
        if (first >= 0) {
            const QString after = text.mid(first + 1);
            if (after.contains(sep.decimal) || after.contains(sep.thousands)) {
                MessageBox::ok(box, QStringLiteral("PRESTA ATTENZIONE"),
                               QStringLiteral("Attenzione NON sono decimali"), MessageBox::Question);
                restore(box, lastAccepted);
                return false;
            }
        }
    }

    const auto decimalAt = text.indexOf(sep.decimal);
    const QString integerPart = decimalAt >= 0 ? text.left(decimalAt) : text;
    if (groupingOk(integerPart, sep.thousands)) {
        setBackground(box, QColor(Qt::white));
        // A box that is painted while it has the focus keeps that colour as its neighbours do: the
        // white stands for "nothing wrong", not for a box that looks as if it were not being typed in.
        aggiornaColoreFocus(box);
    } else {
        setBackground(box, QColor(255, 180, 180));
    }

    lastAccepted = box->text();
    return true;
}

bool bisestile(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool controllaData(QLineEdit *dateBox, int month, int day, int year)
{
    QString message;
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        if (day > 31)
            message = QStringLiteral("ERRORE DI IMMISSIONE DATA");
        break;
    case 4:
    case 6:
    case 9:
    case 11:
        if (day > 30)
            message = QStringLiteral("ERRORE DI IMMISSIONE DATA");
        break;
    case 2:
        // Gregorian rule: 2100 is not a leap year.
        if (day > (bisestile(year) ? 29 : 28))
            message = QStringLiteral("ERRORE SULLA DATA, NON E' UN ANNO BISESTILE");
        break;
    default:
        message = QStringLiteral("ERRORE DI IMMISSIONE DATA");
        break;
    }
    if (message.isEmpty())
        return dataValida;
    QApplication::beep();
    // The operator is told which box holds the wrong date (a window may have several).
    if (const QString nome = nomeCasella(dateBox); !nome.isEmpty())
        message += QStringLiteral("\rNELLA CASELLA \"%1\"").arg(nome);
    MessageBox::plain(dateBox, QStringLiteral("ALT"), message);
    dataValida = false;
    if (dateBox)
        dateBox->setFocus(Qt::OtherFocusReason);
    return false;
}

bool controllaDataTesto(QLineEdit *dateBox)
{
    dataValida = true;
    if (!dateBox)
        return dataValida;
    const QString text = dateBox->text().trimmed();
    if (text.isEmpty())
        return dataValida; // nothing typed: nothing to check
    // A text that is not "dd/mm/yyyy" reads as month 0, which the check rejects.
    int day = 0, month = 0, year = 0;
    if (text.size() == 10) {
        day = text.mid(0, 2).toInt();
        month = text.mid(3, 2).toInt();
        year = text.mid(6, 4).toInt();
    }
    return controllaData(dateBox, month, day, year);
}

QString raddoppiaApici(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString sostituisciApici(const QString &text)
{
    if (text.isNull())
        return QStringLiteral("");
    QString out = text;
    return out.replace(QLatin1Char('\''), QLatin1Char('^'));
}

void completaCombo(QComboBox *combo)
{
    if (!combo || !combo->lineEdit())
        return;
    // Completing changes the text, which brings the caller back here: once is enough.
    static QComboBox *busy = nullptr;
    if (busy == combo)
        return;
    const QString typed = combo->lineEdit()->text();
    if (typed.isEmpty())
        return; // an emptied box stays empty
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (!item.startsWith(typed, Qt::CaseInsensitive))
            continue;
        busy = combo;
        combo->setCurrentIndex(i);
        combo->setEditText(item);
        busy = nullptr;
        break;
    }
    combo->lineEdit()->setSelection(int(typed.size()), 50);
}

void centraFinestra(QWidget *window)
{
    if (!window)
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    const QSize w = window->frameGeometry().size();
    window->move(s.left() + (s.width() - w.width()) / 2, s.top() + (s.height() - w.height()) / 4);
}

void ridimensionaControlli(QWidget *window)
{
    if (!window)
        return;
    const QVariant last = window->property(kLastSizeProperty);
    if (!last.isValid()) {
        // The first pass only learns the design size.
        window->setProperty(kLastSizeProperty, window->size());
        return;
    }
    if (!window->isVisible() || window->isMinimized())
        return;
    const QSize previous = last.toSize();
    const QSize now = window->size();
    window->setProperty(kLastSizeProperty, now);
    try {
        applyAnchors(window, now.width() - previous.width(), now.height() - previous.height());
    } catch (const std::exception &e) {
        MessageBox::plain(window, QCoreApplication::applicationName(),
                          QString::fromStdString(e.what()) +
                              QStringLiteral("\r\nSource: ridimensiona_controlli"));
    }
}

bool copiaFile(const QString &source, const QString &destination, QWidget *parent)
{
    platform::desktop::CopyOptions options;
    options.confirmOverwrite = [parent](const QString &dest) {
        return MessageBox::question(
                   parent, QStringLiteral("Conferma sostituzione file"),
                   QStringLiteral("Il file \"%1\" esiste già.\nVuoi sostituirlo?").arg(dest)) ==
               MessageBox::Yes;
    };
    QString error;
    switch (platform::desktop::copyFile(source, destination, parent, options, &error)) {
    case platform::desktop::CopyResult::Copied:
        return true;
    case platform::desktop::CopyResult::Declined:
    case platform::desktop::CopyResult::Cancelled:
        return false;
    case platform::desktop::CopyResult::Failed:
        break;
    }
    MessageBox::critical(parent, QStringLiteral("Errore durante la copia"), error);
    return false;
}

bool apriDocumento(QWidget *parent, const QString &path)
{
    // A document is shown, never run: a program or launcher among the attachments stays closed.
    if (!path.isEmpty() && platform::desktop::isProgram(path)) {
        MessageBox::warning(parent, QStringLiteral("Tarvio 1.1"),
                            QStringLiteral("IL FILE \"%1\" È UN PROGRAMMA: PER SICUREZZA NON VIENE APERTO.")
                                .arg(QFileInfo(path).fileName()));
        return false;
    }
    return platform::desktop::openDocument(path);
}

} // namespace ui
