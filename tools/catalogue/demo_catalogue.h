#pragma once
// The demo catalogue: a dozen first-level categories with their sub-categories and a few
// hundred games, made up from a seed so that the same seed gives the same catalogue.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/catalogue/catalogue_builder.h"

namespace demo {

// A small generator with results that do not depend on the standard library's distributions.
class Random {
  public:
    explicit Random(std::uint32_t seed);
    std::uint32_t next();
    int below(int bound);  // 0 .. bound-1
    template <class T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[std::size_t(below(int(i)))]);
    }

  private:
    std::uint64_t state_;
};

struct DemoGame {
    fixtures::Game row;
    int categoryId = 0;
    std::uint32_t colour = 0;  // 0xRRGGBB: the thumbnail's and the movie's background
    int picWidth = 120;
    int picHeight = 70;
};

struct DemoCatalogue {
    std::vector<fixtures::Category> categories;  // first-level ones first, then sub-categories
    std::vector<DemoGame> games;                 // by id
};

constexpr std::uint32_t kDefaultSeed = 20240611;

DemoCatalogue makeDemoCatalogue(std::uint32_t seed);

// Writes the categories, the games and one configuration row to a new catalogue file.
void writeCatalogue(const std::string& path, const DemoCatalogue& catalogue);

struct LargeCounts {
    int games = 0;
    int firstLevel = 0;
    int subCategories = 0;
};

// How a large catalogue of `categories` categories in total splits into first-level ones and
// sub-categories (at least one of each; categories >= 2).
LargeCounts largeCounts(int games, int categories);

// A synthetic catalogue for measurements: the games spread evenly over the sub-categories,
// written in one transaction.
void writeLargeCatalogue(const std::string& path, const LargeCounts& counts, std::uint32_t seed);

}  // namespace demo
