#pragma once
// The program's statements are written in the Access (Jet) dialect. SQLite understands most of
// it as it stands (square-bracketed names, "%" in LIKE); this turns the rest into SQLite's:
// "select top N ..." becomes "select ... limit N", and the words true and false become the
// stored Yes/No values -1 and 0. Text inside string literals is never touched.

#include <string>

namespace sql {

std::string TranslateJet(const std::string& statement);

}  // namespace sql
