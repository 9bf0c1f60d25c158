#pragma once
// The main window as the program starts it: built on the opened catalogue, its start-up run,
// and shown.

#include <QString>
#include <memory>

class TfrmMain;
class TMyDM;

namespace testing_support {

std::unique_ptr<TfrmMain> StartMainWindow(TMyDM& dataModule, const QString& commandLine = {});

// The program as it starts: an earlier window goes, the catalogue of the program folder is opened
// into a new data module, and a main window is started on it. When the catalogue does not open,
// the test fails and no window is started.
void StartProgram(std::unique_ptr<TMyDM>& dataModule, std::unique_ptr<TfrmMain>& window,
                  const QString& commandLine = {});

}  // namespace testing_support
