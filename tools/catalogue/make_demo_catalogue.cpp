// make-demo-catalogue: writes the demo catalogue (flash.mdb) and the demo site's files, or a
// large synthetic catalogue for measurements.
//
//   make-demo-catalogue --catalogue PATH/flash.mdb --site DIR [--seed N]
//   make-demo-catalogue --catalogue PATH/flash.mdb --large GAMES:CATEGORIES [--seed N]
//   make-demo-catalogue --site DIR --update-version VERSION
//
// --update-version rewrites only the site's version document, naming that version (the program
// offers an update when it differs from its own, "1.0RC").

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <optional>

#include "tools/catalogue/demo_catalogue.h"
#include "tools/catalogue/site_content.h"

namespace {

// Prints the message followed by the help text. Usage errors exit with 2, while runtime failures
// in main exit with 1.
int usageError(const QCommandLineParser& parser, const QString& message) {
    std::fprintf(stderr, "make-demo-catalogue: %s\n\n%s", qPrintable(message),
                 qPrintable(parser.helpText()));
    return 2;
}

// Rejects text that is not an integer, as well as zero and negatives: "12" gives 12, while "0" or
// "x" give nullopt.
std::optional<int> positive(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures are drawn without a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is created after the platform variable is set, because the platform is
    // chosen when QGuiApplication is constructed.
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the demo catalogue and the demo site, or a large catalogue for measurements."));
    parser.addHelpOption();
    const QCommandLineOption catalogueOption(QStringLiteral("catalogue"),
                                             QStringLiteral("The catalogue file to write."),
                                             QStringLiteral("PATH"));
    const QCommandLineOption siteOption(
        QStringLiteral("site"), QStringLiteral("The site folder to fill (demo catalogue only)."),
        QStringLiteral("DIR"));
    const QCommandLineOption largeOption(
        QStringLiteral("large"),
        QStringLiteral("A large catalogue of GAMES games in CATEGORIES categories."),
        QStringLiteral("GAMES:CATEGORIES"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("The seed of the made-up data."),
                                        QStringLiteral("N"));
    const QCommandLineOption updateVersionOption(
        QStringLiteral("update-version"),
        QStringLiteral("Rewrite only the site's version document, naming VERSION."),
        QStringLiteral("VERSION"));
    parser.addOptions({catalogueOption, siteOption, largeOption, seedOption, updateVersionOption});
    // parse() reports unknown options instead of exiting, which lets usageError add the help text.
    if (!parser.parse(app.arguments()))
        return usageError(parser, parser.errorText());
    // parse() does not act on --help, so it is handled here and exits with 0.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            parser, QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());
    // --update-version is checked before --catalogue is required, because it writes no catalogue.
    if (parser.isSet(updateVersionOption)) {
        if (!parser.isSet(siteOption) || parser.isSet(catalogueOption) || parser.isSet(largeOption))
            return usageError(parser, QStringLiteral("--update-version goes with --site alone"));
        try {
            demo::writeUpdateDocument(parser.value(siteOption), parser.value(updateVersionOption));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "make-demo-catalogue: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (!parser.isSet(catalogueOption))
        return usageError(parser, QStringLiteral("--catalogue PATH is required"));

    std::uint32_t seed = demo::kDefaultSeed;
    if (parser.isSet(seedOption)) {
        bool ok = false;
        // toUInt accepts 0..4294967295, so "-1" or "abc" are reported as a bad seed.
        seed = parser.value(seedOption).toUInt(&ok);
        if (!ok)
            return usageError(parser, QStringLiteral("bad seed: ") + parser.value(seedOption));
    }

    std::optional<demo::LargeCounts> large;
    if (parser.isSet(largeOption)) {
        // For example, "5000:200" gives 5000 games and 200 categories, which largeCounts splits
        // into 10 first-level and 190 sub-categories. "5000:200:1" has three parts and is
        // rejected.
        const QStringList parts = parser.value(largeOption).split(QLatin1Char(':'));
        const auto games = parts.size() == 2 ? positive(parts[0]) : std::nullopt;
        const auto categories = parts.size() == 2 ? positive(parts[1]) : std::nullopt;
        // With fewer than 2 categories there would be no sub-category, and writeLargeCatalogue
        // takes each game's sub-category modulo that count.
        if (!games || !categories || *categories < 2)
            return usageError(parser, QStringLiteral("bad --large value '%1': expected "
                                                     "GAMES:CATEGORIES with CATEGORIES >= 2")
                                          .arg(parser.value(largeOption)));
        large = demo::largeCounts(*games, *categories);
    } else if (!parser.isSet(siteOption)) {
        return usageError(parser, QStringLiteral("--site DIR is required"));
    }

    // An absolute path makes the printed path and the folder created below independent of the
    // working directory.
    const QString cataloguePath = QFileInfo(parser.value(catalogueOption)).absoluteFilePath();
    try {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(QFileInfo(cataloguePath).absolutePath()))
            throw std::runtime_error("cannot create the folder of " + cataloguePath.toStdString());
        if (large) {
            demo::writeLargeCatalogue(cataloguePath.toStdString(), *large, seed);
            std::printf("%s: %d games, %d first-level categories, %d sub-categories\n",
                        qPrintable(cataloguePath), large->games, large->firstLevel,
                        large->subCategories);
            return 0;
        }
        // The site is written from the same catalogue value as the file, so its pages match the
        // stored games.
        const demo::DemoCatalogue catalogue = demo::makeDemoCatalogue(seed);
        demo::writeCatalogue(cataloguePath.toStdString(), catalogue);
        demo::writeSite(parser.value(siteOption), catalogue);
        std::printf("%s: %zu games, %zu categories; site in %s\n", qPrintable(cataloguePath),
                    catalogue.games.size(), catalogue.categories.size(),
                    qPrintable(QDir(parser.value(siteOption)).absolutePath()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-demo-catalogue: %s\n", error.what());
        return 1;
    }
    return 0;
}
