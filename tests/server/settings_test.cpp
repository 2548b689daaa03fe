// The command line: flags over environment variables, every setting documented, bad values refused.
#include "optionreader.h"
#include "settings.h"

#include <gtest/gtest.h>
#include <map>

namespace orvanel::server {
namespace {

// Wraps parseCommandLine with a lookup over the given map, so tests never read the real process
// environment; a name missing from the map yields nullopt.
CommandLine parse(const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& env = {}) {
    // The lookup captures env by reference, so it is only valid while this call runs.
    return parseCommandLine(arguments, [&](const std::string& name) -> std::optional<std::string> {
        const auto found = env.find(name);
        return found == env.end() ? std::nullopt : std::optional(found->second);
    });
}

// In this trace, the listen flag overrides its variable, the data directory comes only from the
// environment, and "--workers=3" in the equals form beats ORVANEL_WORKERS=5.
TEST(CommandLine, FlagsWinOverTheEnvironment) {
    const auto line =
        parse({"--listen", "0.0.0.0:9000", "--workers=3", "--seed-feed", "24"},
              {{"ORVANEL_LISTEN", "127.0.0.1:1"}, {"ORVANEL_DATA", "/tmp/x"}, {"ORVANEL_WORKERS", "5"}});
    ASSERT_TRUE(line.settings);
    EXPECT_EQ(line.settings->listenHost, "0.0.0.0");
    EXPECT_EQ(line.settings->listenPort, 9000);
    EXPECT_EQ(line.settings->dataDir, "/tmp/x");
    EXPECT_EQ(line.settings->workers, 3);
    EXPECT_EQ(line.settings->seedFeed, 24);
    // The settings given by neither flags nor variables keep their defaults; the upload limit is
    // 25 × 1024 × 1024 = 26,214,400 bytes.
    EXPECT_EQ(line.settings->feedLimit, 500);
    EXPECT_EQ(line.settings->popularPageSize, 24);
    EXPECT_EQ(line.settings->maxUploadBytes, 25u * 1024 * 1024);
}

// Help produces no settings and exit status 0; its text is in output instead.
TEST(CommandLine, HelpNamesEveryFlagAndVariable) {
    const auto line = parse({"--help"});
    EXPECT_FALSE(line.settings);
    EXPECT_EQ(line.exitStatus, 0);
    for (const char* word :
         {"--listen", "ORVANEL_LISTEN", "--data", "ORVANEL_DATA", "--public-url", "ORVANEL_PUBLIC_URL",
          "--workers", "ORVANEL_WORKERS", "--seed-feed", "ORVANEL_SEED_FEED", "--trusted-proxy",
          "ORVANEL_TRUSTED_PROXY", "render", "contact-sheet", "127.0.0.1:8080"})
        EXPECT_NE(line.output.find(word), std::string::npos) << word;
}

// Each refused case ends with no settings, exit status 2 and text that points at --help.
TEST(CommandLine, RefusesUnknownFlagsAndBadValues) {
    // In order: an unknown flag, a flag with no value, zero workers, a non-numeric count, a listen
    // address without a port, a port above 65535, and a negative seed-feed count.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},           {"--workers"},        {"--workers", "0"},
        {"--workers", "two"},  {"--listen", "8080"}, {"--listen", "host:99999"},
        {"--seed-feed", "-1"},
    };
    for (const auto& arguments : cases) {
        const auto line = parse(arguments);
        EXPECT_FALSE(line.settings) << arguments[0];
        EXPECT_EQ(line.exitStatus, 2);
        EXPECT_NE(line.output.find("--help"), std::string::npos);
    }
    // A bad value from the environment alone, with no flags at all, is refused just the same.
    EXPECT_FALSE(parse({}, {{"ORVANEL_WORKERS", "many"}}).settings);
}

} // namespace
} // namespace orvanel::server

namespace orvanel::options {
namespace {

// The reader both the server and the renderer's tools use: the same spellings mean the same thing.
TEST(OptionReader, ReadsBothSpellingsEnvironmentFirstAndNamesTheCulprit) {
    // Only --seed is tied to an environment variable here.
    const std::vector<Option> known = {{"--seed", "ORVANEL_TEST_SEED"}, {"--size", ""}, {"-o", ""}};
    const auto env = [](const std::string& name) -> std::optional<std::string> {
        return name == "ORVANEL_TEST_SEED" ? std::optional<std::string>("7") : std::nullopt;
    };
    // In the expected trace, the variable's value comes first with the variable as its source,
    // then each flag in argument order. Repeated --seed values are all kept, and a separate value
    // containing '=' such as "a=b.png" or "x=1" stays whole.
    const auto reading =
        readOptions({"--seed=9", "--size", "4x4", "-o", "a=b.png", "--seed", "x=1"}, known, env);
    ASSERT_FALSE(reading.help);
    std::vector<std::string> seen;
    // Each reading carries the option, its value and where it came from; the three are joined with
    // "|" for one comparison.
    for (const auto& [option, value, source] : reading.values)
        seen.push_back(source + "|" + option->name + "|" + value);
    EXPECT_EQ(seen, (std::vector<std::string>{"ORVANEL_TEST_SEED|--seed|7", "--seed|--seed|9",
                                              "--size|--size|4x4", "-o|-o|a=b.png", "--seed|--seed|x=1"}));
    // -h after valid options still asks for help.
    EXPECT_TRUE(readOptions({"--seed", "1", "-h"}, known).help);

    // Errors quote the whole argument as given. The equals form is not accepted for "-o", and a
    // trailing --size with nothing after it lacks a value.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--bogus=1"}, "unknown option '--bogus=1'"},
        {{"stray"}, "unknown option 'stray'"},
        {{"-o=x"}, "unknown option '-o=x'"},
        {{"--size"}, "--size needs a value"},
    };
    for (const auto& [arguments, message] : refused) {
        // readOptions reports refusal by throwing OptionError; returning normally counts as a
        // failure of the case.
        try {
            readOptions(arguments, known);
            ADD_FAILURE() << arguments[0] << " was accepted";
        } catch (const OptionError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

} // namespace
} // namespace orvanel::options
