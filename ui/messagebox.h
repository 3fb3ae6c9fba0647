#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// Every modal message of the program goes through here. Tests queue the answers and read back what
// was shown: with a queued answer (or with test mode on) no real dialog is opened.
class MessageBox
{
public:
    enum Icon { NoIcon, Information, Warning, Critical, Question };
    enum Button { NoButton = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8 };

    struct Shown
    {
        QString text;
        QString title;
        Icon icon;
        int buttons;
    };

    static Button information(QWidget *parent, const QString &title, const QString &text);
    static Button warning(QWidget *parent, const QString &title, const QString &text);
    static Button critical(QWidget *parent, const QString &title, const QString &text);
    // A plain box with only OK and no icon.
    static Button plain(QWidget *parent, const QString &title, const QString &text);
    // Only OK, with the given icon (some checks show an OK box with the question icon).
    static Button ok(QWidget *parent, const QString &title, const QString &text, Icon icon);
    // Yes/No, No the default. `icon` lets callers show the question with another icon, as several
    // windows do (information icon on the exit question).
    static Button question(QWidget *parent, const QString &title, const QString &text, Icon icon = Question);
    // Yes/No/Cancel, Cancel the default.
    static Button questionCancel(QWidget *parent, const QString &title, const QString &text,
                                 Icon icon = Question);

    // --- test hooks ---
    // Answers for the next boxes, in order. A box with no queued answer answers its default
    // (Ok, or No for questions) when test mode is on.
    static void setNextAnswers(const QList<Button> &answers);
    static void setTestMode(bool on);
    static bool testMode();
    static const QList<Shown> &shown();
    static QStringList shownTexts();
    static void clearShown();

private:
    static Button show(QWidget *parent, Icon icon, const QString &title, const QString &text, int buttons,
                       Button defaultButton);
};

// A one-line text question (the original's InputBox). Returns the typed text; `ok` false on Cancel.
class InputBox
{
public:
    static QString getText(QWidget *parent, const QString &title, const QString &label,
                           const QString &initial = QString(), bool *ok = nullptr);
    // Test hook: the next answers, in order; a null QString means Cancel.
    static void setNextAnswers(const QStringList &answers);
};

// Open/save/folder choosers. Tests queue the paths that the next choosers return (empty = cancelled).
class FileDialog
{
public:
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                                   const QString &filter = QString());
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption,
                                        const QString &dir = QString(), const QString &filter = QString());
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                                   const QString &filter = QString());
    static QString getExistingDirectory(QWidget *parent, const QString &caption,
                                        const QString &dir = QString());

    // The folder a dialog starts in: `dir` when it is an existing folder, or a file name proposed in an
    // existing folder; otherwise the data folder (else the program folder), keeping a proposed file
    // name. A documented folder that does not exist on this computer never leaves the dialog in the
    // home folder or wherever the program happened to be started.
    static QString cartellaIniziale(const QString &dir);

    static void setNextAnswers(const QStringList &paths);
    // Test hook: the folder (or proposed file) the last dialog started in.
    static QString lastFolder();
};

} // namespace ui
