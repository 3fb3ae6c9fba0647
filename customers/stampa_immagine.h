#pragma once

#include <QString>

class QImage;
class QPrinter;

namespace customers {

// Prints a document image on one page at its natural size (from the resolution stored in the
// image; 96 dpi when it has none), its top-left corner 100 twips from the paper's left and top
// edges. `error` gets an Italian description when the printer cannot be used.
bool stampaImmagine(const QImage &image, QPrinter &printer, QString *error = nullptr);

} // namespace customers
