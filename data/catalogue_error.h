#pragma once
// Errors of the catalogue: each carries a message a person can act on, with SQLite's own
// words and the statement that failed.

#include <QString>
#include <stdexcept>

class ECatalogueError : public std::runtime_error {
  public:
    explicit ECatalogueError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The catalogue file could not be opened as a catalogue (absent, not SQLite, wrong tables).
class ECatalogueOpenError final : public ECatalogueError {
  public:
    using ECatalogueError::ECatalogueError;
};
