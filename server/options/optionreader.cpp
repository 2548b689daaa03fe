/*
 * Turns arguments and environment variables into one ordered list of option values. A help word
 * anywhere returns at once with nothing else read. Otherwise each option that names a variable is
 * looked up through getEnv first, and then the arguments are read left to right. Applied in order,
 * the later entries override the earlier ones.
 */
#include "optionreader.h"

#include <cstdlib>

namespace orvanel::options {

Reading readOptions(const std::vector<std::string>& arguments, const std::vector<Option>& options,
                    const GetEnv& getEnv) {
    Reading reading;
    for (const auto& word : arguments)
        if (word == "--help" || word == "-h") {
            reading.help = true;
            return reading;
        }
    if (getEnv)
        for (const auto& option : options)
            if (!option.env.empty())
                if (auto value = getEnv(option.env))
                    reading.values.push_back({&option, std::move(*value), option.env});
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // Only words starting with "--" are split at '='. For example, "--size=10x20" gives the
        // name "--size" and the value "10x20", while "-o=x" is looked up whole and rejected as
        // unknown.
        const auto equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        const Option* match = nullptr;
        for (const auto& option : options)
            if (option.name == name)
                match = &option;
        // A stray word such as "foo" ends up here too, because it is looked up as an option name.
        if (!match)
            throw OptionError("unknown option '" + word + "'");
        if (equals != std::string::npos)
            reading.values.push_back({match, word.substr(equals + 1), name});
        else if (i + 1 < arguments.size())
            reading.values.push_back({match, arguments[++i], name});
        else
            throw OptionError(name + " needs a value");
    }
    return reading;
}

std::optional<std::string> processEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace orvanel::options
