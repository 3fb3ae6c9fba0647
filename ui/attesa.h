#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ui {

// Runs `lavoro` on a thread of its own while a small window over `parent` says `testo` with a moving
// bar, and returns when it has ended; what it threw is thrown again here. The program's windows keep
// painting and their timers keep running meanwhile, but the operator cannot start anything else: the
// wait window is modal and cannot be closed. For the long productions (LibreOffice takes seconds to
// write a PDF). `lavoro` must not touch widgets or the database connection, which belong to the
// program's main thread.
void inAttesa(QWidget *parent, const QString &testo, const std::function<void()> &lavoro);

} // namespace ui
