#pragma once
// The catalogue's tables, as the demo catalogue maker, the fixtures of the tests and the
// benchmarks create them. The program itself never creates tables: it opens a catalogue
// that came with it.

namespace fixtures {

// Statements that create the three tables and their indexes in an empty SQLite file.
// Yes/No columns hold -1 for true and 0 for false.
extern const char* const kCatalogueSchema;

}  // namespace fixtures
