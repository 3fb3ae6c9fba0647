#pragma once

namespace tarvio {
// Registers the shipped files (":/data/citta.csv", ":/fatturapa/..."). Safe to call more than once;
// call before reading any of them.
void initResources();
} // namespace tarvio
