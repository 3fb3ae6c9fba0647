/*
 * Installs event filters on text boxes that check typed characters against rule functions, colour
 * a box while it has the focus, and run callbacks on key presses or focus loss. A key press
 * reaches FiltroTasti, which reads the box's text, caret and selection into a Digitato and asks
 * the rule about each typed character. It then refuses the key, lets the box type it, or inserts a
 * replacement itself. The regole factories build those rule functions from options captured by
 * value. Focus colouring keeps one ColoreFocus child per box, which coloreFocusDi finds again, so
 * naming a box a second time only replaces its settings.
 */
#include "ui/key_filters.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace ui {

namespace {

bool isAsciiDigit(QChar c)
{
    // Only '0' to '9': QChar::isDigit would also accept the decimal digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The line edit that holds the text of `box`, if it has one.
QLineEdit *lineEditOf(QWidget *box)
{
    // lineEdit() is null for a combo that is not editable, so such a combo also gives null.
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e;
    if (auto *c = qobject_cast<QComboBox *>(box))
        return c->lineEdit();
    return nullptr;
}

// Text, place and selection of `box` as a rule sees them.
Digitato statoDi(QWidget *box)
{
    Digitato d;
    if (QLineEdit *e = lineEditOf(box)) {
        d.testo = e->text();
        // A selection counts from its start: "12345" with "34" selected gives posizione 2 and
        // selezionati 2.
        d.posizione = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        d.selezionati = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(box)) {
        const QTextCursor c = p->textCursor();
        d.testo = p->toPlainText();
        // With nothing selected, selectionStart() is the caret and the difference is 0, so one
        // formula serves both cases.
        d.posizione = c.selectionStart();
        d.selezionati = c.selectionEnd() - c.selectionStart();
    }
    return d;
}

// Puts `text` where the operator typed, as typing would (replacing the selection; a QLineEdit's
// maximum length and textEdited as for a key).
void inserisci(QWidget *box, const QString &text)
{
    if (QLineEdit *e = lineEditOf(box))
        e->insert(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(box))
        p->insertPlainText(text);
}

// Length of the text once the typed character has replaced the selection.
int lunghezzaDopo(const Digitato &d)
{
    // The typed character is not counted. With "12" in the box and nothing selected this gives 2,
    // so a rule sees the place the third character would take.
    return int(d.testo.size()) - d.selezionati;
}

// Holds the box apart from the watched object: the same filter sits on a combo's inner line edit,
// while the state is still read through the combo.
class FiltroTasti : public QObject
{
public:
    FiltroTasti(QWidget *box, RegolaTasti regola, bool beep)
        : QObject(box), m_box(box), m_regola(std::move(regola)), m_beep(beep)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<const QKeyEvent *>(event);
        // Ctrl and Alt chords are shortcuts and reach the box untouched.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const QString t = k->text();
        // Keys without printable text, such as arrows, Backspace and Enter, pass before the rule
        // is ever asked.
        if (t.isEmpty() || !t.at(0).isPrint())
            return false;
        // The state is read once per key, so every character of a multi-character key sees the
        // same text and position.
        Digitato d = statoDi(m_box);
        // A key may type more than one character (a composed accent): each passes the rule.
        QString out;
        for (QChar c : t) {
            d.carattere = c;
            const QChar accepted = m_regola(d);
            // One refused character refuses the whole key: returning true consumes the event, so
            // the box never sees it.
            if (accepted.isNull()) {
                if (m_beep)
                    QApplication::beep();
                return true;
            }
            out += accepted;
        }
        // Only when the rule substituted something, such as "," for ".", does the filter insert
        // the text itself and consume the key.
        if (out == t)
            return false; // the box types it itself
        inserisci(m_box, out);
        return true;
    }

private:
    QWidget *m_box;
    RegolaTasti m_regola;
    bool m_beep;
};

// Passes every event except those of `m_type`. For that type the callback's return value decides
// whether the event is swallowed.
class FiltroFunzione : public QObject
{
public:
    FiltroFunzione(QObject *box, QEvent::Type type, std::function<bool(QEvent *)> fn)
        : QObject(box), m_type(type), m_fn(std::move(fn))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == m_type && m_fn(event); }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent *)> m_fn;
};

// ---- focus colouring ----

QColor baseDi(QWidget *box)
{
    return box->palette().color(QPalette::Base);
}

// The background a box has when nobody coloured it: the Base of its window's palette (a window that
// tints its boxes does so there), never the window's own background.
QColor baseNormale(QWidget *box)
{
    return box->window()->palette().color(QPalette::Base);
}

// The palette is copied, changed and set back, so the other roles stay as they were. An editable
// combo's line edit gets the same palette so its editing field shows the colour.
void setBase(QWidget *box, const QColor &colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->setPalette(p);
}

void selectWhole(QWidget *w)
{
    if (QLineEdit *e = lineEditOf(w))
        e->selectAll();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->selectAll();
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->selectAll();
}

// Child and event filter of its own box. m_colorato and m_proprio remember the background from
// before the first colouring, so DopoFocus::ColoreProprio can restore it.
class ColoreFocus : public QObject
{
public:
    ColoreFocus(QWidget *box) : QObject(box), m_box(box) { box->installEventFilter(this); }

    // Called again by coloraFocus on an existing instance, replacing the colour source, the
    // leaving rule and the selecting behaviour.
    void imposta(std::function<QColor()> colore, DopoFocus dopo, bool seleziona)
    {
        m_colore = std::move(colore);
        m_dopo = dopo;
        m_seleziona = seleziona;
    }

    // Re-applies the colouring without a focus event. Without the focus the colour is invalid, so
    // lascia() runs.
    void aggiorna()
    {
        if (m_box->property(kTieniColori).toBool())
            return;
        const QColor c = m_box->hasFocus() ? m_colore() : QColor();
        if (c.isValid())
            colora(c);
        else
            lascia();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        // A box given colours of its own (to stand out) keeps them.
        if (m_box->property(kTieniColori).toBool())
            return false;
        if (event->type() == QEvent::FocusOut) {
            lascia();
            return false;
        }
        // The colour is asked on each focus-in, so a callback can answer by window state; an
        // invalid colour means no colouring now.
        const QColor c = m_colore();
        if (!c.isValid()) {
            lascia();
            return false;
        }
        colora(c);
        if (m_seleziona) {
            selectWhole(m_box);
            // A mouse click places the caret after focus-in; select again once it has.
            QTimer::singleShot(0, m_box, [box = m_box] {
                if (box->hasFocus())
                    selectWhole(box);
            });
        }
        // Focus events always go on to the box after the colouring.
        return false;
    }

private:
    void colora(const QColor &c)
    {
        // Only the first colouring records the own background. A second one while still coloured,
        // such as aggiorna() with the focus, would otherwise save the focus colour as the one to
        // return to.
        if (!m_colorato)
            m_proprio = baseDi(m_box);
        m_colorato = true;
        setBase(m_box, c);
    }

    void lascia()
    {
        // ColoreCasella resets to the window's Base even when nothing was coloured here, which
        // also clears a colour a check left. ColoreProprio restores only a background this object
        // replaced.
        if (m_dopo == DopoFocus::ColoreCasella)
            setBase(m_box, baseNormale(m_box));
        else if (m_colorato)
            setBase(m_box, m_proprio);
        m_colorato = false;
    }

    QWidget *m_box;
    std::function<QColor()> m_colore;
    DopoFocus m_dopo = DopoFocus::ColoreCasella;
    bool m_seleziona = true;
    bool m_colorato = false;
    QColor m_proprio;
};

ColoreFocus *coloreFocusDi(QWidget *box)
{
    // ColoreFocus has no Q_OBJECT, so qobject_cast cannot be used and dynamic_cast picks it out
    // among the direct children.
    for (QObject *child : box->children())
        if (auto *c = dynamic_cast<ColoreFocus *>(child))
            return c;
    return nullptr;
}

} // namespace

QChar carattereDigitato(const QKeyEvent *event)
{
    if (!event || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    // Editing and navigation keys are excluded by key code, whatever text the platform attaches to
    // them.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return {};
    default:
        break;
    }
    const QString t = event->text();
    // Exactly one printable character is required, so a key that composes two characters gives a
    // null QChar.
    if (t.size() != 1 || !t.at(0).isPrint())
        return {};
    return t.at(0);
}

void filtraTasti(QWidget *box, RegolaTasti regola, bool beep)
{
    // A null box or an empty rule installs nothing.
    if (!box || !regola)
        return;
    box->installEventFilter(new FiltroTasti(box, regola, beep));
    // An editable combo hands the keys it gets to its line edit without that line edit's filters,
    // while a key sent to the line edit itself passes only its own: the rule watches both.
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(new FiltroTasti(box, std::move(regola), beep));
}

namespace regole {

RegolaTasti cifre(const QString &altri)
{
    return [altri](const Digitato &d) {
        // `altri` is captured by value, so the caller's string may go away.
        return isAsciiDigit(d.carattere) || altri.contains(d.carattere) ? d.carattere : QChar();
    };
}

RegolaTasti lettere()
{
    return [](const Digitato &d) {
        // Upper-casing first lets lower case through. An accented letter such as 'à' upper-cases
        // to 'À', which lies outside A..Z and is refused.
        const QChar u = d.carattere.toUpper();
        return u >= QLatin1Char('A') && u <= QLatin1Char('Z') ? d.carattere : QChar();
    };
}

RegolaTasti importo(const OpzioniImporto &opzioni)
{
    return [opzioni](const Digitato &d) -> QChar {
        QChar c = d.carattere;
        if (isAsciiDigit(c) || opzioni.altri.contains(c))
            return c;
        // With Accetta the stop returns before the comma checks, so any number of stops pass. With
        // Virgola it becomes "," and meets the same one-comma check as a typed comma.
        if (c == QLatin1Char('.')) {
            if (opzioni.punto == PuntoImporto::Rifiuta)
                return {};
            if (opzioni.punto == PuntoImporto::Accetta)
                return c;
            c = QLatin1Char(',');
        }
        if (c != QLatin1Char(','))
            return {};
        if (opzioni.unaVirgola) {
            // The comma already there counts unless the typed character replaces it.
            const QString resto = d.testo.left(d.posizione) + d.testo.mid(d.posizione + d.selezionati);
            if (resto.contains(QLatin1Char(',')))
                return {};
        }
        return c;
    };
}

RegolaTasti data(bool barraNellAnno)
{
    return [barraNellAnno](const Digitato &d) -> QChar {
        const int n = lunghezzaDopo(d);
        const bool slash = d.carattere == QLatin1Char('/');
        // For "12/03/2", n is 7, so with barraNellAnno a "/" passes. For "12", n is 2 and only "/"
        // passes.
        const bool ok =
            (n == 2 || n == 5) ? slash : isAsciiDigit(d.carattere) || (slash && barraNellAnno && n >= 7);
        return ok ? d.carattere : QChar();
    };
}

RegolaTasti dataOra()
{
    return [](const Digitato &d) -> QChar {
        const int n = lunghezzaDopo(d);
        static const QString kSegni = QStringLiteral("/:. ");
        const bool ok = (n == 2 || n == 5) ? d.carattere == QLatin1Char('/')
                                           : isAsciiDigit(d.carattere) || kSegni.contains(d.carattere);
        return ok ? d.carattere : QChar();
    };
}

RegolaTasti maiuscolo(RegolaTasti regola)
{
    return [regola = std::move(regola)](const Digitato &d) {
        // A null inner rule accepts every character, then upper-cases it.
        const QChar c = regola ? regola(d) : d.carattere;
        return c.isNull() ? c : c.toUpper();
    };
}

} // namespace regole

void soloCifre(QLineEdit *box)
{
    if (!box)
        return;
    filtraTasti(box, regole::cifre());
    // Pasted text goes past the key filter: keep only its digits.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        QString digits;
        for (QChar c : text)
            if (isAsciiDigit(c))
                digits += c;
        if (digits != text)
            box->setText(digits);
    });
}

void soloLettere(QLineEdit *box)
{
    // filtraTasti itself ignores a null box.
    filtraTasti(box, regole::lettere());
}

void casellaImporto(QLineEdit *box, const OpzioniImporto &opzioni, bool beep)
{
    filtraTasti(box, regole::importo(opzioni), beep);
}

void casellaData(QLineEdit *box, TastiData tasti, std::function<bool()> attiva)
{
    if (!box)
        return;
    // With TastiData::Liberi no key rule is installed; only the "/" handling below applies.
    if (tasti == TastiData::Data)
        filtraTasti(box, regole::data());
    else if (tasti == TastiData::DataOra)
        filtraTasti(box, regole::dataOra());
    // Installed last, so it sees the key first: a "/" typed right after the one the box has just
    // added is that same "/" (typing "05/03/2024" in full must not give "05//0/3/2024").
    suTasto(box, [box, attiva](QKeyEvent *k) {
        if (carattereDigitato(k) != QLatin1Char('/') || box->hasSelectedText() || (attiva && !attiva()))
            return false;
        const int pos = box->cursorPosition();
        // pos is at least 3 here, so pos - 1 is a valid index. With "05/" and the caret at 3, a
        // typed "/" is swallowed.
        return (pos == 3 || pos == 6) && box->text().at(pos - 1) == QLatin1Char('/');
    });
    // Any edit that leaves 2 or 5 characters gets the "/", Backspace right after it included: the
    // "/" comes straight back, as the operators know it.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, attiva = std::move(attiva)](const QString &t) {
        if (attiva && !attiva())
            return;
        // Typing "0" then "5" gives "05", which becomes "05/" with the caret at the end. The
        // programmatic setText does not emit textEdited again.
        if (t.size() == 2 || t.size() == 5) {
            box->setText(t + QLatin1Char('/'));
            box->setCursorPosition(int(box->text().size()));
        }
    });
}

void casellaOra(QLineEdit *box)
{
    if (!box)
        return;
    // ":" and "." pass at any place; only the 5-character limit bounds the text.
    filtraTasti(box, regole::cifre(QStringLiteral(":.")));
    box->setMaxLength(5);
}

void suTasto(QWidget *box, std::function<bool(QKeyEvent *)> fn)
{
    if (!box || !fn)
        return;
    // The filter's parent is the box, so it lives exactly as long as the box.
    box->installEventFilter(new FiltroFunzione(
        box, QEvent::KeyPress, [fn = std::move(fn)](QEvent *e) { return fn(static_cast<QKeyEvent *>(e)); }));
}

void allUscita(QWidget *box, std::function<void()> fn)
{
    if (!box || !fn)
        return;
    // The callback's result is ignored and false is returned, so the box still handles the focus
    // loss.
    box->installEventFilter(new FiltroFunzione(box, QEvent::FocusOut, [fn = std::move(fn)](QEvent *) {
        fn();
        return false;
    }));
}

void passaAllEditor(QWidget *editor, QKeyEvent *event, bool &inCorso)
{
    if (inCorso || !editor)
        return;
    // The rollback puts back the previous value when this call returns, so the next key is handed
    // over again.
    const QScopedValueRollback<bool> passando(inCorso, true);
    QCoreApplication::sendEvent(editor, event);
}

void maiuscoloMentreScrivi(QLineEdit *box)
{
    if (!box)
        return;
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the caret, so it is saved and put back, clamped to the new length.
        const int pos = box->cursorPosition();
        box->setText(upper);
        box->setCursorPosition(std::min(pos, int(upper.size())));
    });
}

void lunghezzaMassima(QWidget *box, int massimo)
{
    // Any widget other than these two types is left unchanged.
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        e->setMaxLength(massimo);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(box)) {
        QObject::connect(p, &QPlainTextEdit::textChanged, p, [p, massimo] {
            const QString t = p->toPlainText();
            if (t.size() <= massimo)
                return;
            // setPlainText emits textChanged again, but that second run finds the text within the
            // limit and returns. The caret is moved to the end because the reset leaves it at the
            // start.
            p->setPlainText(t.left(massimo));
            p->moveCursor(QTextCursor::End);
        });
    }
}

void coloraFocus(QWidget *box, const QColor &colore, DopoFocus dopo, bool seleziona)
{
    // A fixed colour becomes a callback that always returns it.
    coloraFocus(
        box, [colore] { return colore; }, dopo, seleziona);
}

void coloraFocus(QWidget *box, std::function<QColor()> colore, DopoFocus dopo, bool seleziona)
{
    if (!box || !colore)
        return;
    // An existing instance is reused, so a second call does not add a second focus filter.
    ColoreFocus *c = coloreFocusDi(box);
    if (!c)
        c = new ColoreFocus(box);
    c->imposta(std::move(colore), dopo, seleziona);
}

void aggiornaColoreFocus(QWidget *box)
{
    // A null box, or a box never given coloraFocus, is left alone.
    if (ColoreFocus *c = box ? coloreFocusDi(box) : nullptr)
        c->aggiorna();
}

} // namespace ui
