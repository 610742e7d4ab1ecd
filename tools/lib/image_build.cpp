/*
 * Builds Windows BMP and ICO files from text sources in which each pixel is one character. A whole
 * folder is parsed and encoded in memory first, and writing starts only once every source has
 * succeeded. Parsing goes line by line and depends on order: format and depth must come before an
 * image, and its pixels can use only the legend characters declared above it. The images of a BMP
 * source are joined side by side into one strip, while those of an icon source become separate
 * entries, each with a transparency mask. Both encoders share the helpers for header, palette and
 * rows, whose sizes must agree with the offsets the encoders compute.
 */
#include "tools/lib/image_build.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace imgbuild {
namespace {

constexpr int kMaxBmpSide = 1024;
constexpr int kMaxStripWidth = 4096;
constexpr int kMaxIcoSide = 256;
constexpr uint32_t kBlack = 0x000000;

// State of one legend character. A transparent one takes no palette entry, so its index has no
// meaning until the parser's last step points such pixels at black.
struct Legend {
    bool used = false;
    bool transparent = false;
    uint8_t index = 0;
};

// Writes the low byte first whatever the host's byte order, as both file formats require: 0x1234
// becomes 34 12.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Rows are padded to a multiple of four bytes. At width 17 and depth 4 there are 68 bits, (68 +
// 31) / 32 = 3 words, so 12 bytes.
int RowBytes(int width, int depth) {
    return ((width * depth + 31) / 32) * 4;
}

// Stripping '\r' matters because files are read in binary mode, which leaves it at the end of each
// line with Windows line ends.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Accepts digits only, so a sign is refused, and at most six of them, so v stays within 999999 and
// cannot overflow. v may be partly filled on failure.
bool ParseInt(const std::string& s, int& v) {
    if (s.empty() || s.size() > 6) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

// Red ends up in the high byte: "FF8000" gives 0xFF8000. PutPalette relies on this when it writes
// the lowest byte, blue, first.
bool ParseHexColour(const std::string& s, uint32_t& v) {
    if (s.size() != 6) return false;
    v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + uint32_t(d);
    }
    return true;
}

// Palette bytes (B, G, R, 0), padded with black to 2^depth entries.
void PutPalette(std::vector<uint8_t>& b, const ImageSource& s) {
    // The entry count is fixed by the depth and not by the colours declared. Depth 4 gives 16
    // entries or 64 bytes, which is what EncodeBmp assumes in its pixel offset.
    int n = 1 << s.depth;
    for (int i = 0; i < n; ++i) {
        uint32_t c = i < int(s.palette.size()) ? s.palette[i] : kBlack;
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        b.push_back(0);
    }
}

void PutInfoHeader(std::vector<uint8_t>& b, int width, int height, int depth, uint32_t sizeImage) {
    Put32(b, 40);
    Put32(b, uint32_t(width));
    // A positive height declares rows stored bottom-up, the order PutRows writes them in.
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, uint16_t(depth));
    Put32(b, 0);  // BI_RGB
    Put32(b, sizeImage);
    // Both resolutions, then the colours used and important. Zero colours used means a full
    // palette of 2^depth entries, as PutPalette writes.
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
}

// Packs rows bottom-up at the given depth; value(x, y) gives each pixel.
template <typename F>
void PutRows(std::vector<uint8_t>& b, int width, int height, int depth, F value) {
    int rowBytes = RowBytes(width, depth);
    for (int y = height - 1; y >= 0; --y) {
        // Each row must start zeroed, since pixels are ORed in and the padding bytes are left as
        // they are.
        std::vector<uint8_t> row(size_t(rowBytes), 0);
        for (int x = 0; x < width; ++x) {
            // The mask keeps a value wider than the depth from spilling into neighbouring pixels.
            unsigned v = value(x, y) & ((1u << depth) - 1);
            int bit = x * depth;
            // The leftmost pixel takes the highest bits. At depth 4, x = 0 shifts by 4 and x = 1
            // by 0; at depth 1, x = 3 shifts by 4. This holds for depths that divide 8, where no
            // pixel crosses a byte.
            row[size_t(bit / 8)] |= uint8_t(v << (8 - depth - bit % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
}

bool ReadFile(const std::filesystem::path& p, std::string& text) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return !in.bad();
}

}  // namespace

// On failure out may be partly filled and error holds "file:line: message". stem becomes the
// output name, with the extension taken from the format.
bool ParseImageSource(const std::string& text, const std::string& fileName, const std::string& stem,
                      ImageSource& out, std::string& error) {
    out = ImageSource();
    // Indexed by character code. The colour directive accepts only '!'..'~' and the pixel loop
    // refuses bytes from 128 up, which keeps each index in range.
    Legend legend[128];
    bool haveFormat = false;
    bool transparentDeclared = false;
    int lineNo = 0;
    std::istringstream in(text);
    std::string line;

    auto fail = [&](int at, const std::string& msg) {
        error = fileName + ":" + std::to_string(at) + ": " + msg;
        return false;
    };

    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = Trim(line);
        // Comments and blank lines are skipped only between directives. Pixel rows are read
        // further down, so '#' can still serve as a legend character.
        if (t.empty() || t[0] == '#') continue;
        std::istringstream words(t);
        std::string key, a, b, extra;
        // The fourth word is read only to detect a surplus. Missing words stay empty and fail in
        // the checks of each directive.
        words >> key >> a >> b >> extra;
        if (!extra.empty()) return fail(lineNo, "too many words after '" + key + "'");

        if (key == "format") {
            if (haveFormat) return fail(lineNo, "format given twice");
            if (a == "bmp")
                out.format = ImageFormat::Bmp;
            else if (a == "ico")
                out.format = ImageFormat::Ico;
            else
                return fail(lineNo, "unknown format '" + a + "' (bmp or ico)");
            if (!b.empty()) return fail(lineNo, "too many words after 'format'");
            haveFormat = true;
        } else if (key == "depth") {
            // Zero depth stands for "not given yet", here and in the checks under colour and
            // image.
            if (out.depth) return fail(lineNo, "depth given twice");
            if (a == "1")
                out.depth = 1;
            else if (a == "4")
                out.depth = 4;
            else
                return fail(lineNo, "depth must be 1 or 4");
            if (!b.empty()) return fail(lineNo, "too many words after 'depth'");
        } else if (key == "colour") {
            if (!out.depth) return fail(lineNo, "colour before depth");
            // Bytes above 127 are caught whether char is signed or not: they are either negative,
            // and so below ' ', or greater than '~'.
            if (a.size() != 1 || a[0] <= ' ' || a[0] > '~')
                return fail(lineNo, "a legend entry is one printable character");
            Legend& e = legend[uint8_t(a[0])];
            if (e.used) return fail(lineNo, "legend character '" + a + "' declared twice");
            if (b == "none") {
                if (out.format != ImageFormat::Ico || !haveFormat)
                    return fail(lineNo, "transparent colour is for icons only");
                e.used = e.transparent = true;
                transparentDeclared = true;
            } else {
                uint32_t c;
                if (!ParseHexColour(b, c)) return fail(lineNo, "colour must be RRGGBB hex or 'none'");
                // Depth 1 leaves room for 2 colours and depth 4 for 16, so an index always fits
                // its pixel bits. The same colour under two characters uses two entries.
                if (int(out.palette.size()) >= (1 << out.depth))
                    return fail(lineNo, "more than " + std::to_string(1 << out.depth) +
                                            " colours for depth " + std::to_string(out.depth));
                e.used = true;
                e.index = uint8_t(out.palette.size());
                out.palette.push_back(c);
            }
        } else if (key == "image") {
            if (!haveFormat) return fail(lineNo, "image before format");
            if (!out.depth) return fail(lineNo, "image before depth");
            if (out.format == ImageFormat::Ico && out.depth != 4)
                return fail(lineNo, "icons are built with depth 4");
            int w, h;
            if (!ParseInt(a, w) || !ParseInt(b, h)) return fail(lineNo, "image needs a width and a height");
            int maxSide = out.format == ImageFormat::Ico ? kMaxIcoSide : kMaxBmpSide;
            if (w < 1 || h < 1 || w > maxSide || h > maxSide)
                return fail(lineNo, "image size must be 1.." + std::to_string(maxSide));
            // The first image sets the height of the strip. After four images 1000 wide, one of
            // width 97 makes 4097 and is refused, although each is within the limit for a single
            // image.
            if (out.format == ImageFormat::Bmp && !out.images.empty()) {
                if (h != out.images[0].height)
                    return fail(lineNo,
                                "strip images must all be " + std::to_string(out.images[0].height) + " high");
                int total = w;
                for (const PixelImage& im : out.images) total += im.width;
                if (total > kMaxStripWidth)
                    return fail(lineNo, "strip wider than " + std::to_string(kMaxStripWidth));
            }
            // lineNo moves on with each row, so the line of the directive is kept for the message
            // about missing rows.
            int headerLine = lineNo;
            PixelImage im;
            im.width = w;
            im.height = h;
            im.index.assign(size_t(w) * size_t(h), 0);
            im.transparent.assign(size_t(w) * size_t(h), 0);
            // Rows are taken straight from the stream, so exactly h lines belong to the image, and
            // a blank or '#' line among them counts as a row.
            for (int y = 0; y < h; ++y) {
                if (!std::getline(in, line))
                    return fail(lineNo, "image at line " + std::to_string(headerLine) + " has " +
                                            std::to_string(y) + " of " + std::to_string(h) + " rows");
                ++lineNo;
                // Only trailing blanks are cut. A leading space counts as a pixel and cannot be in
                // the legend, so an indented row is an error.
                size_t end = line.find_last_not_of(" \t\r");
                std::string row = end == std::string::npos ? "" : line.substr(0, end + 1);
                if (int(row.size()) != w)
                    return fail(lineNo, "row has " + std::to_string(row.size()) + " pixels, expected " +
                                            std::to_string(w));
                for (int x = 0; x < w; ++x) {
                    unsigned char c = uint8_t(row[size_t(x)]);
                    if (c >= 128 || !legend[c].used)
                        return fail(lineNo, "column " + std::to_string(x + 1) + ": '" +
                                                std::string(1, char(c)) + "' is not in the legend");
                    size_t at = size_t(y) * size_t(w) + size_t(x);
                    im.index[at] = legend[c].index;
                    im.transparent[at] = legend[c].transparent;
                }
            }
            out.images.push_back(std::move(im));
        } else {
            return fail(lineNo, "unknown directive '" + key + "'");
        }
    }
    if (!haveFormat) return fail(lineNo, "no format line");
    if (out.images.empty()) return fail(lineNo, "no image");

    // Transparent icon pixels must be black in the colour plane so that the
    // mask leaves the screen untouched.
    if (transparentDeclared) {
        // An existing black entry is reused, otherwise one is appended. Sixteen colours that
        // include 000000 pass, sixteen without it fail. This waits until all input is read,
        // because colour lines may also follow an image.
        auto it = std::find(out.palette.begin(), out.palette.end(), kBlack);
        uint8_t black;
        if (it != out.palette.end()) {
            black = uint8_t(it - out.palette.begin());
        } else {
            if (int(out.palette.size()) >= (1 << out.depth))
                return fail(lineNo, "no palette room for the black under transparent pixels");
            black = uint8_t(out.palette.size());
            out.palette.push_back(kBlack);
        }
        for (PixelImage& im : out.images)
            for (size_t i = 0; i < im.index.size(); ++i)
                if (im.transparent[i]) im.index[i] = black;
    }
    out.outputName = stem + (out.format == ImageFormat::Ico ? ".ico" : ".bmp");
    return true;
}

// Relies on what the parser ensures: images of equal height, and indexes that fit the depth.
std::vector<uint8_t> EncodeBmp(const ImageSource& s) {
    int width = 0;
    for (const PixelImage& im : s.images) width += im.width;
    int height = s.images.empty() ? 0 : s.images[0].height;
    uint32_t paletteBytes = 4u << s.depth;
    uint32_t sizeImage = uint32_t(RowBytes(width, s.depth)) * uint32_t(height);
    // File header, info header and palette come before the pixels: 14 + 40 + 64 = 118 at depth 4,
    // and 62 at depth 1.
    uint32_t offBits = 14 + 40 + paletteBytes;

    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offBits + sizeImage);
    Put32(b, 0);
    Put32(b, offBits);
    PutInfoHeader(b, width, height, s.depth, sizeImage);
    PutPalette(b, s);

    // Column x of the strip lies in image k at x - start[k].
    std::vector<int> owner(static_cast<size_t>(width)), local(static_cast<size_t>(width));
    int x0 = 0;
    // With images 16 and 24 wide, strip column 20 belongs to image 1, at its own column 4. Working
    // this out once per column spares a search for each pixel.
    for (size_t k = 0; k < s.images.size(); ++k) {
        for (int x = 0; x < s.images[k].width; ++x) {
            owner[size_t(x0 + x)] = int(k);
            local[size_t(x0 + x)] = x;
        }
        x0 += s.images[k].width;
    }
    PutRows(b, width, height, s.depth, [&](int x, int y) {
        const PixelImage& im = s.images[size_t(owner[size_t(x)])];
        return im.index[size_t(y) * size_t(im.width) + size_t(local[size_t(x)])];
    });
    return b;
}

// The directory at the front needs the size and offset of each image, so the images are encoded
// first and appended after it.
std::vector<uint8_t> EncodeIco(const ImageSource& s) {
    std::vector<std::vector<uint8_t>> data;
    for (const PixelImage& im : s.images) {
        std::vector<uint8_t> d;
        uint32_t xorBytes = uint32_t(RowBytes(im.width, s.depth)) * uint32_t(im.height);
        uint32_t andBytes = uint32_t(RowBytes(im.width, 1)) * uint32_t(im.height);
        // The height is doubled because an icon's header counts colour rows and mask rows
        // together. A 32 x 32 image at depth 4 has 512 bytes of colour and 128 of mask.
        PutInfoHeader(d, im.width, im.height * 2, s.depth, xorBytes + andBytes);
        PutPalette(d, s);
        PutRows(d, im.width, im.height, s.depth,
                [&](int x, int y) { return im.index[size_t(y) * size_t(im.width) + size_t(x)]; });
        // The mask comes after the colour rows, one bit per pixel, with 1 for transparent. Drawing
        // ANDs the mask with the screen and XORs the colour, hence the need for black there.
        PutRows(d, im.width, im.height, 1,
                [&](int x, int y) { return im.transparent[size_t(y) * size_t(im.width) + size_t(x)]; });
        data.push_back(std::move(d));
    }
    std::vector<uint8_t> b;
    Put16(b, 0);
    Put16(b, 1);  // icon
    Put16(b, uint16_t(s.images.size()));
    // The first image starts right after the directory: 6 + 16 * 2 = 38 for two images.
    uint32_t offset = 6 + 16 * uint32_t(s.images.size());
    for (size_t k = 0; k < s.images.size(); ++k) {
        const PixelImage& im = s.images[k];
        // The size field is a single byte, and the format stores 256 as 0.
        b.push_back(uint8_t(im.width == 256 ? 0 : im.width));
        b.push_back(uint8_t(im.height == 256 ? 0 : im.height));
        b.push_back(uint8_t(s.depth >= 8 ? 0 : 1 << s.depth));
        b.push_back(0);
        Put16(b, 1);
        Put16(b, uint16_t(s.depth));
        // Covers the whole image block, with its header and palette, not just the pixels.
        Put32(b, uint32_t(data[k].size()));
        Put32(b, offset);
        offset += uint32_t(data[k].size());
    }
    for (const auto& d : data) b.insert(b.end(), d.begin(), d.end());
    return b;
}

// Returns the number of files written, or -1 with the reason in error.
int BuildImages(const std::string& srcDir, const std::string& outDir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(srcDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".img") files.push_back(it->path());
    if (ec) {
        error = srcDir + ": cannot read the folder";
        return -1;
    }
    // Directory order is unspecified. Sorting makes the build order, and which faulty source is
    // reported first, repeatable.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        error = srcDir + ": no .img sources";
        return -1;
    }

    // Holding all results until the loop ends means a faulty source stops the build before the
    // output folder is touched.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> built;
    for (const fs::path& p : files) {
        std::string text;
        if (!ReadFile(p, text)) {
            error = p.string() + ": cannot read";
            return -1;
        }
        ImageSource src;
        if (!ParseImageSource(text, p.string(), p.stem().string(), src, error)) return -1;
        built.emplace_back(src.outputName, src.format == ImageFormat::Ico ? EncodeIco(src) : EncodeBmp(src));
    }

    fs::create_directories(outDir, ec);
    if (ec) {
        error = outDir + ": cannot create the folder";
        return -1;
    }
    for (const auto& [name, bytes] : built) {
        fs::path target = fs::path(outDir) / name;
        // Written beside the target, so the rename stays within one folder and a failed write
        // leaves the old target in place. This works per file: targets renamed before a later
        // failure stay replaced.
        fs::path tmp = target;
        tmp += ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!out) {
                // Closed before removal, because Windows does not normally delete a file that is
                // still open.
                out.close();
                fs::remove(tmp, ec);
                error = target.string() + ": cannot write";
                return -1;
            }
        }
        // Must come after the block above, whose end closes the stream; an open file cannot
        // normally be renamed on Windows. An existing target is replaced.
        fs::rename(tmp, target, ec);
        if (ec) {
            fs::remove(tmp, ec);
            error = target.string() + ": cannot write";
            return -1;
        }
    }
    return int(built.size());
}

}  // namespace imgbuild
