/*
 * Splits standard input's text into lines and turns each line into at most one command; blank,
 * unknown or malformed lines give an empty list and no error.
 */
#include "SlaveCommand.h"

#include <cmath>
#include <sstream>

namespace qvplayer {

std::vector<SlaveCommand> parseSlaveLine(const std::string& line) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) return {};
    SlaveCommand command;
    if (name == "pause") {
        command.kind = SlaveCommand::Kind::Pause;
    } else if (name == "quit") {
        command.kind = SlaveCommand::Kind::Quit;
    } else if (name == "screenshot") {
        command.kind = SlaveCommand::Kind::Screenshot;
    } else if (name == "seek") {
        int type = 0;
        if (!(words >> command.value) || !std::isfinite(command.value)) return {};
        // A missing type means a relative seek, as does any type but 2: "seek -10" moves back by
        // 10, "seek 90 2" goes to 90.
        if (!(words >> type)) type = 0;
        command.kind = SlaveCommand::Kind::Seek;
        command.absolute = type == 2;
    } else if (name == "set_property") {
        std::string property;
        if (!(words >> property >> command.value) || !std::isfinite(command.value)) return {};
        if (property == "volume")
            command.kind = SlaveCommand::Kind::Volume;
        else if (property == "mute")
            command.kind = SlaveCommand::Kind::Mute;
        else
            return {};
    } else {
        return {};
    }
    return {command};
}

// Text without a line end stays in pending_ until the rest arrives. A "\r\n" pair yields the line
// and then an empty one, which parses to no command.
bool LineCollector::nextLine(std::string& line) {
    const std::size_t end = pending_.find_first_of("\r\n");
    if (end == std::string::npos) return false;
    line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return true;
}

}  // namespace qvplayer
