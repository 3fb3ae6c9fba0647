#include "rental/griglia_modello.h"

#include "rental/contract_list.h"
#include "ui/gridmodel.h"

namespace rental {

// The rows and their styled cells go to the grid model in one fill: the few distinct styles are
// numbered once, each styled cell only gets its number (no per-row allocation on a long list).
void riempiModello(ui::GridModel &model, Griglia &&g)
{
    ui::GridModel::Styles stili(g.righe, g.colonne);
    std::vector<quint32> numeri;
    numeri.reserve(g.palette.size());
    for (const Stile &p : g.palette)
        numeri.push_back(stili.add({p.sfondo, p.testo, p.grassetto}));
    for (const StileCella &s : g.stili)
        stili.set(s.riga, s.colonna, numeri.at(size_t(s.stile)));
    model.fill(g.righe, g.colonne, std::move(g.celle), std::move(stili));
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
