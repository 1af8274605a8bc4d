// libFuzzer target for the scenario reader: any bytes as a scenario file, read line by line and
// each line checked into a step, as the runner meets a file it is given. None may crash, read
// out of bounds or leak; a line is either a step or an error that says why.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/ScenarioReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    ch::ScenarioReader::Step step;
    std::string error;
    for (;;) {
        const auto read = ch::ScenarioReader::readLine(in, line);
        if (read != ch::ScenarioReader::LineRead::line) {
            break;
        }
        error.clear();
        const bool ok = ch::ScenarioReader::parse(line, step, error);
        if (ok == !error.empty()) {
            std::abort();  // a step has no error, a refusal always one
        }
    }
    return 0;
}
