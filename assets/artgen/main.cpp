// Draws the game's art. Run by the build:
//   artgen generate ASSET_DIR
// and by people who want to look at it:
//   artgen --contact-sheet ASSET_DIR OUT.png
//   artgen --table ASSET_DIR OUT.png [WIDTH HEIGHT] [--plain]
//   artgen --menu ASSET_DIR OUT.png [WIDTH HEIGHT]
// and by the install rules, for the desktop icon:
//   artgen --icon OUT.png PIXELS
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Catalogue.h"
#include "ContactSheet.h"
#include "Fonts.h"
#include "IconArt.h"
#include "util/Version.h"

namespace {

int usage(std::FILE* out = stderr) {
    std::fprintf(out,
                 "usage: artgen generate ASSET_DIR\n"
                 "       artgen --contact-sheet ASSET_DIR OUT.png\n"
                 "       artgen --table ASSET_DIR OUT.png [WIDTH HEIGHT] [--plain]\n"
                 "       artgen --menu ASSET_DIR OUT.png [WIDTH HEIGHT]\n"
                 "       artgen --icon OUT.png PIXELS\n"
                 "       artgen --help | --version\n");
    return 2;
}

// SDL_image writes the JPEG back and reads it again for the proof pages.
class ImageLibrary {
public:
    ImageLibrary() { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG); }
    ~ImageLibrary() { IMG_Quit(); }
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        usage(stdout);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("artgen %s\n", kCribVersion);
        return 0;
    }
    if (argc < 3) {
        return usage();
    }
    const std::string mode = argv[1];
    const std::string root = argv[2];
    ImageLibrary images;
    if (!artgen::FontBook::getInst().load(ARTGEN_FONT_SERIF_BOLD, ARTGEN_FONT_SANS, ARTGEN_FONT_SANS_BOLD,
                                          ARTGEN_FONT_ROUNDED)) {
        return 1;
    }
    if (mode == "--icon" && argc == 4) {
        const int pixels = std::atoi(argv[3]);
        if (pixels < 16 || pixels > 1024) {
            return usage();
        }
        return artgen::IconArt::write(argv[2], pixels) ? 0 : 1;
    }
    if (mode == "generate") {
        return artgen::Catalogue::writeAll(root) ? 0 : 1;
    }
    if (mode == "--contact-sheet" && argc == 4) {
        return artgen::ContactSheet::sheet(root, argv[3]) ? 0 : 1;
    }
    if (mode == "--menu" && (argc == 4 || argc == 6)) {
        const int width = argc == 6 ? std::atoi(argv[4]) : 1280;
        const int height = argc == 6 ? std::atoi(argv[5]) : 720;
        if (width <= 0 || height <= 0) {
            return usage();
        }
        return artgen::ContactSheet::menu(root, argv[3], width, height) ? 0 : 1;
    }
    if (mode == "--table" && argc >= 4) {
        int width = 1280;
        int height = 720;
        bool busy = true;
        int next = 4;
        if (argc >= 6 && std::string(argv[4]) != "--plain") {
            width = std::atoi(argv[4]);
            height = std::atoi(argv[5]);
            next = 6;
        }
        if (next < argc && std::string(argv[next]) == "--plain") {
            busy = false;
        }
        if (width <= 0 || height <= 0) {
            return usage();
        }
        return artgen::ContactSheet::table(root, argv[3], width, height, busy) ? 0 : 1;
    }
    return usage();
}
