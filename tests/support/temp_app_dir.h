#pragma once
// A program folder of its own for one test: a temporary folder that holds what the test puts
// there (a catalogue, cache folders) and links to the build's Ruffle files and stand-by movie.

#include <QPoint>
#include <QString>

class QWidget;
#include <QTemporaryDir>

#include <functional>

namespace testing_support {

class TempAppDir final {
  public:
    // Creates the folder and makes it the program's AppDir.
    TempAppDir();

    QString path() const;  // ends with "/"
    QString file(const QString& name) const { return path() + name; }
    QString catalogue() const { return file(QStringLiteral("flash.mdb")); }

  private:
    QTemporaryDir dir_;
};

// The build's program folder (the executable, the Ruffle files, the stand-by movie).
QString BuildAppDir();

// Waits, processing events, until the condition holds or the time runs out; returns whether it
// held. For work that finishes on its own time (a page load, a thread).
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 15000);

// Waits until every worker thread has ended (downloads, page loads, reports), before a test
// takes away the catalogue or the window they use.
void WaitForWorkers();

// A double click as a person makes it: press, release, press with the double-click event,
// release (QTest's own double click sends the double-click event alone).
void DoubleClick(QWidget* widget, QPoint at);

}  // namespace testing_support
