/*
 * Checks the image builder at two levels. Three tests pass source text through ParseImageSource
 * into an ImageSource, then through EncodeBmp or EncodeIco, and compare the resulting bytes at
 * fixed header, palette and pixel offsets. The other two run BuildImages from a source folder to
 * an output folder, once per malformed source and once over the real resource images.
 * Little-endian readers and a pixel decoder written here do the checking, so the encoder's output
 * is not judged by its own code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lib/image_build.h"

namespace fs = std::filesystem;

namespace {

// Little-endian read with no bounds check, so a caller must know that at + 3 is inside the buffer.
// Each byte is widened to unsigned before its shift; as a promoted int, a top byte of 0x80 or more
// would shift into the sign bit.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

// A file that cannot be opened gives an empty vector, not an error, so check the size before
// reading at an offset.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        path_ =
            fs::temp_directory_path() / ("kelvar_imgbuild_" + tag + "_" +
                                         std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        // Clears what an earlier run with the same tag and seed may have left. Only src is
        // created: the bad-source test relies on out being absent until BuildImages makes it.
        fs::remove_all(path_);
        fs::create_directories(path_ / "src");
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path src() const { return path_ / "src"; }
    fs::path out() const { return path_ / "out"; }
    void Write(const std::string& name, const std::string& text) const {
        // Binary mode keeps line endings as given, and a second write under the same name replaces
        // the first. The temporary stream closes at the end of the statement, so the text is on
        // disk before a build reads it.
        std::ofstream(src() / name, std::ios::binary) << text;
    }

private:
    fs::path path_;
};

// Palette index of pixel (x, y) (top row 0) of a bottom-up BMP.
unsigned BmpPixel(const std::vector<uint8_t>& b, int x, int y) {
    uint32_t off = U32(b, 10);
    int width = int(U32(b, 18)), height = int(U32(b, 22));
    int depth = U16(b, 28);
    // Rows are padded to whole 32-bit units: 9 pixels at depth 1 give (9 + 31) / 32 * 4 = 4 bytes,
    // 154 pixels give 20.
    int rowBytes = ((width * depth + 31) / 32) * 4;
    size_t at = off + size_t(height - 1 - y) * size_t(rowBytes) + size_t(x * depth / 8);
    // The leftmost pixel sits in the highest bits. At depth 4, x = 1 gives shift 0, the low
    // nibble; at depth 1, x = 8 gives shift 7 in the second byte. This holds for depths where a
    // pixel never crosses a byte, such as 1 and 4.
    int shift = 8 - depth - (x * depth) % 8;
    return (b[at] >> shift) & ((1u << depth) - 1);
}

TEST(ImgBuild, StripBitmapHeaderPaletteAndPixels) {
    // The second image uses CRLF line ends and follows a blank line, so both must be accepted
    // without adding pixels or rows.
    const std::string text =
        "# two images joined\n"
        "format bmp\ndepth 4\n"
        "colour . c0c0c0\ncolour k 000000\ncolour R ff0000\n"
        "image 3 2\n"
        "k..\n"
        "..R\n"
        "\n"
        "image 2 2\r\n"
        "RR\r\n"
        "kk\r\n";
    imgbuild::ImageSource src;
    std::string error;
    ASSERT_TRUE(imgbuild::ParseImageSource(text, "t.img", "t", src, error)) << error;
    EXPECT_EQ(src.outputName, "t.bmp");
    std::vector<uint8_t> b = imgbuild::EncodeBmp(src);
    // Stops the test before the unchecked reads below; 54 header bytes plus 16 palette entries of
    // 4 bytes.
    ASSERT_GE(b.size(), 54u + 64u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 10), 14u + 40u + 64u);
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), 5u);  // 3 + 2 side by side
    EXPECT_EQ(U32(b, 22), 2u);
    EXPECT_EQ(U16(b, 26), 1);
    EXPECT_EQ(U16(b, 28), 4);
    EXPECT_EQ(U32(b, 30), 0u);
    EXPECT_EQ(U32(b, 34), 8u);  // two rows of 4 bytes
    // Palette in declaration order as B, G, R, 0; padded with black.
    const uint8_t firstThree[] = {0xC0, 0xC0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0};
    EXPECT_TRUE(std::equal(firstThree, firstThree + 12, b.begin() + 54));
    EXPECT_EQ(U32(b, 54 + 4 * 15), 0u);
    // Indices follow declaration order: '.' is 0, k is 1, R is 2. The top row joins "k.." and "RR"
    // into 1 0 0 2 2.
    const unsigned want[2][5] = {{1, 0, 0, 2, 2}, {0, 0, 2, 1, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(BmpPixel(b, x, y), want[y][x]) << x << "," << y;
}

TEST(ImgBuild, MonochromeRowsArePaddedToFourBytes) {
    const std::string text =
        "format bmp\ndepth 1\ncolour k 000000\ncolour . ffffff\nimage 9 2\nk.......k\n.kkkkkkk.\n";
    imgbuild::ImageSource src;
    std::string error;
    ASSERT_TRUE(imgbuild::ParseImageSource(text, "m.img", "m", src, error)) << error;
    std::vector<uint8_t> b = imgbuild::EncodeBmp(src);
    // Depth 1 has a two-entry palette, so pixels start at 14 + 40 + 8 = 62.
    EXPECT_EQ(U32(b, 10), 62u);
    EXPECT_EQ(b.size(), 62u + 8u);
    EXPECT_EQ(U32(b, 58), 0x00FFFFFFu);  // white second
    // Bottom row first: .kkkkkkk. = 1 0000000 1 -> 0x80 0x80; top: k.......k = 0 1111111 0.
    const uint8_t rows[] = {0x80, 0x80, 0, 0, 0x7F, 0x00, 0, 0};
    EXPECT_TRUE(std::equal(rows, rows + 8, b.begin() + 62));
}

TEST(ImgBuild, IconEntriesMaskAndTransparentBlack) {
    const std::string text =
        "format ico\ndepth 4\ncolour _ none\ncolour w ffffff\n"
        "image 2 2\n_w\nw_\n"
        "image 1 1\nw\n";
    imgbuild::ImageSource src;
    std::string error;
    ASSERT_TRUE(imgbuild::ParseImageSource(text, "i.img", "i", src, error)) << error;
    EXPECT_EQ(src.outputName, "i.ico");
    // The 'none' colour takes no palette slot: w is index 0 and the added black is index 1.
    // Transparent pixels need black because, where the mask bit is 1, the colour is XORed onto the
    // screen and only zero leaves it unchanged.
    ASSERT_EQ(src.palette.size(), 2u);  // black appended for the transparent pixels
    EXPECT_EQ(src.palette[1], 0u);
    std::vector<uint8_t> b = imgbuild::EncodeIco(src);
    EXPECT_EQ(U16(b, 0), 0);
    EXPECT_EQ(U16(b, 2), 1);
    EXPECT_EQ(U16(b, 4), 2);
    // First directory entry: 2 x 2, 16 colours, 1 plane, 4 bits.
    EXPECT_EQ(b[6], 2);
    EXPECT_EQ(b[7], 2);
    EXPECT_EQ(b[8], 16);
    EXPECT_EQ(U16(b, 10), 1);
    EXPECT_EQ(U16(b, 12), 4);
    uint32_t size0 = U32(b, 14), off0 = U32(b, 18);
    // The pixel data follows the 6-byte header and two 16-byte directory entries, at 38.
    EXPECT_EQ(off0, 6u + 2 * 16u);
    // Info header, 16-colour palette, then two 4-byte rows each for colour and mask.
    EXPECT_EQ(size0, 40u + 64u + 8u + 8u);
    EXPECT_EQ(U32(b, 16 + 18), off0 + size0);
    EXPECT_EQ(U32(b, off0 + 8), 4u);  // height doubled for colour + mask
    EXPECT_EQ(U32(b, off0 + 20), 16u);
    size_t xorAt = off0 + 40 + 64, andAt = xorAt + 8;
    // Bottom row "w_": colour 0 (white) then black (1); mask 0 then 1.
    EXPECT_EQ(b[xorAt], 0x01);
    EXPECT_EQ(b[andAt], 0x40);
    EXPECT_EQ(b[xorAt + 4], 0x10);
    EXPECT_EQ(b[andAt + 4], 0x80);
    // The second entry's offset plus its size must reach the end exactly, with no trailing bytes.
    EXPECT_EQ(b.size(), size_t(U32(b, 34) + U32(b, 30)));
}

TEST(ImgBuild, BadSourcesNameFileAndLineAndWriteNothing) {
    const std::string head = "format bmp\ndepth 1\ncolour k 000000\ncolour . ffffff\n";
    struct Case {
        std::string text;
        std::string message;  // expected start after "bad.img:"
    } cases[] = {
        {head + "image 3 2\nk.k\nk.\n", "7: row has 2 pixels, expected 3"},
        {head + "image 3 2\nk.k\nkx.\n", "7: column 2: 'x' is not in the legend"},
        {head + "image 3 3\nk.k\n", "6: image at line 5 has 1 of 3 rows"},
        {head + "colour r ff0000\n", "5: more than 2 colours for depth 1"},
        {head + "colour k 111111\n", "5: legend character 'k' declared twice"},
        {"format bmp\ndepth 4\ncolour q 12345g\n", "3: colour must be RRGGBB hex or 'none'"},
        {"format png\n", "1: unknown format 'png' (bmp or ico)"},
        {"depth 3\n", "1: depth must be 1 or 4"},
        {"format bmp\nimage 2 2\n", "2: image before depth"},
        {"format bmp\ndepth 1\nframe 1\n", "3: unknown directive 'frame'"},
        {head + "image 0 4\n", "5: image size must be 1..1024"},
        {head + "image 2 1\nkk\nimage 2 2\nkk\nkk\n", "7: strip images must all be 1 high"},
        {head, "4: no image"},
        {"format bmp\ndepth 1\ncolour _ none\n", "3: transparent colour is for icons only"},
        {"format ico\ndepth 1\ncolour k 000000\nimage 1 1\nk\n", "4: icons are built with depth 4"},
    };
    TempDir dir("bad");
    // A valid source beside the bad one shows that a single error holds back the whole folder's
    // output, not just the faulty image.
    dir.Write("good.img", head + "image 1 1\nk\n");
    for (const Case& c : cases) {
        dir.Write("bad.img", c.text);
        std::string error;
        EXPECT_EQ(imgbuild::BuildImages(dir.src().string(), dir.out().string(), error), -1);
        // The message must match in full, including the path as the filesystem library joins it.
        std::string want = (dir.src() / "bad.img").string() + ":" + c.message;
        EXPECT_EQ(error, want);
        EXPECT_FALSE(fs::exists(dir.out())) << "something was written for: " << c.message;
    }
}

TEST(ImgBuild, ShippedSourcesBuildTheResourceImages) {
    TempDir dir("shipped");
    std::string error;
    // Seven is the six bitmaps listed below plus one icon. A failed build ends the test here,
    // before any output is read.
    ASSERT_EQ(imgbuild::BuildImages(std::string(KELVAR_SOURCE_DIR) + "/resources/images", dir.out().string(),
                                    error),
              7)
        << error;
    struct Want {
        const char* name;
        uint32_t width, height;
        uint16_t depth;
    } bitmaps[] = {
        {"toolbar114.bmp", 96, 16, 4}, {"logo113.bmp", 29, 33, 1}, {"marker201.bmp", 9, 9, 1},
        {"marker202.bmp", 9, 9, 1},    {"marker203.bmp", 9, 9, 1},  {"keyboard119.bmp", 154, 95, 1},
    };
    for (const Want& w : bitmaps) {
        std::vector<uint8_t> b = ReadAll(dir.out() / w.name);
        ASSERT_GE(b.size(), 54u) << w.name;
        EXPECT_EQ(U32(b, 18), w.width) << w.name;
        EXPECT_EQ(U32(b, 22), w.height) << w.name;
        EXPECT_EQ(U16(b, 28), w.depth) << w.name;
        EXPECT_EQ(U32(b, 2), b.size()) << w.name;
    }
    // The markers: black frame, white inside; plus / minus / page differ at the centre column.
    std::vector<uint8_t> plus = ReadAll(dir.out() / "marker201.bmp"),
                         minus = ReadAll(dir.out() / "marker202.bmp");
    EXPECT_EQ(U32(plus, 54), 0u);           // index 0 black
    EXPECT_EQ(U32(plus, 58), 0x00FFFFFFu);  // index 1 white
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(BmpPixel(plus, i, 0), 0u);
        EXPECT_EQ(BmpPixel(plus, 0, i), 0u);
        EXPECT_EQ(BmpPixel(plus, 8, i), 0u);
    }
    // (4, 2) lies on the upright stroke, black in the plus and white in the minus; (2, 4) lies on
    // the crossbar both share.
    EXPECT_EQ(BmpPixel(plus, 4, 2), 0u);
    EXPECT_EQ(BmpPixel(minus, 4, 2), 1u);
    EXPECT_EQ(BmpPixel(plus, 2, 4), 0u);
    EXPECT_EQ(BmpPixel(minus, 2, 4), 0u);
    // The toolbar background is the button face grey.
    std::vector<uint8_t> bar = ReadAll(dir.out() / "toolbar114.bmp");
    // Looks the colour up through the corner pixel's index, so the check does not depend on where
    // grey stands in the palette.
    EXPECT_EQ(U32(bar, 54 + 4 * BmpPixel(bar, 0, 0)), 0x00C0C0C0u);

    std::vector<uint8_t> icon = ReadAll(dir.out() / "icon101.ico");
    // Covers the header and both directory entries, 6 + 2 * 16 bytes. The second entry starts at
    // 22, so its width is there and its bit depth at 28.
    ASSERT_GE(icon.size(), 38u);
    EXPECT_EQ(U16(icon, 4), 2);
    EXPECT_EQ(icon[6], 32);
    EXPECT_EQ(icon[22], 16);
    EXPECT_EQ(U16(icon, 12), 4);
    EXPECT_EQ(U16(icon, 28), 4);
}

}  // namespace
