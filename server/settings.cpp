/*
 * Builds server Settings from command-line flags and environment variables, all driven by one
 * table. Each table entry pairs a flag and variable with help wording, default text and a parser.
 * parseCommandLine passes the table's names to options::readOptions, then feeds each returned
 * value through the matching entry into a default-constructed Settings. helpText walks the same
 * table, so the listed options and the parsed ones come from one place. Parsers throw
 * std::invalid_argument on bad input, applyOrThrow prefixes the value's source, and
 * parseCommandLine turns that into an error message with code 2 instead of Settings.
 */
#include "settings.h"

#include "api/clientaddress.h"
#include "optionreader.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace orvanel::server {
namespace {

// defaultText formats a value for help from a default Settings, or returns fixed wording where the
// default is decided elsewhere. apply parses the text, stores it, and throws std::invalid_argument
// when the text is refused.
struct SettingOption {
    const char* flag;
    const char* env;
    const char* valueName;
    std::string meaning;
    std::string (*defaultText)(const Settings&);
    void (*apply)(Settings&, const std::string&);
};

// The whole string must be a base-10 integer within [min, max]. from_chars takes a leading minus
// but no plus sign or spaces. Trailing text such as "10k" is refused because end must reach the
// end, and overflow gives result_out_of_range, which is refused too. An empty string fails to
// parse.
long long parseNumber(const std::string& text, long long min, long long max) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        throw std::invalid_argument("expects a whole number from " + std::to_string(min) + " to " +
                                    std::to_string(max));
    return value;
}

void applyListen(Settings& settings, const std::string& value) {
    // Splits at the last colon so the host may itself hold colons: "::1:8080" gives host "::1" and
    // port 8080. ":8080" is refused for its empty host, and "host:" fails in parseNumber. Port 0
    // passes.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw std::invalid_argument("expects HOST:PORT");
    settings.listenHost = value.substr(0, colon);
    settings.listenPort = static_cast<unsigned short>(parseNumber(value.substr(colon + 1), 0, 65535));
}

// "90s", "30m", "12h", "7d".
std::chrono::milliseconds parseAge(const std::string& text) {
    // The unit comes from the last character, and 'm' means minutes.
    static const std::pair<char, long long> units[] = {{'s', 1}, {'m', 60}, {'h', 3600}, {'d', 86400}};
    // The upper bound is 3650 days expressed in the chosen unit: for 'h' it is 3650 × 86400 / 3600
    // = 87600. "7d" becomes 604800 seconds, and "0d" or a bare "7" is refused.
    for (const auto& [unit, seconds] : units)
        if (!text.empty() && text.back() == unit)
            return std::chrono::seconds(
                parseNumber(text.substr(0, text.size() - 1), 1, 3650LL * 86400 / seconds) * seconds);
    throw std::invalid_argument("expects an age such as 90s, 30m, 12h or 7d");
}

void applyDatabase(Settings& settings, const std::string& value) {
    // Only the scheme prefix is checked, case-sensitively. The rest of the URI is stored
    // unchanged.
    if (!value.starts_with("postgresql://") && !value.starts_with("postgres://"))
        throw std::invalid_argument("expects a postgresql:// URI");
    settings.database = value;
}

int positive(const std::string& value) {
    // The shared range for counts that must be at least one: 1 to 100000.
    return static_cast<int>(parseNumber(value, 1, 100000));
}

const std::vector<SettingOption>& settingOptions() {
    // Built on the first call and kept for the process. The entry order is the order of the help
    // listing and also the index parseCommandLine maps values back through.
    static const std::vector<SettingOption> table = {
        {"--listen", "ORVANEL_LISTEN", "HOST:PORT", "address to listen on (port 0: any free port)",
         [](const Settings& s) { return s.listenHost + ":" + std::to_string(s.listenPort); }, applyListen},
        {"--data", "ORVANEL_DATA", "DIR",
         "directory of the SQLite database and the images (with --database: the image cache)",
         [](const Settings& s) { return s.dataDir; },
         [](Settings& s, const std::string& v) { s.dataDir = v; }},
        {"--database", "ORVANEL_DATABASE", "URL",
         "postgresql://... shares wallpapers, votes, jobs and images with other servers",
         [](const Settings&) { return std::string("SQLite in the data directory"); }, applyDatabase},
        {"--public-url", "ORVANEL_PUBLIC_URL", "URL", "base of the image addresses in answers",
         [](const Settings&) { return std::string("http:// + the listen address"); },
         [](Settings& s, const std::string& v) { s.publicUrl = v; }},
        {"--workers", "ORVANEL_WORKERS", "N", "render threads for generation jobs and seeding",
         [](const Settings& s) { return std::to_string(s.workers); },
         [](Settings& s, const std::string& v) { s.workers = static_cast<int>(parseNumber(v, 1, 64)); }},
        {"--io-threads", "ORVANEL_IO_THREADS", "N", "threads serving HTTP",
         [](const Settings&) { return std::string("one per core"); },
         [](Settings& s, const std::string& v) { s.ioThreads = static_cast<int>(parseNumber(v, 1, 256)); }},
        {"--seed-feed", "ORVANEL_SEED_FEED", "N", "generate N wallpapers into an empty feed at start-up",
         [](const Settings& s) { return std::to_string(s.seedFeed); },
         [](Settings& s, const std::string& v) { s.seedFeed = static_cast<int>(parseNumber(v, 0, 10000)); }},
        {"--queue-capacity", "ORVANEL_QUEUE_CAPACITY", "N", "queued generation jobs before 503",
         [](const Settings& s) { return std::to_string(s.queueCapacity); },
         [](Settings& s, const std::string& v) { s.queueCapacity = positive(v); }},
        {"--feed-limit", "ORVANEL_FEED_LIMIT", "N", "most wallpapers listed by /api/images",
         [](const Settings& s) { return std::to_string(s.feedLimit); },
         [](Settings& s, const std::string& v) { s.feedLimit = positive(v); }},
        {"--popular-page-size", "ORVANEL_POPULAR_PAGE_SIZE", "N", "wallpapers per /api/popular page",
         [](const Settings& s) { return std::to_string(s.popularPageSize); },
         [](Settings& s, const std::string& v) { s.popularPageSize = positive(v); }},
        {"--max-upload-bytes", "ORVANEL_MAX_UPLOAD_BYTES", "N", "largest upload body",
         [](const Settings& s) { return std::to_string(s.maxUploadBytes); },
         [](Settings& s, const std::string& v) {
             // Bounded by the limits constants rather than by the literals used elsewhere in this
             // table.
             s.maxUploadBytes = static_cast<std::size_t>(
                 parseNumber(v, limits::kMinUploadBytesSetting, limits::kMaxUploadBytesSetting));
         }},
        {"--max-connections", "ORVANEL_MAX_CONNECTIONS", "N",
         "open connections; more are closed at once (at most the descriptor limit minus " +
             std::to_string(limits::kReservedDescriptors) + ")",
         [](const Settings&) {
             // The real default depends on the descriptor limit, so help shows a description
             // instead of a number.
             return std::string("half the descriptor limit, at most ") +
                    std::to_string(limits::kDefaultMaxConnectionsCeiling);
         },
         [](Settings& s, const std::string& v) {
             // Accepts 1 to 1 << 24 = 16777216.
             s.maxConnections = static_cast<int>(parseNumber(v, 1, 1 << 24));
         }},
        {"--handler-threads", "ORVANEL_HANDLER_THREADS", "N",
         "threads running handlers that may take long (uploads, votes, database reads)",
         [](const Settings&) {
             return "one per core, at least " + std::to_string(limits::kMinDefaultHandlerThreads);
         },
         [](Settings& s, const std::string& v) {
             s.handlerThreads = static_cast<int>(parseNumber(v, 1, 256));
         }},
        {"--handler-queue", "ORVANEL_HANDLER_QUEUE", "N", "requests waiting for a handler thread before 503",
         [](const Settings& s) { return std::to_string(s.handlerQueue); },
         [](Settings& s, const std::string& v) {
             s.handlerQueue = static_cast<int>(parseNumber(v, 1, 100000));
         }},
        {"--trusted-proxy", "ORVANEL_TRUSTED_PROXY", "ADDRS",
         "proxies (comma-separated addresses or CIDR ranges) whose X-Forwarded-For names the client",
         [](const Settings&) { return std::string("none"); },
         [](Settings& s, const std::string& v) {
             TrustedProxies{v}; // refuses what is not an address or range
             // Only the raw text is kept. The parsed TrustedProxies serves just to validate it and
             // is discarded.
             s.trustedProxy = v;
         }},
        {"--job-lease-ms", "ORVANEL_JOB_LEASE_MS", "N",
         "a generation job whose server stops renewing its claim for this long is taken over",
         [](const Settings& s) { return std::to_string(s.jobLeaseMs); },
         [](Settings& s, const std::string& v) { s.jobLeaseMs = parseNumber(v, 300, 3600000); }},
        {"--max-jobs-per-client", "ORVANEL_MAX_JOBS_PER_CLIENT", "N",
         "generation jobs queued or processing for one client address before 429",
         [](const Settings& s) { return std::to_string(s.maxJobsPerClient); },
         [](Settings& s, const std::string& v) { s.maxJobsPerClient = positive(v); }},
        {"--client-rate", "ORVANEL_CLIENT_RATE", "N",
         "generations and uploads one client address may start a minute, also the burst (0: no limit)",
         [](const Settings& s) { return std::to_string(s.clientRatePerMinute); },
         [](Settings& s, const std::string& v) {
             // Unlike the positive() options, 0 passes here, which the help text gives as no
             // limit.
             s.clientRatePerMinute = static_cast<int>(parseNumber(v, 0, 100000));
         }},
        {"--retain-private", "ORVANEL_RETAIN_PRIVATE", "AGE",
         "age (N with s, m, h or d) after which jobs and unpublished generated wallpapers are deleted",
         [](const Settings& s) { return std::to_string(s.retainPrivate.count() / 86'400'000) + "d"; },
         [](Settings& s, const std::string& v) { s.retainPrivate = parseAge(v); }},
    };
    return table;
}

void applyOrThrow(const SettingOption& option, Settings& settings, const std::string& value,
                  const std::string& source) {
    try {
        // Wraps the parser's message with where the value came from and the value itself. For
        // example, "abc" for workers gives "<source> expects a whole number from 1 to 64, got
        // 'abc'".
        option.apply(settings, value);
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument(source + " " + error.what() + ", got '" + value + "'");
    }
}

} // namespace

std::string helpText() {
    std::ostringstream out;
    out << "Usage: orvanel-server [OPTIONS]\n"
           "       orvanel-server render ARGS...         render wallpapers to files (renderer tool)\n"
           "       orvanel-server contact-sheet ARGS...  render a sheet of samples (renderer tool)\n\n"
           "Serves the Orvanel backend: generation queue, feed, votes, popular list, uploads, images.\n"
           "Each option can also be set by its environment variable; the flag wins.\n\n";
    // Defaults shown in help come from a fresh Settings. The retention default prints in whole
    // days, rounded down.
    const Settings defaults;
    for (const auto& option : settingOptions()) {
        out << "  " << option.flag << " " << option.valueName << "\n      " << option.meaning << " ("
            << option.env << ", default: " << option.defaultText(defaults) << ")\n";
    }
    // --help is not in the table, so it is listed by hand after the table options.
    out << "  --help\n      show this text\n";
    return out.str();
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::function<std::optional<std::string>(const std::string&)>& getEnv) {
    // Built in table order, because the index recovered further down relies on it.
    std::vector<options::Option> names;
    for (const auto& option : settingOptions())
        names.push_back({option.flag, option.env});
    Settings settings;
    try {
        const auto reading = options::readOptions(arguments, names, getEnv);
        // Help returns no Settings and the help text, with code 0.
        if (reading.help)
            return {std::nullopt, helpText(), 0};
        // Each value points into names, so subtracting names.data() gives its table index. names
        // must therefore stay unchanged for this loop. Values apply in the order readOptions
        // returns them, and the first bad one ends parsing.
        for (const auto& [option, value, source] : reading.values)
            applyOrThrow(settingOptions()[std::size_t(option - names.data())], settings, value, source);
    } catch (const std::invalid_argument& error) {
        return {std::nullopt,
                std::string("orvanel-server: ") + error.what() + "\nTry 'orvanel-server --help'.\n", 2};
    }
    // Any option not given keeps the value from Settings' own defaults.
    return {settings, {}, 0};
}

} // namespace orvanel::server
