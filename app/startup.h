#pragma once
// The program entry's steps: the command-line argument, opening the catalogue with a message a
// person can act on, and the whole run.

#include <QString>
#include <QStringList>

class TMyDM;

// The only argument (the program's name aside), or empty when there is none or more than one.
QString CommandLineFileFrom(const QStringList& arguments);

// Opens the catalogue of the program folder; when it is missing or cannot be opened, tells the
// user (caption "提示", warning icon) and returns false: the program then ends.
bool OpenCatalogue(TMyDM& dataModule);

// The whole run: returns the process's exit code.
int RunJoyparlor(int argc, char** argv);
