/*
 * Makes a reproducible demo catalogue from a seed and writes it, or writes a regular synthetic
 * catalogue for measurements. Every random choice comes from one Random stream, so the same seed
 * and the same order of draws give the same rows. Adding, removing or reordering a draw changes
 * all the data after it. makeDemoCatalogue builds the category tree, spreads the games over the
 * sub-categories, then marks favourites; writeCatalogue stores the result through CatalogueBuilder
 * in one transaction.
 */
#include "tools/catalogue/demo_catalogue.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace demo {

Random::Random(std::uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}

std::uint32_t Random::next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // Returns the upper 32 bits of the mixed 64-bit value.
    return std::uint32_t((z ^ (z >> 31)) >> 32);
}

// For example, below(8) gives 0..7. A bound of 1 or less returns 0 without drawing, so it does not
// advance the stream.
int Random::below(int bound) {
    return bound <= 1 ? 0 : int(next() % std::uint32_t(bound));
}

namespace {

// A first-level category's name and its sub-categories, listed in the order they get their ids.
struct FirstLevel {
    const char* name;
    std::vector<const char*> subCategories;
};

// One first-level category has no sub-category at all; "Tom's 冒险" carries a quote.
const std::vector<FirstLevel>& firstLevels() {
    // Ids follow the position in this list: first-level categories get 1..12, and sub-categories
    // get ids from 101 in reading order.
    static const std::vector<FirstLevel> kFirstLevels = {
        {"动作游戏", {"格斗对战", "闯关动作", "武侠功夫", "忍者传说"}},
        {"益智游戏", {"找茬游戏", "连连看", "拼图游戏", "数独推理", "泡泡龙", "消除游戏"}},
        {"射击游戏", {"飞机射击", "狙击任务", "坦克大战"}},
        {"体育游戏", {"足球游戏", "篮球游戏", "台球游戏", "赛车游戏", "滑雪运动"}},
        {"冒险游戏", {"密室逃脱", "Tom's 冒险", "寻宝探险"}},
        {"棋牌游戏", {"中国象棋", "五子棋", "麻将", "扑克牌"}},
        {"敏捷游戏", {"反应测试", "打地鼠"}},
        {"休闲游戏", {"钓鱼游戏", "换装游戏", "餐厅经营", "宠物养成", "种植农场"}},
        {"儿童游戏", {"涂色游戏", "认字识数", "儿歌动画"}},
        {"策略游戏", {"塔防游戏", "战争策略", "模拟经营"}},
        {"搞笑游戏", {}},
        {"双人游戏", {"双人对战", "双人合作"}},
    };
    return kFirstLevels;
}

constexpr std::string_view kBigCategory = "连连看";  // enough games for three pages
// 120 games for kBigCategory, while each name in kEmptyCategories gets none.
constexpr int kBigCategoryGames = 120;
constexpr std::array<std::string_view, 2> kEmptyCategories = {"儿歌动画", "双人合作"};
// The number of games spread over all the other sub-categories, so the demo has 120 + 180 = 300
// games.
constexpr int kOtherGames = 180;
constexpr int kFavourites = 6;
constexpr int kFirstSubCategoryId = 101;

constexpr std::array kAdjectives = {"疯狂", "快乐", "超级", "小小", "勇敢的", "神奇",
                                    "飞天", "极速", "魔法", "开心", "智慧",   "无敌"};
constexpr std::array kNouns = {"小鸡", "赛车", "泡泡",   "忍者", "熊猫", "企鹅", "火柴人", "坦克",
                               "蘑菇", "小猫", "机器人", "海盗", "水果", "蜜蜂", "兔子",   "恐龙"};
constexpr std::array kBodies = {
    "用方向键控制主角，躲开障碍，看看你能坚持多久。",
    "鼠标点击开始游戏，收集所有星星就能过关。",
    "简单好玩的小游戏，适合全家一起玩。",
    "考验你的反应速度和眼力，挑战更高的分数吧！",
    "空格键跳跃，左右键移动，一共有十个关卡。",
    "和朋友比一比，谁能在一分钟内得到更多的分数？",
    "画面可爱，操作简单，轻松一下吧。",
};

std::uint32_t rgbOf(const QColor& colour) {
    return std::uint32_t(colour.rgb()) & 0xFFFFFFu;
}

// Colours far apart from one game to the next: hues step by the golden ratio.
std::uint32_t gameColour(int index, Random& random) {
    // For example, index 0 gets hue 0.11, index 1 gets 0.728 and index 2 gets 0.346. Saturation
    // ranges over 0.50..0.79 and value over 0.62..0.86.
    const double hue = std::fmod(0.11 + index * 0.6180339887, 1.0);
    const double saturation = 0.5 + random.below(30) / 100.0;
    const double value = 0.62 + random.below(25) / 100.0;
    return rgbOf(QColor::fromHsvF(float(hue), float(saturation), float(value)));
}

std::string bodyOf(int index, Random& random) {
    // The body is drawn before the switch for every index, so the padding cases do not shift the
    // random stream.
    std::string body = kBodies[std::size_t(random.below(int(kBodies.size())))];
    // Some descriptions come with blanks around them, as typed into the site's forms.
    switch (index % 9) {
        // For example, index 16 gives 16 % 9 = 7, so its body is wrapped in CR LF and blanks.
        case 2:
            return "  " + body;
        case 5:
            return body + "   ";
        case 7:
            return "\r\n " + body + " \r\n";
        default:
            return body;
    }
}

}  // namespace

DemoCatalogue makeDemoCatalogue(std::uint32_t seed) {
    Random random(seed);
    DemoCatalogue catalogue;
    const auto& levels = firstLevels();
    struct Sub {
        int id;
        std::string name;
    };
    std::vector<Sub> subs;
    // The list has 40 sub-categories, so they get ids 101..140; the first has parent 1.
    int subId = kFirstSubCategoryId;
    for (std::size_t i = 0; i < levels.size(); ++i)
        catalogue.categories.push_back({int(i + 1), levels[i].name, 0});
    for (std::size_t i = 0; i < levels.size(); ++i) {
        for (const char* name : levels[i].subCategories) {
            catalogue.categories.push_back({subId, name, int(i + 1)});
            subs.push_back({subId++, name});
        }
    }

    // Which sub-category each game goes to: the big one, the empty ones, and at least one game
    // in every other one.
    std::vector<std::size_t> owners;
    // Every sub-category except the big one and the two empty ones, which is 37 of them.
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        if (subs[i].name == kBigCategory)
            owners.insert(owners.end(), kBigCategoryGames, i);
        else if (std::find(kEmptyCategories.begin(), kEmptyCategories.end(), subs[i].name) ==
                 kEmptyCategories.end())
            others.push_back(i);
    }
    // Each of the 37 gets one game first, then the loop adds 143 random picks, giving 120 + 180 =
    // 300 owners.
    owners.insert(owners.end(), others.begin(), others.end());
    for (std::size_t i = others.size(); i < std::size_t(kOtherGames); ++i)
        owners.push_back(others[std::size_t(random.below(int(others.size())))]);
    // Shuffling spreads the big category's games across the id range instead of leaving them
    // first.
    random.shuffle(owners);

    int id = 0;
    for (std::size_t index = 0; index < owners.size(); ++index) {
        // Ids start at 1. About one game in eight skips ahead by 2..4 instead of 1, so the ids
        // have holes.
        id += random.below(8) == 0 ? 2 + random.below(3) : 1;  // a few gaps, as after deletions
        const Sub& sub = subs[owners[index]];
        DemoGame game;
        game.categoryId = sub.id;
        game.colour = gameColour(int(index), random);
        fixtures::Game& row = game.row;
        row.id = id;
        row.flashname = std::string(kAdjectives[std::size_t(random.below(kAdjectives.size()))]) +
                        kNouns[std::size_t(random.below(kNouns.size()))] +
                        std::to_string(1 + random.below(5));
        row.classname = sub.name;
        // Indexes 3, 13, 23 and so on get a .gif thumbnail name, and the rest get .jpg.
        const bool gif = index % 10 == 3;
        row.pic = "g" + std::to_string(id) + (gif ? ".gif" : ".jpg");
        row.flashurl = "g" + std::to_string(id) + ".swf";
        row.body = bodyOf(int(index), random);
        const int roll = random.below(1000);
        // roll is 0..999, so hits reach at most 998001 / 20 + 99 = 49999; squaring makes most
        // counts small.
        row.hits = roll * roll / 20 + random.below(100);
        // Both tests can match: index 55 gives 55 % 17 = 4 and 55 % 23 = 9, and the first test
        // wins with 100x60. Indexes matching neither keep DemoGame's 120x70.
        if (index % 17 == 4) {
            game.picWidth = 100;
            game.picHeight = 60;
        } else if (index % 23 == 9) {
            game.picWidth = 160;
            game.picHeight = 90;
        }
        catalogue.games.push_back(std::move(game));
    }
    // Draws repeat until six different games are marked, so a game already marked is drawn again.
    for (int marked = 0; marked < kFavourites;) {
        fixtures::Game& row =
            catalogue.games[std::size_t(random.below(int(catalogue.games.size())))].row;
        if (!row.collection) {
            row.collection = true;
            ++marked;
        }
    }
    return catalogue;
}

// The catalogue's rows go into one transaction, followed by a configuration row with ConfigRow's
// defaults.
void writeCatalogue(const std::string& path, const DemoCatalogue& catalogue) {
    fixtures::CatalogueBuilder builder(path);
    builder.begin();
    for (const fixtures::Category& category : catalogue.categories)
        builder.addCategory(category);
    for (const DemoGame& game : catalogue.games)
        builder.addGame(game.row);
    builder.addConfig(fixtures::ConfigRow{});
    builder.commit();
}

LargeCounts largeCounts(int games, int categories) {
    LargeCounts counts;
    counts.games = games;
    // For example, 1000 categories give 50 first-level ones and 950 sub-categories; 30 give 1 and
    // 29; 2000 would give 100 but are clamped to 50.
    counts.firstLevel = std::clamp(categories / 20, 1, 50);
    counts.subCategories = categories - counts.firstLevel;
    return counts;
}

// Sub-category ids continue after the first-level ids, and parents are handed out in turn: with 10
// first-level categories, sub 0 gets parent 1 and sub 10 gets parent 1 again. Games cycle over the
// sub-categories by name in the same way. One Game is reused for every row, so its Yes/No fields
// stay false.
void writeLargeCatalogue(const std::string& path, const LargeCounts& counts, std::uint32_t seed) {
    Random random(seed);
    fixtures::CatalogueBuilder builder(path);
    builder.begin();
    for (int i = 1; i <= counts.firstLevel; ++i)
        builder.addCategory({i, "大类 " + std::to_string(i), 0});
    std::vector<std::string> subNames;
    for (int i = 0; i < counts.subCategories; ++i) {
        const int id = counts.firstLevel + 1 + i;
        subNames.push_back("分类 " + std::to_string(id));
        builder.addCategory({id, subNames.back(), 1 + i % counts.firstLevel});
    }
    fixtures::Game row;
    for (int id = 1; id <= counts.games; ++id) {
        row.id = id;
        row.flashname = "游戏 " + std::to_string(id);
        row.classname = subNames[std::size_t((id - 1) % counts.subCategories)];
        row.pic = "g" + std::to_string(id) + ".jpg";
        row.flashurl = "g" + std::to_string(id) + ".swf";
        row.body = "第 " + std::to_string(id) + " 号测试游戏";
        row.hits = random.below(100000);
        builder.addGame(row);
    }
    builder.addConfig(fixtures::ConfigRow{});
    builder.commit();
}

}  // namespace demo
