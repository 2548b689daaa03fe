// The one reader of command-line options for orvanel-server and its tools: "--name value",
// "--name=value" and "-o value" alike, with values from ORVANEL_* environment variables underneath.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanel::options {

struct OptionError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

struct Option {
    std::string name; // as written on the command line: "--listen", "-o"
    std::string env;  // variable that sets it too; empty: none
};

struct OptionValue {
    const Option* option;
    std::string value;
    std::string source; // the flag or the variable, for error messages
};

struct Reading {
    bool help = false; // --help or -h was given: nothing else was read
    // Environment values first, then flags in command-line order: applied in turn, flags win.
    std::vector<OptionValue> values;
};

using GetEnv = std::function<std::optional<std::string>(const std::string&)>;

// Every option takes one value. Throws OptionError for an unknown option, a stray argument or a
// missing value, naming the culprit.
Reading readOptions(const std::vector<std::string>& arguments, const std::vector<Option>& options,
                    const GetEnv& getEnv = {});

// The process environment, for getEnv.
std::optional<std::string> processEnv(const std::string& name);

} // namespace orvanel::options
