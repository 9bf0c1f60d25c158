// The search page on a catalogue of 200,000 games: a keyword that matches 100 games, and a blank
// keyword that lists every game, from the click to the filled and drawn list.
//   bench_search [--runs N]
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/game_list_model.h"
#include "app/pages/search_page.h"
#include "bench/bench_support.h"
#include "data/catalogue_connection.h"
#include "platform/app_dir.h"
#include "platform/web_profile.h"
#include "tools/catalogue/demo_catalogue.h"
#include "ui_MainForm.h"

int main(int argc, char** argv) {
    const int runs = bench::RunsArgument(argc, argv, 5);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::RegisterUrlSchemes();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    platform::SetAppDir(dir.path());
    const QString path = dir.filePath("flash.mdb");
    demo::writeLargeCatalogue(path.toStdString(), demo::largeCounts(200000, 1000),
                              demo::kDefaultSeed);
    TCatalogueConnection catalogue;
    catalogue.Open(path);
    // Appends the keyword to the name of each game whose id is a multiple of 2000, the games the
    // keyword search must find.
    catalogue.Execute("update flash set flashname = flashname || '宝藏' where id % 2000 = 0");

    QMainWindow window;
    Ui::TfrmMain ui;
    ui.setupUi(&window);
    TSearchPage search(ui, catalogue, &window);
    // The window is shown before timing, so the repaint in each run draws the list.
    window.show();
    ui.TabPage->setCurrentIndex(5);

    auto measure = [&](const QString& keyword, int& rows) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            ui.txtKeyWord->setText(keyword);
            QElapsedTimer timer;
            timer.start();
            // The click handler is called directly; the timer covers the query, filling the list,
            // drawing it and the events handled afterwards.
            search.btnSearchClick();
            ui.lsvSearch->repaint();  // drawn, not only filled
            QCoreApplication::processEvents();
            times.push_back(timer.nsecsElapsed() / 1e6);
            // Every run of one call uses the same keyword, so the count left by the last run
            // stands for all of them.
            rows = search.List().rowCount();
        }
        // The median over runs, so one slow run does not set the figure.
        return bench::Median(times);
    };
    int found = 0, all = 0;
    const double keyword = measure(QStringLiteral("宝藏"), found);
    // A keyword of one space is the blank case, and the list then holds every game.
    const double blank = measure(QStringLiteral(" "), all);
    std::printf("catalogue: 200000 games; %d runs, medians, click to filled and drawn list\n",
                runs);
    std::printf("keyword matching %d games: %.1f ms\n", found, keyword);
    std::printf("blank keyword listing %d games: %.1f ms\n", all, blank);
    return 0;
}
