// libFuzzer target for the FatturaPA reader. Built with -DTARVIO_FUZZ=ON and clang:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTARVIO_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_fattura_reader
//   build-fuzz/invoicing/fuzz_fattura_reader -dict=invoicing/fuzz/fattura.dict CORPUS_DIR
// Whatever the bytes, the reader must not crash, must leave the data untouched when it refuses the
// file (and say why), and what it accepted must survive being written and read again.

#include "invoicing/fattura_reader.h"
#include "invoicing/fattura_writer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    invoicing::FatturaDati dati;
    dati.causale = QStringLiteral("prima");
    const invoicing::FatturaDati prima = dati;
    const invoicing::EsitoLettura esito = invoicing::leggiFatturaXml(bytes, dati);
    if (!esito.ok) {
        if (esito.errore.isEmpty() || !(dati == prima))
            std::abort();
        return 0;
    }
    // Accepted data written again must be well-formed and read back.
    invoicing::FatturaDati riletto;
    const invoicing::EsitoLettura secondo = invoicing::leggiFatturaXml(invoicing::fatturaXml(dati), riletto);
    if (!secondo.ok)
        std::abort();
    if (riletto.righe.size() != dati.righe.size() || riletto.riepilogo.size() != dati.riepilogo.size())
        std::abort();
    return 0;
}
