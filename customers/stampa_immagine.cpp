/*
 * Draws one image onto a single printer page at its physical size, offset from the paper's corner,
 * and reports failure through the optional error text.
 */
#include "customers/stampa_immagine.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

namespace customers {

bool stampaImmagine(const QImage &image, QPrinter &printer, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("IMMAGINE NON VALIDA");
        return false;
    }
    // Measured from the paper's edges, not from the printable area.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("IMPOSSIBILE USARE LA STAMPANTE ") + printer.printerName();
        return false;
    }
    // Dots per metre times 0.0254 gives dots per inch, so 3780 dots/m becomes about 96 dpi. An
    // image with no stored resolution (0) falls back to 96.
    const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 96.0;
    const double devX = printer.logicalDpiX();
    const double devY = printer.logicalDpiY();
    const double margin = 100.0 / 1440.0; // 100 twips, in inches
    // Image pixels divided by the image's dpi give inches, and inches times the device dpi give
    // device units. For example, 1000 px at 96 dpi on a 600 dpi printer is 6250 units wide, placed
    // about 41.7 units in from the left and top.
    const QRectF target(margin * devX, margin * devY, image.width() / dpiX * devX,
                        image.height() / dpiY * devY);
    painter.drawImage(target, image);
    painter.end();
    return true;
}

} // namespace customers
