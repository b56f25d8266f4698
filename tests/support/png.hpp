// Reads the PNG pictures that rsvg-convert writes (8-bit RGBA or RGB, not
// interlaced) into pixels, so that tests can look at the colours a renderer
// drew. The deflate decoder is the plain one of the format's description.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top first, four bytes a pixel
    // The pixel at (x, y), y down; transparent black outside the picture.
    struct Pixel {
        int r = 0, g = 0, b = 0, a = 0;
    };
    Pixel at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {};
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

namespace pngdetail {

class Inflater {
public:
    Inflater(const uint8_t* data, size_t size) : in_(data), size_(size) {}

    bool run(std::vector<uint8_t>& out) {
        for (;;) {
            int last = bits(1);
            int type = bits(2);
            if (failed_) return false;
            if (type == 0) {
                bit_ = 0;  // to the next byte
                if (pos_ + 4 > size_) return false;
                unsigned len = in_[pos_] | in_[pos_ + 1] << 8;
                pos_ += 4;
                if (pos_ + len > size_) return false;
                out.insert(out.end(), in_ + pos_, in_ + pos_ + len);
                pos_ += len;
            } else if (type == 1 || type == 2) {
                Huffman lit, dist;
                if (type == 1) fixedTables(lit, dist);
                else if (!dynamicTables(lit, dist)) return false;
                if (!codes(lit, dist, out)) return false;
            } else {
                return false;
            }
            if (last) return !failed_;
        }
    }

private:
    struct Huffman {
        std::vector<short> count = std::vector<short>(16, 0);
        std::vector<short> symbol;
        void build(const short* lengths, int n) {
            std::fill(count.begin(), count.end(), 0);
            for (int i = 0; i < n; ++i) ++count[lengths[i]];
            std::vector<short> offs(16, 0);
            for (int len = 1; len < 15; ++len) offs[len + 1] = static_cast<short>(offs[len] + count[len]);
            symbol.assign(static_cast<size_t>(n), 0);
            for (int i = 0; i < n; ++i)
                if (lengths[i]) symbol[static_cast<size_t>(offs[lengths[i]]++)] = static_cast<short>(i);
        }
    };

    int bits(int need) {
        int value = 0;
        for (int i = 0; i < need; ++i) {
            if (pos_ >= size_) {
                failed_ = true;
                return 0;
            }
            value |= ((in_[pos_] >> bit_) & 1) << i;
            if (++bit_ == 8) {
                bit_ = 0;
                ++pos_;
            }
        }
        return value;
    }

    int decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= bits(1);
            if (failed_) return -1;
            int count = h.count[static_cast<size_t>(len)];
            if (code - count < first) return h.symbol[static_cast<size_t>(index + (code - first))];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }

    static void fixedTables(Huffman& lit, Huffman& dist) {
        short lengths[288];
        int i = 0;
        for (; i < 144; ++i) lengths[i] = 8;
        for (; i < 256; ++i) lengths[i] = 9;
        for (; i < 280; ++i) lengths[i] = 7;
        for (; i < 288; ++i) lengths[i] = 8;
        lit.build(lengths, 288);
        for (i = 0; i < 30; ++i) lengths[i] = 5;
        dist.build(lengths, 30);
    }

    bool dynamicTables(Huffman& lit, Huffman& dist) {
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        int nlen = bits(5) + 257, ndist = bits(5) + 1, ncode = bits(4) + 4;
        if (failed_ || nlen > 286 || ndist > 30) return false;
        short lengths[320] = {};
        for (int i = 0; i < ncode; ++i) lengths[order[i]] = static_cast<short>(bits(3));
        Huffman lencode;
        lencode.build(lengths, 19);
        int index = 0;
        while (index < nlen + ndist) {
            int symbol = decode(lencode);
            if (symbol < 0) return false;
            if (symbol < 16) {
                lengths[index++] = static_cast<short>(symbol);
                continue;
            }
            short len = 0;
            int repeat;
            if (symbol == 16) {
                if (index == 0) return false;
                len = lengths[index - 1];
                repeat = 3 + bits(2);
            } else if (symbol == 17) {
                repeat = 3 + bits(3);
            } else {
                repeat = 11 + bits(7);
            }
            if (index + repeat > nlen + ndist) return false;
            while (repeat--) lengths[index++] = len;
        }
        lit.build(lengths, nlen);
        dist.build(lengths + nlen, ndist);
        return !failed_;
    }

    bool codes(const Huffman& lit, const Huffman& dist, std::vector<uint8_t>& out) {
        static const short lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const short lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const short dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const short dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int symbol = decode(lit);
            if (symbol < 0) return false;
            if (symbol < 256) {
                out.push_back(static_cast<uint8_t>(symbol));
                continue;
            }
            if (symbol == 256) return true;
            symbol -= 257;
            if (symbol >= 29) return false;
            int len = lbase[symbol] + bits(lext[symbol]);
            int d = decode(dist);
            if (d < 0 || d >= 30) return false;
            size_t distance = static_cast<size_t>(dbase[d] + bits(dext[d]));
            if (failed_ || distance > out.size()) return false;
            for (int i = 0; i < len; ++i) out.push_back(out[out.size() - distance]);
        }
    }

    const uint8_t* in_;
    size_t size_;
    size_t pos_ = 0;
    int bit_ = 0;
    bool failed_ = false;
};

inline uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

}  // namespace pngdetail

// The picture in a PNG file's bytes; false for anything this reader does
// not take.
inline bool decodePng(const std::string& file, Picture& picture) {
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    size_t pos = 8;
    int depth = 0, colour = 0, interlace = 0;
    std::vector<uint8_t> compressed;
    while (pos + 12 <= file.size()) {
        const uint32_t len = pngdetail::be32(data + pos);
        const std::string type = file.substr(pos + 4, 4);
        if (pos + 12 + len > file.size()) return false;
        const uint8_t* body = data + pos + 8;
        if (type == "IHDR") {
            picture.width = static_cast<int>(pngdetail::be32(body));
            picture.height = static_cast<int>(pngdetail::be32(body + 4));
            depth = body[8];
            colour = body[9];
            interlace = body[12];
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), body, body + len);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + len;
    }
    if (depth != 8 || (colour != 6 && colour != 2) || interlace != 0 || compressed.size() < 2) return false;
    std::vector<uint8_t> raw;
    pngdetail::Inflater inflater(compressed.data() + 2, compressed.size() - 2);  // past the zlib header
    if (!inflater.run(raw)) return false;
    const size_t channels = colour == 6 ? 4 : 3;
    const size_t w = static_cast<size_t>(picture.width), h = static_cast<size_t>(picture.height);
    const size_t stride = w * channels;
    if (raw.size() < h * (stride + 1)) return false;
    std::vector<uint8_t> rows(h * stride);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* src = &raw[y * (stride + 1) + 1];
        uint8_t* row = &rows[y * stride];
        const uint8_t* up = y ? &rows[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= channels ? row[i - channels] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= channels ? up[i - channels] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: {
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: return false;
            }
            row[i] = static_cast<uint8_t>(src[i] + predicted);
        }
    }
    picture.rgba.assign(w * h * 4, 255);
    for (size_t i = 0; i < w * h; ++i)
        for (size_t k = 0; k < channels; ++k) picture.rgba[i * 4 + k] = rows[i * channels + k];
    return true;
}

}  // namespace testsupport
