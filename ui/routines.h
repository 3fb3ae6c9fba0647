#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// Behaviours and routines shared by the windows.
namespace ui {

// The property a window holding an entry or a modification not yet saved sets true (a Q_PROPERTY or
// a dynamic one): the main window asks before closing it when the program moves to another archive.
inline constexpr const char *kModificheNonSalvate = "modificheNonSalvate";

// Enter acts as Tab in `box` (and, installed on a container, in every QLineEdit/QComboBox/QCheckBox
// inside it): the key press is swallowed and the focus moves to the next control in tab order.
void enterComeTab(QWidget *widget);
// Name, street and town boxes: words capitalised on leaving the box.
void inizialiMaiuscoleAllUscita(QLineEdit *box);

// The money-box check. `lastAccepted` is the text that passed last (in and out). Returns true when
// the new text is accepted.
bool controllaImporto(QLineEdit *box, QString &lastAccepted);

// Program-wide flag set true by the caller before controllaData, false when the date is rejected.
extern bool dataValida;
// Day-of-month and leap-year check of a "dd/mm/yyyy" date; on rejection: beep, the message (which
// names the box, see nomeCasella), flag false, focus back to `dateBox`. Returns dataValida.
bool controllaData(QLineEdit *dateBox, int month, int day, int year);
// Convenience: splits a 10-character "dd/mm/yyyy" text and calls controllaData (sets the flag first).
// An empty box passes; any other text that is not 10 characters is rejected as a wrong date.
bool controllaDataTesto(QLineEdit *dateBox);
// The caption the operator reads for `box`: its accessible name, else the caption the window keeps on
// it (property "etichetta"), else the label whose buddy it is, else the label above it or on its left
// in the layout that holds it; "&" and a trailing ":" left out. Empty when it has none.
QString nomeCasella(const QWidget *box);
// Gregorian leap year.
bool bisestile(int year);

// Apostrophes for SQL literals (only for texts that are not bound parameters).
QString raddoppiaApici(const QString &text);
// Apostrophes replaced by "^" (memo notes).
QString sostituisciApici(const QString &text);

// Completes the typed text with the first list item that begins with it (case-insensitive),
// selecting the completed tail.
void completaCombo(QComboBox *combo);
// left = (screen width - window width) / 2, top = (screen height - window height) / 4.
void centraFinestra(QWidget *window);

// Anchored resizing: each child may carry an "anchor" dynamic property (int code 1..9) that says how
// it follows the window's change of size. Call from the window's resize event (and show event). The
// first call only learns the window's size: make it once the controls are built, at the design size,
// so that a size set before the window is shown is caught up by the first visible pass.
void ridimensionaControlli(QWidget *window);
// The dynamic properties read and written by ridimensionaControlli: the anchoring code on each
// child, and the size the window had at the last pass (kept on the window).
inline constexpr const char *kAnchorProperty = "anchor";
inline constexpr const char *kLastSizeProperty = "tarvio_lastSize";

// Copies a file showing the progress; when the destination exists the operator is asked whether to
// replace it. A cancelled copy leaves no partial file. Errors are shown in a message box. Returns
// true when the destination now holds the copy.
bool copiaFile(const QString &source, const QString &destination, QWidget *parent = nullptr);
// Opens the file with the program the desktop associates with it. The result matters to nobody in
// the windows (as documented), but it is returned for whoever wants it.
bool apriDocumento(QWidget *parent, const QString &path);

} // namespace ui
