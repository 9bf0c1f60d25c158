// The catalogue at full size: building the category trees of 1,000 categories at start-up, and
// reading one page of 50 games of a category out of 200,000 games.
//   bench_catalogue [--games N] [--categories N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <cstring>

#include "app/pages/category_page.h"
#include "app/shared_state.h"
#include "data/catalogue_connection.h"
#include "data/paged_data_set.h"
#include "data/sql_compose.h"
#include "platform/app_dir.h"
#include "platform/web_profile.h"
#include "tools/catalogue/demo_catalogue.h"
#include "ui_MainForm.h"

namespace {

// Defaults, replaced in main by --games and --categories before the catalogue is written.
int games = 200000;
int categories = 1000;
// Set in main before the benchmarks run; both benchmarks reach the catalogue through it.
TCatalogueConnection* catalogue = nullptr;
// The category with the most games, so the paged query reads the largest category.
QString busiestCategory;

void BM_BuildCategoryTrees(benchmark::State& state) {
    QMainWindow window;
    Ui::TfrmMain ui;
    ui.setupUi(&window);
    TSharedState shared;
    TCategoryPage page(ui, shared, *catalogue);
    for (auto _ : state) {
        // Emptying the two trees and the combo box is kept out of the timing, so each pass
        // measures BuildTrees filling them from empty.
        state.PauseTiming();
        ui.treeClass->clear();
        ui.collClassTree->clear();
        ui.cboClassName->clear();
        state.ResumeTiming();
        page.BuildTrees();
    }
    state.counters["categories"] = categories;
}
BENCHMARK(BM_BuildCategoryTrees)->Unit(benchmark::kMillisecond);

void BM_PagedQuery(benchmark::State& state) {
    const QString statement = "select id, flashname, pic, PicIsLoad from flash where classname = " +
                              sql::Text(busiestCategory);
    TPagedDataSet probe(*catalogue, statement);
    probe.Open(50, 1);
    const int lastPage = probe.PageCount();
    // Arg 0 reads the first page and Arg 1 the last, whose number comes from the probe opened once
    // outside the timed loop.
    const int wanted = state.range(0) == 0 ? 1 : lastPage;
    int rows = 0;
    for (auto _ : state) {
        // A new data set each pass, so every pass opens the page anew.
        TPagedDataSet ds(*catalogue, statement);
        ds.Open(50, wanted);
        for (TRecordset& rs = ds.Recordset(); !rs.Eof(); rs.MoveNext())
            benchmark::DoNotOptimize(rows += rs.Fields("id").AsInteger() != 0);
    }
    state.SetLabel(wanted == 1 ? "first page" : "last page");
    state.counters["games_in_catalogue"] = games;
    state.counters["games_in_category"] = probe.RecordCount();
}
BENCHMARK(BM_PagedQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The bound i + 1 < argc means a flag always has a value after it; a flag given as the last
    // argument is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--games"))
            games = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--categories"))
            categories = std::atoi(argv[i + 1]);
    }
    // When no platform is set, the offscreen one lets the main window be built without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::RegisterUrlSchemes();
    QApplication app(argc, argv);
    // --games and --categories were read above; Initialize takes the benchmark flags from the same
    // arguments.
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    // The program folder is the temporary folder, so the generated flash.mdb is the catalogue the
    // page reads.
    platform::SetAppDir(dir.path());
    const std::string path = (dir.path() + "/flash.mdb").toStdString();
    demo::writeLargeCatalogue(path, demo::largeCounts(games, categories), demo::kDefaultSeed);
    TCatalogueConnection connection;
    connection.Open(QString::fromStdString(path));
    // connection lives on the stack of main until it returns, which is after every benchmark has
    // run.
    catalogue = &connection;
    busiestCategory =
        connection
            .Execute("select top 1 classname from flash group by classname order by count(*) desc")
            .Fields(0)
            .AsString();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
