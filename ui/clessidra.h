#pragma once

#include <QGuiApplication>

namespace ui {

// The hourglass for as long as the object lives: a long read or fill shows it, and every way out of
// the work (return, exception) puts the cursor back.
struct Clessidra
{
    Clessidra() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Clessidra() { QGuiApplication::restoreOverrideCursor(); }
    Clessidra(const Clessidra &) = delete;
    Clessidra &operator=(const Clessidra &) = delete;
};

} // namespace ui
