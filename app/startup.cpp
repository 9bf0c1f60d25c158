/*
 * Starts the program. It registers URL schemes, creates the application, opens the catalogue
 * through the data module and runs the main window. The module is released into the global MyDM
 * and never deleted. On exit, the process ends through _Exit while worker threads are still
 * running.
 */
#include "app/startup.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/main_form.h"
#include "data/catalogue_error.h"
#include "data/game_data_module.h"
#include "platform/app_dir.h"
#include "platform/error_report.h"
#include "platform/message_box.h"
#include "platform/thread.h"
#include "platform/web_profile.h"

// Only exactly one argument counts: "prog game.swf" gives "game.swf", and no argument or two
// arguments give an empty string.
QString CommandLineFileFrom(const QStringList& arguments) {
    return arguments.size() == 2 ? arguments[1] : QString();
}

// A false result from DataModuleCreate shows the catalogue path, and a thrown ECatalogueError
// shows its message; both are warnings, and both return false.
bool OpenCatalogue(TMyDM& dataModule) {
    const QString caption = QStringLiteral("提示");
    try {
        if (dataModule.DataModuleCreate())
            return true;
        platform::ShowMessage(QDir::toNativeSeparators(TMyDM::CataloguePath()), caption,
                              platform::MsgIcon::Warning);
    } catch (const ECatalogueError& e) {
        platform::ShowMessage(e.message(), caption, platform::MsgIcon::Warning);
    }
    return false;
}

int RunJoyparlor(int argc, char** argv) {
    platform::RegisterUrlSchemes();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("joyparlor"));
    QApplication::setDesktopFileName(QStringLiteral("joyparlor"));
    platform::SetApplicationTitle(QStringLiteral("咕嘟小游戏"));
    platform::SetAppDir(QCoreApplication::applicationDirPath());
    const QString commandLineFile = CommandLineFileFrom(QCoreApplication::arguments());

    // The data module lives until the process ends: workers still running at exit may use it.
    auto opened = std::make_unique<TMyDM>();
    // On failure the unique_ptr deletes the module, and the window is never created.
    if (!OpenCatalogue(*opened))
        return 1;
    // From here on, ownership passes to the global MyDM, and nothing deletes the module.
    TMyDM* dataModule = opened.release();
    MyDM = dataModule;

    TfrmMain mainForm(*dataModule, commandLineFile);
    mainForm.FormCreate();
    mainForm.show();
    const int exitCode = QApplication::exec();
    // Workers still running end with the process: it ends here, before anything they may still
    // touch is torn down.
    if (TThread::RunningCount() > 0) {
        // _Exit runs no atexit handlers or static destructors and does not flush stdio, so all
        // streams are flushed explicitly first.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
