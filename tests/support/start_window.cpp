/*
 * Builds the main window on an opened data module, runs its FormCreate and shows it, and restarts
 * the whole program by replacing both the data module and the window.
 */
#include "tests/support/start_window.h"

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "app/startup.h"
#include "data/game_data_module.h"

namespace testing_support {

std::unique_ptr<TfrmMain> StartMainWindow(TMyDM& dataModule, const QString& commandLine) {
    auto window = std::make_unique<TfrmMain>(dataModule, commandLine);
    window->FormCreate();
    window->show();
    return window;
}

void StartProgram(std::unique_ptr<TMyDM>& dataModule, std::unique_ptr<TfrmMain>& window,
                  const QString& commandLine) {
    // The old window was built on the old data module, so it is destroyed before that module is
    // replaced.
    window.reset();
    dataModule = std::make_unique<TMyDM>();
    ASSERT_TRUE(OpenCatalogue(*dataModule));
    window = StartMainWindow(*dataModule, commandLine);
}

}  // namespace testing_support
