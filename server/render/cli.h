// The renderer's operator commands, run by `orvanel-server render ...` and
// `orvanel-server contact-sheet ...`. Each takes the arguments after the command word and returns the
// process's exit status.
#pragma once

#include <string>
#include <vector>

namespace orvanel::render {

int runRenderCommand(const std::vector<std::string>& arguments);
int runContactSheetCommand(const std::vector<std::string>& arguments);

} // namespace orvanel::render
