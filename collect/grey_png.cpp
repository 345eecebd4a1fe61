/*
 * Encodes an 8-bit greyscale image as PNG bytes in memory using libpng. EncodeGreyPng checks the
 * sizes, converts dpi to pixels per metre, and passes an Output record to Encode. Encode sets up
 * libpng with Append as its write callback, so each piece of output libpng produces is appended to
 * the caller's vector. A libpng error, or a failed allocation in Append, long-jumps back to
 * Encode's setjmp, which frees the libpng structures and returns false; EncodeGreyPng then returns
 * nullopt.
 */
#include "collect/grey_png.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <new>

namespace collect {

namespace {

struct Output {
    std::vector<std::uint8_t>* bytes;
    // Set when the vector cannot grow; once it is set, Append calls png_error, which does not
    // return.
    bool failed = false;
};

// libpng reports its own failures by a long jump to the encoder; this
// callback must not let an exception through libpng's C frames either.
void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    try {
        out->bytes->insert(out->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        out->failed = true;
    }
    // png_error long-jumps, so it is called only after the catch block has finished, not from
    // inside it.
    if (out->failed) png_error(png, "out of memory");
}

// Does nothing because the output is a vector in memory, with nothing to flush.
void Flush(png_structp) {}

// No object with a destructor lives in this frame: libpng's errors jump
// back to its setjmp.
bool Encode(Output& out, const std::uint8_t* pixels, int width, int height, png_uint_32 pixelsPerMetre) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Nonzero only when libpng's error handling jumps back here; out.bytes may then hold a partial
    // file, which the caller discards.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, Append, Flush);
    // With 8-bit grey and no interlace, each row is exactly width bytes, which is what the row
    // loop below relies on.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // Rows are written top row first; the size_t product keeps y * width from overflowing int.
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + std::size_t(y) * std::size_t(width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeGreyPng(std::span<const std::uint8_t> pixels, int width, int height,
                                                        double dpi) {
    // The span must hold exactly width * height bytes; for example, a 4 x 3 image needs 12.
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height) || dpi <= 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // An initial capacity estimate only; the vector still grows if the file is larger.
    bytes.reserve(pixels.size() / 2 + 1024);
    Output out{&bytes};
    // For example, 500 dpi / 0.0254 = 19685.04, which rounds to 19685 pixels per metre.
    const auto pixelsPerMetre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
    if (!Encode(out, pixels.data(), width, height, pixelsPerMetre)) return std::nullopt;
    return bytes;
}

}  // namespace collect
