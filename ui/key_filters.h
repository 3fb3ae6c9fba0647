#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QWidget;

// The keyboard filters and the focus colouring of the text boxes, written once for every window:
// digits only, money boxes, date boxes that add their own "/", letters only, upper case, maximum
// length, and the light background of the box being typed into.
namespace ui {

// ---------------------------------------------------------------------------------------------
// Keyboard filters

// The character a key press types, or a null QChar for the keys that type nothing (Backspace,
// Delete, Enter, Tab, Esc, arrows, function keys) and for shortcuts held with Ctrl or Alt (copy,
// paste, undo are not typed characters).
QChar carattereDigitato(const QKeyEvent *event);

// One typed character as a rule sees it.
struct Digitato
{
    QChar carattere;     // what the key types
    QString testo;       // the box text before the key
    int posizione = 0;   // where the character goes, from 0 (start of the selection, else the caret)
    int selezionati = 0; // how many selected characters it replaces
};

// A rule returns the character the box receives (the typed one, or another in its place such as ","
// for "."), or a null QChar to refuse the key.
using RegolaTasti = std::function<QChar(const Digitato &)>;

// Runs `regola` on every character typed into `box` (QLineEdit, editable QComboBox, QPlainTextEdit)
// before the box sees it. The keys that type nothing always pass, so Backspace, Enter, Tab and the
// arrows keep working. With `beep` a refused character sounds. Text pasted or set by the program
// does not pass the rule (soloCifre cleans pastes itself).
void filtraTasti(QWidget *box, RegolaTasti regola, bool beep = false);

// What a money box does with the full stop.
enum class PuntoImporto {
    Rifiuta, // refused
    Accetta, // kept (the thousands separator that controllaImporto checks)
    Virgola, // typed as the decimal comma
};

struct OpzioniImporto
{
    PuntoImporto punto = PuntoImporto::Rifiuta;
    bool unaVirgola = true; // a second decimal comma is refused
    QString altri;          // other characters accepted as they are ("%" for a percentage)
};

// The ready rules, to pass to filtraTasti or to combine in a window's own rule.
namespace regole {
// ASCII digits, plus the characters of `altri`.
RegolaTasti cifre(const QString &altri = {});
// Letters A-Z in either case.
RegolaTasti lettere();
// Italian amounts: digits and the decimal comma, as `opzioni` says.
RegolaTasti importo(const OpzioniImporto &opzioni = {});
// "dd/mm/yyyy" typed in order: after 2 and 5 characters only "/", digits elsewhere; with
// `barraNellAnno` a "/" is also taken from the 8th character on (the registry's boxes always took it).
RegolaTasti data(bool barraNellAnno = true);
// "dd/mm/yyyy HH:mm": digits, "/", ":", "." and the blank anywhere, but only "/" after 2 and 5
// characters.
RegolaTasti dataOra();
// What `regola` accepts, upper-cased.
RegolaTasti maiuscolo(RegolaTasti regola);
} // namespace regole

// Only digits are typed, and a paste keeps only its digits.
void soloCifre(QLineEdit *box);
// Only the letters A-Z in either case.
void soloLettere(QLineEdit *box);
// A money box: see OpzioniImporto. The amount check itself (controllaImporto) is the window's call.
void casellaImporto(QLineEdit *box, const OpzioniImporto &opzioni = {}, bool beep = false);

// The key rule of a date box.
enum class TastiData {
    Liberi,  // any key: only the "/" is added
    Data,    // regole::data
    DataOra, // regole::dataOra
};
// A date box adds its own "/" whenever an edit leaves its text at 2 or 5 characters, the caret moving
// past it (so Backspace right after the "/" brings it straight back). Text set by the program is left
// as it is. With `attiva`, the "/" is added only while it answers true (a grid's cell editor that is a
// date box over one column only).
void casellaData(QLineEdit *box, TastiData tasti = TastiData::Data, std::function<bool()> attiva = {});

// An hour box "HH:mm": digits, ":" and "." (the calendar's separator), at most 5 characters. What
// the text means is the window's check (data::fmt::parseTime).
void casellaOra(QLineEdit *box);

// Runs `fn` on every key press of `box` before the box sees it; `fn` returns true to swallow the key.
// For the few keys a window handles itself (Enter that searches, Backspace over a completion).
void suTasto(QWidget *box, std::function<bool(QKeyEvent *)> fn);
// Runs `fn` whenever `box` loses the focus, before the box's own handling (which still runs).
void allUscita(QWidget *box, std::function<void()> fn);

// Hands a key that reached a grid on to the cell editor open inside it. A key the editor leaves
// unaccepted (Page Up, Up, F-keys...) travels back up through the editor's parents to the grid, whose
// filter would hand it over again, without end: while `inCorso` is set the hand-over is under way and
// the call does nothing, so that the key comes back once and is dropped there.
void passaAllEditor(QWidget *editor, QKeyEvent *event, bool &inCorso);

// Letters are upper-cased as typed (plates, fiscal codes, licence categories); pastes too.
void maiuscoloMentreScrivi(QLineEdit *box);
// At most `massimo` characters: a QLineEdit's own limit; a QPlainTextEdit is cut there on every
// change (a longer paste included).
void lunghezzaMassima(QWidget *box, int massimo);

// ---------------------------------------------------------------------------------------------
// Focus colouring

// &H80FFFF, the light yellow most windows give the box being typed into.
inline QColor gialloFocus()
{
    return QColor(0xFF, 0xFF, 0x80);
}

// The background a box goes back to when it loses the focus.
enum class DopoFocus {
    ColoreCasella, // the box's own normal background (the palette's Base), whatever colour a check
                   // left on it: "the window colour" of the old windows was the text-box white, and
                   // the dialog's grey made a visited box look disabled
    ColoreProprio, // the colour the box had before it got the focus (a box that rests on a colour
                   // of its own keeps it)
};

// A box given colours of its own (to stand out) keeps them while this property is true.
inline constexpr const char *kTieniColori = "tarvioKeepPalette";

// While `box` (QLineEdit, QPlainTextEdit, QTextEdit, editable QComboBox) has the focus its
// background is `colore` and, with `seleziona`, its whole text is selected; when it loses the focus
// its background is as `dopo` says. Naming a box again replaces its colouring.
void coloraFocus(QWidget *box, const QColor &colore = gialloFocus(),
                 DopoFocus dopo = DopoFocus::ColoreCasella, bool seleziona = true);
// The same with the colour asked each time the box gets the focus: an invalid QColor means "not now"
// (the box then shows its colour for `dopo`), so a window colours its boxes only while it edits, or
// in the colour of its mode.
void coloraFocus(QWidget *box, std::function<QColor()> colore, DopoFocus dopo = DopoFocus::ColoreCasella,
                 bool seleziona = true);
// Applies the colouring again after the window's state changed: a box that has the focus takes the
// colour asked now, any other box the colour for leaving.
void aggiornaColoreFocus(QWidget *box);

} // namespace ui
