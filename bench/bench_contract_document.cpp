// One contract from the list's button to its PDF: "Salva contr. in PDF" ticked, "Anteprima
// Contratto" pressed, the file chosen, LibreOffice run headless with its own fresh profile. Also the
// same without the button (template read, 52 replacements, conversion) and the replacements alone,
// to show where the time goes. Wall-clock time: the work is in another process.
#include "tests/common/testenv.h"

#include "data/database.h"
#include "platform/word_processor.h"
#include "rental/carica_noleggi.h"
#include "rental/contract.h"
#include "rental/contract_document.h"
#include "rental/contract_store.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<TestEnv> g_env;
// Holds the PDFs the benchmarks write. Resetting it at the end of main removes the folder with its
// contents.
std::unique_ptr<QTemporaryDir> g_out;
// Id of the one contract seed() creates. It is read by the two benchmarks that fill the template
// without the window.
qint64 g_contratto = 0;

const data::Database &db()
{
    return data::Database::shared();
}

void seed()
{
    db().run(QStringLiteral(
        "INSERT INTO Anagrafica_Cliente (Cliente, Via, Citta, Cellulare, Nato_a, Data_Nascita, "
        "Cod_Fisc, Patente_N, Categoria) VALUES ('Rossi Mario', 'Via Roma 1', 'Roma', "
        "'3331234567', 'Napoli', '1980-05-12', 'RSSMRA80E12H501X', 'U1234567', 'B')"));
    // Each lastInsertId is read straight after its own insert, so c and v are the customer and
    // vehicle ids the contract refers to.
    const qint64 c = db().lastInsertId();
    db().run(QStringLiteral(
        "INSERT INTO Veicoli_anagrafica (Tipo_Veicolo, Marca, Modello, Targa, Cilindrata, "
        "Km_Iniziali, Impegnato) VALUES ('Auto', 'Fiat', 'Punto', 'AB123CD', '1200', 1000, 0)"));
    const qint64 v = db().lastInsertId();
    rental::Contratto k;
    k.idCliente = c;
    k.idVeicolo = v;
    k.dataUscita = QDate(2024, 3, 1);
    k.oraUscita = QTime(9, 30);
    k.rientroPattuito = QDateTime(QDate(2024, 3, 4), QTime(18, 30));
    k.tariffa = data::Money::fromEuros(45);
    k.perGiorni = 3;
    // The total is set by hand to agree with 3 days at 45 euros: 3 * 45 = 135.
    k.totale = data::Money::fromEuros(135);
    k.il = k.dataUscita;
    g_contratto = rental::nuovoContratto(db(), k);
}

void BM_ButtonToPdf(benchmark::State &state)
{
    rental::Carica_noleggi w;
    w.show();
    QApplication::processEvents();
    // The box is ticked once before the loop, so every press of the button takes the save-to-PDF
    // path.
    w.findChild<QCheckBox *>(QStringLiteral("Check3"))->setChecked(true);
    auto *button = w.findChild<QPushButton *>(QStringLiteral("Command2"));
    int n = 0;
    for (auto _ : state) {
        // Each pass queues its own file name (c0.pdf, c1.pdf and so on) as the answer of the next
        // file dialog, so no pass overwrites another's output.
        ui::FileDialog::setNextAnswers({g_out->filePath(QStringLiteral("c%1.pdf").arg(n++))});
        button->click();
    }
    // Each save ends with "Salvato in ..."; anything else is an error.
    for (const auto &m : ui::MessageBox::shown())
        if (!m.text.startsWith(QStringLiteral("Salvato in "))) {
            state.SkipWithError(qPrintable(m.text));
            break;
        }
}
BENCHMARK(BM_ButtonToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FillAndConvert(benchmark::State &state)
{
    rental::documento::DatiContratto d;
    // Contract data is read once, outside the loop. Each pass times opening the template, building
    // and applying the replacements, and the conversion.
    rental::documento::leggiDati(db(), g_contratto, d);
    const QString modello =
        rental::documento::percorsoModello(g_env->dataFolder(), rental::documento::Modello::Normale);
    for (auto _ : state) {
        platform::wp::Documento doc = platform::wp::apri(modello);
        rental::documento::compila(doc, rental::documento::sostituzioni(d));
        // Every pass writes to the same x.pdf.
        platform::wp::salvaCome(doc, g_out->filePath(QStringLiteral("x.pdf")), platform::wp::Formato::Pdf);
    }
}
BENCHMARK(BM_FillAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ReplacementsOnly(benchmark::State &state)
{
    rental::documento::DatiContratto d;
    rental::documento::leggiDati(db(), g_contratto, d);
    const QString modello =
        rental::documento::percorsoModello(g_env->dataFolder(), rental::documento::Modello::Normale);
    for (auto _ : state) {
        platform::wp::Documento doc = platform::wp::apri(modello);
        rental::documento::compila(doc, rental::documento::sostituzioni(d));
        // The size of the filled XML keeps the result in use without any conversion. Comparing
        // with BM_FillAndConvert shows what the LibreOffice step costs.
        benchmark::DoNotOptimize(doc.xml().size());
    }
}
BENCHMARK(BM_ReplacementsOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_env = std::make_unique<TestEnv>();
    if (!g_env->ok()) {
        std::fprintf(stderr, "data folder: %s\n", qPrintable(g_env->error()));
        return 1;
    }
    g_out = std::make_unique<QTemporaryDir>();
    seed();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_out.reset();
    g_env.reset();
    return 0;
}
