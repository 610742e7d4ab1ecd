// Builds the reader's bitmaps and icons from pixel-art text sources.
//
// A source file (resources/images/<name>.img) is read line by line:
//
//   # comment                 (also blank lines; both only outside pixel rows)
//   format bmp|ico            output kind; the output file is <name>.bmp or .ico
//   depth 1|4                 bits per pixel (an icon must be 4)
//   colour C RRGGBB           legend: character C is that colour; the palette
//                             takes the colours in the order they are declared
//   colour C none             C is transparent (icons only)
//   image W H                 then exactly H rows of exactly W legend characters
//
// A bitmap may have several images of equal height: they are joined left to
// right into one strip (the toolbar). An icon has one entry per image.
// Any fault is reported as "file:line: message" and nothing is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace imgbuild {

enum class ImageFormat { Bmp, Ico };

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;        // palette index per pixel, top row first
    std::vector<uint8_t> transparent;  // 1 where the pixel is transparent
};

struct ImageSource {
    std::string outputName;  // e.g. "toolbar114.bmp"
    ImageFormat format = ImageFormat::Bmp;
    int depth = 0;                  // 1 or 4
    std::vector<uint32_t> palette;  // 0xRRGGBB, in declaration order
    std::vector<PixelImage> images;
};

// Parses one source. stem names the output (stem + ".bmp"/".ico"); fileName
// is only used in messages. On failure returns false with error set to
// "fileName:line: message".
bool ParseImageSource(const std::string& text, const std::string& fileName, const std::string& stem,
                      ImageSource& out, std::string& error);

// Encodes a parsed bitmap source as a BMP file (strip of all its images).
std::vector<uint8_t> EncodeBmp(const ImageSource& source);
// Encodes a parsed icon source as an ICO file (one entry per image).
std::vector<uint8_t> EncodeIco(const ImageSource& source);

// Reads every *.img in srcDir and writes the built files into outDir (created
// when missing). All sources are checked before anything is written. Returns
// the number of files written, or -1 with error set.
int BuildImages(const std::string& srcDir, const std::string& outDir, std::string& error);

}  // namespace imgbuild
