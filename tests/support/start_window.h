#pragma once
// The main window as the program starts it: built on the opened catalogue, its start-up run,
// and shown.

#include <QString>
#include <memory>

class TfrmMain;
class TMyDM;

namespace testing_support {

std::unique_ptr<TfrmMain> StartMainWindow(TMyDM& dataModule, const QString& commandLine = {});

}  // namespace testing_support
