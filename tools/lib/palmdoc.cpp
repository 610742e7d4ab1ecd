#include "tools/lib/palmdoc.h"

#include <algorithm>

namespace kelvar_tools {

namespace {

// Bytes that the decoder would read as a token other than a plain literal.
bool NeedsRun(uint8_t b) {
    return (b >= 0x01 && b <= 0x08) || b >= 0x80;
}

class Matcher {
public:
    Matcher(const uint8_t* data, size_t size)
        : data_(data),
          size_(size),
          prev_(size, -1),
          head_(Buckets(size), -1),
          mask_(unsigned(head_.size()) - 1) {}

    // Adds every position below `upTo` to the chains.
    void InsertUpTo(size_t upTo) {
        for (; inserted_ < upTo && inserted_ + 2 < size_; ++inserted_) {
            const unsigned h = Hash(inserted_);
            prev_[inserted_] = head_[h];
            head_[h] = static_cast<int>(inserted_);
        }
        if (inserted_ < upTo) inserted_ = upTo;
    }

    // Longest match at pos; returns its length (0 if below the minimum).
    int Find(size_t pos, int* distance) {
        InsertUpTo(pos);
        if (pos + kPalmDocMinMatch > size_) return 0;
        const int maxLen = static_cast<int>(std::min<size_t>(kPalmDocMaxMatch, size_ - pos));
        int best = 0;
        for (int cand = head_[Hash(pos)]; cand >= 0; cand = prev_[cand]) {
            const int d = static_cast<int>(pos) - cand;
            if (d <= 0) continue;  // inserted ahead by a literal run's look-ahead
            if (d > kPalmDocWindow) break;
            int len = 0;
            while (len < maxLen && data_[cand + len] == data_[pos + len]) ++len;
            if (len > best) {
                best = len;
                *distance = d;
                if (best == maxLen) break;
            }
        }
        return best >= kPalmDocMinMatch ? best : 0;
    }

private:
    // Chains hold every earlier position with the same hash and candidates
    // are compared byte by byte, so the hash only affects speed.
    // A short text gets a table near its size, not one for the longest.
    static size_t Buckets(size_t size) {
        size_t n = 256;
        while (n < size && n < (size_t(1) << 14)) n <<= 1;
        return n;
    }
    unsigned Hash(size_t p) const {
        return ((data_[p] << 8) ^ (data_[p + 1] << 4) ^ data_[p + 2] ^ (data_[p] >> 6)) & mask_;
    }

    const uint8_t* data_;
    size_t size_;
    std::vector<int> prev_;
    std::vector<int> head_;
    unsigned mask_;
    size_t inserted_ = 0;
};

bool IsSpacePair(const uint8_t* data, size_t size, size_t pos) {
    return data[pos] == 0x20 && pos + 1 < size && data[pos + 1] >= 0x40 && data[pos + 1] <= 0x7F;
}

}  // namespace

std::vector<uint8_t> PalmDocCompress(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size);
    Matcher matcher(data, size);
    size_t i = 0;
    while (i < size) {
        int distance = 0;
        const int len = matcher.Find(i, &distance);
        if (len > 0) {
            const unsigned v =
                0x8000u | (static_cast<unsigned>(distance) << 3) | static_cast<unsigned>(len - 3);
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v & 0xFF));
            i += len;
            continue;
        }
        if (IsSpacePair(data, size, i)) {
            out.push_back(static_cast<uint8_t>(data[i + 1] ^ 0x80));
            i += 2;
            continue;
        }
        if (!NeedsRun(data[i])) {
            out.push_back(data[i]);
            ++i;
            continue;
        }
        // A literal run: take the byte, then further bytes while nothing
        // better starts there; a plain byte joins only when it lets the run
        // swallow an escaped byte right after it.
        size_t end = i + 1;
        while (end < size && end - i < 8) {
            int d;
            if (matcher.Find(end, &d) > 0 || IsSpacePair(data, size, end)) break;
            if (NeedsRun(data[end])) {
                ++end;
                continue;
            }
            if (end - i + 2 <= 8 && end + 1 < size && NeedsRun(data[end + 1]) &&
                matcher.Find(end + 1, &d) == 0) {
                end += 2;
                continue;
            }
            break;
        }
        out.push_back(static_cast<uint8_t>(end - i));
        out.insert(out.end(), data + i, data + end);
        i = end;
    }
    return out;
}

bool PalmDocDecompress(const std::vector<uint8_t>& packed, size_t expected, std::vector<uint8_t>* out) {
    out->clear();
    size_t i = 0;
    const size_t n = packed.size();
    while (i < n && out->size() < expected) {
        const uint8_t t = packed[i++];
        if (t == 0 || (t >= 0x09 && t <= 0x7F)) {
            out->push_back(t);
        } else if (t <= 0x08) {
            if (i + t > n) return false;
            for (int k = 0; k < t && out->size() < expected; ++k) out->push_back(packed[i + k]);
            i += t;
        } else if (t <= 0xBF) {
            if (i >= n) return false;
            const unsigned v = (static_cast<unsigned>(t) << 8) | packed[i++];
            const size_t d = (v >> 3) & 0x7FF;
            const int len = static_cast<int>(v & 7) + 3;
            if (d == 0 || d > out->size()) return false;
            for (int k = 0; k < len && out->size() < expected; ++k) out->push_back((*out)[out->size() - d]);
        } else {
            out->push_back(0x20);
            if (out->size() < expected) out->push_back(t ^ 0x80);
        }
    }
    return i == n && out->size() == expected;
}

}  // namespace kelvar_tools
