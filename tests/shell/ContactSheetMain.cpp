// contact_sheet OUT.png DIR: tiles the screenshots DIR holds (named SHAPE_NN_STAGE.png) into one
// picture, a row per shape, in the order of their names.
#include "shell/ContactSheet.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const std::string usage = "usage: contact_sheet OUT.png DIR\n"
                              "  Tiles the screenshots in DIR, named SHAPE_NN_STAGE.png, into OUT.png:\n"
                              "  one row per SHAPE, each picture captioned with the rest of its name.\n";
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << usage;
        return 0;
    }
    if (argc != 3) {
        std::cerr << usage;
        return 2;
    }
    const fs::path out = argv[1];
    std::vector<fs::path> pictures;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(argv[2], error)) {
        const fs::path& path = entry.path();
        if (path.extension() == ".png" && fs::absolute(path) != fs::absolute(out)) {
            pictures.push_back(path);
        }
    }
    if (error || pictures.empty()) {
        std::cerr << "contact_sheet: no screenshots in " << argv[2] << "\n";
        return 1;
    }
    std::sort(pictures.begin(), pictures.end());
    std::vector<ContactSheet::Shot> shots;
    for (const fs::path& path : pictures) {
        const std::string name = path.stem().string();
        const std::size_t cut = name.find('_');
        // The shape names the row; the caption is the rest: the order and the stage.
        const bool shaped = cut != std::string::npos;
        shots.push_back({path.string(), shaped ? name.substr(cut + 1) : name, shaped ? name.substr(0, cut) : name});
    }
    return ContactSheet::write(shots, std::string(CRIB_GAME_ASSETS) + "/fonts/Helvetica.ttf", out.string()) ? 0 : 1;
}
