#include "rental/griglia_modello.h"

#include "rental/contract_list.h"
#include "ui/gridmodel.h"

namespace rental {

void riempiModello(ui::GridModel &model, Griglia &&g)
{
    model.fill(g.righe, g.colonne, std::move(g.celle));
    std::vector<ui::GridModel::CellStyle> stili;
    stili.reserve(g.palette.size());
    for (const Stile &s : g.palette)
        stili.push_back({s.sfondo, s.testo, s.grassetto});
    for (const StileCella &s : g.stili)
        model.setCellStyle(s.riga, s.colonna, stili[size_t(s.stile)]);
}

void impostaLayoutLista(ui::GridModel &model)
{
    if (model.columnCount() < lista::NumColonne)
        model.setColumnCount(lista::NumColonne);
    const auto &l = lista::layout();
    for (int c = 0; c < lista::NumColonne; ++c) {
        model.setHeading(c, l[size_t(c)].intestazione);
        model.setColumnAlignment(c, l[size_t(c)].allineamento);
    }
}

} // namespace rental
