// kelvar-imgbuild SRCDIR OUTDIR: builds the bitmaps and icons of the reader
// from the pixel-art sources (*.img) in SRCDIR.
#include <cstdio>
#include <string>

#include "tools/lib/image_build.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvar-imgbuild SRCDIR OUTDIR\n");
        return 2;
    }
    std::string error;
    int n = imgbuild::BuildImages(argv[1], argv[2], error);
    if (n < 0) {
        std::fprintf(stderr, "kelvar-imgbuild: %s\n", error.c_str());
        return 1;
    }
    std::printf("kelvar-imgbuild: %d files in %s\n", n, argv[2]);
    return 0;
}
