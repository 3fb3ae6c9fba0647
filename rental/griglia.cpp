#include "rental/griglia.h"

namespace rental {

Stile Griglia::stile(int riga, int colonna) const
{
    for (const StileCella &s : stili)
        if (s.riga == riga && s.colonna == colonna)
            return palette.at(size_t(s.stile));
    return {};
}

// The original colour numbers are BGR: 12632319 = &HC0C0FF, i.e. red FF, green C0, blue C0.
QColor coloreRosaChiuso()
{
    return QColor(0xFF, 0xC0, 0xC0);
}

QColor coloreVerdeAperto()
{
    return QColor(0xC0, 0xFF, 0xC0);
}

QColor coloreRosso()
{
    return QColor(0xFF, 0x00, 0x00);
}

QColor coloreGiallo()
{
    return QColor(0xFF, 0xFF, 0x00);
}

// Apart from the engaged red and yellow and from the open and closed markers' green and pink.
QColor coloreAzzurroPrenotato()
{
    return QColor(0xAD, 0xD8, 0xE6);
}

} // namespace rental
