#include "tests/support/start_window.h"

#include "app/main_form.h"

namespace testing_support {

std::unique_ptr<TfrmMain> StartMainWindow(TMyDM& dataModule, const QString& commandLine) {
    auto window = std::make_unique<TfrmMain>(dataModule, commandLine);
    window->FormCreate();
    window->show();
    return window;
}

}  // namespace testing_support
