// Writes FILE: a DLL whose module name and 2,000 function names are random
// bytes (1 to 40 of them, none zero), which in most code pages hold bytes
// with no character, lead bytes before bytes that cannot trail them and
// sequences cut short. 45-code-pages.sh dumps it natively and under Wine in
// every code page, and the two outputs must be the same.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "support/export_fixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_raw_names FILE\n");
        return 2;
    }
    std::mt19937 random(27);
    auto rawName = [&random](size_t longest) {
        std::string name(1 + random() % longest, '\0');
        for (char& byte : name) byte = static_cast<char>(1 + random() % 255);
        return name;
    };
    ExportTableSpec spec;
    spec.moduleName = rawName(20);
    for (uint16_t i = 0; i < 2000; ++i) {
        spec.functions.push_back(0x1100 + i);
        spec.names.push_back(rawName(40));
        spec.ordinals.push_back(i);
    }
    std::vector<uint8_t> bytes = MakeExportImage(spec).pe.bytes;
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
