#pragma once

#include "rental/griglia.h"

namespace ui {
class GridModel;
}

// Hands the rows of a rental query to a list grid's model in one go.
namespace rental {

// Replaces the model's rows with `g` (texts moved in, then the styled cells).
void riempiModello(ui::GridModel &model, Griglia &&g);

// The contract list's headings and column alignments on a model of its 34 columns.
void impostaLayoutLista(ui::GridModel &model);

} // namespace rental
