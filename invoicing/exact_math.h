#pragma once

#include "data/money.h"

// Exact VAT arithmetic on four-decimal amounts. Products of two amounts need more than 64 bits before
// they are scaled back, so the intermediate values are 128-bit.
namespace invoicing::exact {

// a * b, kept to four decimals (halves to even, as every four-decimal result of the invoice).
data::Money prodotto(data::Money a, data::Money b);
// Tax of `imponibile` at `aliquota` per cent, four decimals, halves to even.
data::Money imposta(data::Money imponibile, data::Money aliquota);
// VAT contained in a gross amount: gross * rate / (100 + rate), four decimals, halves to even.
data::Money scorporo(data::Money lordo, data::Money aliquota);
// Net amount raised by its rate: net * (100 + rate) / 100, four decimals, halves to even.
data::Money ivato(data::Money netto, data::Money aliquota);

} // namespace invoicing::exact
