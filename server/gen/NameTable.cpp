// Writes the ranges of code points that a user name may not hold, from UnicodeData.txt: those
// of general category Cf (format: bidirectional controls, zero-width characters, the BOM), Co
// (private use), Cs (surrogates) and every code point the file does not list (unassigned,
// noncharacters). Each could make one row look like another.
//
// usage: ch_name_table UnicodeData.txt RefusedCodePoints.inc

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ch_name_table UnicodeData.txt OUTPUT\n";
        return 2;
    }
    std::ifstream data(argv[1]);
    if (!data) {
        std::cerr << "ch_name_table: cannot read " << argv[1] << "\n";
        return 1;
    }
    constexpr unsigned long kCodePoints = 0x110000;
    std::vector<bool> refused(kCodePoints, true);
    std::string line;
    unsigned long rangeFirst = 0;
    std::size_t listed = 0;
    while (std::getline(data, line)) {
        // code;name;category;...  A range is two lines, "<..., First>" and "<..., Last>".
        const auto first = line.find(';');
        const auto second = line.find(';', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const unsigned long code = std::stoul(line.substr(0, first), nullptr, 16);
        const std::string name = line.substr(first + 1, second - first - 1);
        const std::string category = line.substr(second + 1, 2);
        const bool allowed = category != "Cf" && category != "Co" && category != "Cs";
        if (name.ends_with(", First>")) {
            rangeFirst = code;
            continue;
        }
        const unsigned long from = name.ends_with(", Last>") ? rangeFirst : code;
        for (unsigned long c = from; c <= code && c < kCodePoints; ++c) {
            refused[c] = !allowed;
        }
        ++listed;
    }
    if (listed < 1000) {
        std::cerr << "ch_name_table: " << argv[1] << " lists too few code points\n";
        return 1;
    }
    std::ofstream out(argv[2]);
    out << "// Made by ch_name_table from " << argv[1] << "; do not edit.\n";
    std::size_t ranges = 0;
    for (unsigned long c = 0; c < kCodePoints;) {
        if (!refused[c]) {
            ++c;
            continue;
        }
        unsigned long last = c;
        while (last + 1 < kCodePoints && refused[last + 1]) {
            ++last;
        }
        char row[48];
        std::snprintf(row, sizeof row, "{0x%04lX, 0x%04lX},\n", c, last);
        out << row;
        ++ranges;
        c = last + 1;
    }
    if (!out) {
        std::cerr << "ch_name_table: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
