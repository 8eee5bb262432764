#include "cddrives.h"

#include <fstream>
#include <sstream>

std::vector<std::string> parseCdromInfo(std::string_view content) {
    std::vector<std::string> drives;
    std::istringstream lines{std::string(content)};
    std::string line;
    constexpr std::string_view kLabel = "drive name:";
    while (std::getline(lines, line)) {
        if (line.compare(0, kLabel.size(), kLabel) != 0) continue;
        std::istringstream words(line.substr(kLabel.size()));
        std::string name;
        while (words >> name)
            if (name.find('/') == std::string::npos && name != "." && name != "..")
                drives.push_back("/dev/" + name);
        break;
    }
    return drives;
}

std::vector<std::string> listCdDrives(const std::string& infoPath) {
    std::ifstream file(infoPath);
    if (!file) return {};
    std::stringstream content;
    content << file.rdbuf();
    return parseCdromInfo(content.str());
}
