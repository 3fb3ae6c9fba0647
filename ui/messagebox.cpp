/*
 * Puts message, input and file dialogs behind static calls that tests can script through one
 * process-wide Hooks record. Each message is logged; a queued answer is used first, then in test
 * mode the default answer, and only otherwise a real dialog opens. Input and file dialogs take
 * queued strings the same way, and file dialogs also record the start folder they computed.
 * cartellaIniziale picks that start folder from the proposed path, the data folder or the program
 * folder, never from the process's current folder.
 */
#include "ui/messagebox.h"

#include "data/appstate.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// Shared by every dialog call in the process; the queued answers are taken from the front.
struct Hooks
{
    QList<MessageBox::Button> answers;
    QList<MessageBox::Shown> shown;
    bool testMode = false;
    QStringList inputAnswers;
    bool inputQueued = false;
    QStringList fileAnswers;
    bool fileQueued = false;
    QString fileFolder; // where the last file dialog started
};

Hooks &hooks()
{
    // A function-local static, created on first use and kept for the whole process.
    static Hooks h;
    return h;
}

QMessageBox::Icon toQt(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Information:
        return QMessageBox::Information;
    case MessageBox::Warning:
        return QMessageBox::Warning;
    case MessageBox::Critical:
        return QMessageBox::Critical;
    case MessageBox::Question:
        return QMessageBox::Question;
    case MessageBox::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageBox::Button MessageBox::show(QWidget *parent, Icon icon, const QString &title, const QString &text,
                                    int buttons, Button defaultButton)
{
    auto &h = hooks();
    // Every call is logged, including those answered from the queue or by test mode without a
    // dialog.
    h.shown.append({text, title, icon, buttons});
    // A queued answer beats test mode and is returned even if that button is not offered.
    if (!h.answers.isEmpty())
        return h.answers.takeFirst();
    if (h.testMode)
        return defaultButton;

    // The box starts without buttons, so each one can be added with its own text.
    QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    if (buttons & Ok)
        box.addButton(QMessageBox::Ok);
    if (buttons & Yes)
        box.addButton(QMessageBox::Yes)->setText(QStringLiteral("&Sì"));
    if (buttons & No)
        box.addButton(QMessageBox::No)->setText(QStringLiteral("&No"));
    if (buttons & Cancel)
        box.addButton(QMessageBox::Cancel)->setText(QStringLiteral("Annulla"));
    // Any default other than Yes, No or Cancel falls to Ok, even when Ok is not among the buttons.
    if (defaultButton == Yes)
        box.setDefaultButton(QMessageBox::Yes);
    else if (defaultButton == No)
        box.setDefaultButton(QMessageBox::No);
    else if (defaultButton == Cancel)
        box.setDefaultButton(QMessageBox::Cancel);
    else
        box.setDefaultButton(QMessageBox::Ok);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    case QMessageBox::Cancel:
        return Cancel;
    case QMessageBox::Ok:
        return Ok;
    default:
        // Any other result maps to Cancel if offered, else No, else Ok.
        return (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok;
    }
}

MessageBox::Button MessageBox::information(QWidget *parent, const QString &title, const QString &text)
{
    return show(parent, Information, title, text, Ok, Ok);
}

MessageBox::Button MessageBox::warning(QWidget *parent, const QString &title, const QString &text)
{
    return show(parent, Warning, title, text, Ok, Ok);
}

MessageBox::Button MessageBox::critical(QWidget *parent, const QString &title, const QString &text)
{
    return show(parent, Critical, title, text, Ok, Ok);
}

MessageBox::Button MessageBox::plain(QWidget *parent, const QString &title, const QString &text)
{
    return show(parent, NoIcon, title, text, Ok, Ok);
}

MessageBox::Button MessageBox::ok(QWidget *parent, const QString &title, const QString &text, Icon icon)
{
    return show(parent, icon, title, text, Ok, Ok);
}

MessageBox::Button MessageBox::question(QWidget *parent, const QString &title, const QString &text, Icon icon)
{
    // A plain question defaults to No; questionCancel below defaults to Cancel.
    return show(parent, icon, title, text, Yes | No, No);
}

MessageBox::Button MessageBox::questionCancel(QWidget *parent, const QString &title, const QString &text,
                                              Icon icon)
{
    return show(parent, icon, title, text, Yes | No | Cancel, Cancel);
}

void MessageBox::setNextAnswers(const QList<Button> &answers)
{
    // Replaces whatever was still queued rather than appending to it.
    hooks().answers = answers;
}

void MessageBox::setTestMode(bool on)
{
    hooks().testMode = on;
}

bool MessageBox::testMode()
{
    return hooks().testMode;
}

const QList<MessageBox::Shown> &MessageBox::shown()
{
    return hooks().shown;
}

QStringList MessageBox::shownTexts()
{
    QStringList out;
    for (const auto &s : hooks().shown)
        out << s.text;
    return out;
}

void MessageBox::clearShown()
{
    hooks().shown.clear();
    // Unused queued answers are dropped too, so one test's leftovers do not answer the next.
    hooks().answers.clear();
}

QString InputBox::getText(QWidget *parent, const QString &title, const QString &label, const QString &initial,
                          bool *ok)
{
    auto &h = hooks();
    // In test mode with nothing queued the answer is a null string with ok false, as for a
    // cancelled dialog. A queued null QString also means cancelled.
    if (!h.inputAnswers.isEmpty() || h.testMode) {
        const QString a = h.inputAnswers.isEmpty() ? QString() : h.inputAnswers.takeFirst();
        if (ok)
            *ok = !a.isNull();
        return a.isNull() ? QString() : a;
    }
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, ok);
}

void InputBox::setNextAnswers(const QStringList &answers)
{
    hooks().inputAnswers = answers;
}

namespace {
bool takeFileAnswer(const QString &dir, QString &out)
{
    auto &h = hooks();
    // The start folder is recorded before deciding, so lastFolder() reflects scripted calls as
    // well. The return is true whenever the answer comes from the hooks.
    h.fileFolder = dir;
    if (!h.fileAnswers.isEmpty()) {
        out = h.fileAnswers.takeFirst();
        return true;
    }
    if (h.testMode) {
        out.clear();
        return true;
    }
    return false;
}
} // namespace

QString FileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    QString a;
    const QString start = cartellaIniziale(dir);
    if (takeFileAnswer(start, a))
        return a;
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QStringList FileDialog::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                         const QString &filter)
{
    QString a;
    const QString start = cartellaIniziale(dir);
    // Several names are queued as one string joined by newlines; an empty string means nothing was
    // chosen.
    if (takeFileAnswer(start, a))
        return a.isEmpty() ? QStringList() : a.split(QLatin1Char('\n'));
    return QFileDialog::getOpenFileNames(parent, caption, start, filter);
}

QString FileDialog::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    QString a;
    const QString start = cartellaIniziale(dir);
    if (takeFileAnswer(start, a))
        return a;
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

QString FileDialog::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    QString a;
    const QString start = cartellaIniziale(dir);
    if (takeFileAnswer(start, a))
        return a;
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

QString FileDialog::cartellaIniziale(const QString &dir)
{
    QString fileName; // a proposed name is kept whatever folder it lands in
    if (!dir.isEmpty()) {
        // A relative path would be taken from wherever the program was started: only its name counts.
        const QFileInfo fi(dir);
        // An absolute path to an existing folder is used as it is.
        if (fi.isAbsolute() && fi.isDir())
            return dir;
        // A last part with an extension is a proposed file; without one it is a missing folder.
        const bool proposta = !fi.isDir() && !fi.suffix().isEmpty();
        // A proposed file inside an existing absolute folder, such as "/dati/report.csv", is used
        // whole.
        if (proposta && fi.isAbsolute() && QFileInfo(fi.absolutePath()).isDir())
            return dir;
        // Otherwise only the proposed name survives: a relative "report.csv" ends up under the
        // fallback folder. A path without an extension keeps nothing.
        if (proposta)
            fileName = fi.fileName();
    }
    // Never the home folder or the process's current folder by accident: the data folder, where the
    // operator's files are, else the program folder.
    QString folder = data::appstate::state().dataFolder;
    // If the data folder is unset or missing, the program folder is used.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = data::appstate::programFolder();
    // With a proposed name the result is that name inside the chosen folder; otherwise it is the
    // folder alone.
    return fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
}

QString FileDialog::lastFolder()
{
    return hooks().fileFolder;
}

void FileDialog::setNextAnswers(const QStringList &paths)
{
    hooks().fileAnswers = paths;
}

} // namespace ui
