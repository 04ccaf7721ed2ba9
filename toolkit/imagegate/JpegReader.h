// The one reader of JPEG files: walks the markers once, from the start of
// image to the end of image marker (or the end of the file, where it falls
// within a scan's data) and no further, and builds the copy the image
// library decodes: the tables (but arithmetic conditioning, which serves no
// frame that is decoded), the one frame header and the scans with their
// entropy-coded data, a JFIF segment rebuilt without its thumbnail, the
// Adobe segment that tells CMYK and YCCK apart, and bytes that stand
// between segments, each as the file has it. Exif, colour profiles, IPTC,
// XMP, comments, thumbnails and every other application segment are
// passed over unread. The walk checks structure only: what the decoder's
// warnings about the data mean is JpegDecode.h's to say. The gate over all
// formats is CheckedImage.h.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/imagegate/CheckedImage.h"
#include "toolkit/imagegate/ImageInput.h"

namespace ornivel {

// A JPEG of more scans than this is no image: every scan makes the decoder
// pass over the whole image again, so a few bytes a scan keep it busy for
// minutes.
inline constexpr int kMaxJpegScans = 1000;
// Nor is one whose scans times its pixels pass this: the work of a decode.
inline constexpr std::int64_t kMaxJpegScanPixels = std::int64_t{1} << 31;

// Walks a JPEG from its start of image (the input's first byte). Nothing
// when the file is not whole (a segment cut short, the file ending
// anywhere but within a scan's data), holds no frame header or a second
// one, a frame other than a Huffman-coded
// baseline, extended or progressive one (arithmetic coding, lossless,
// hierarchical), a scan before the frame, a frame of a size IsDecodableSize
// refuses or of sampling factors beyond 1 to 4, a table the decoder does
// not take (a Huffman table of an unknown slot or of more codes than its
// segment holds, a quantisation table of an unknown slot, a restart
// interval of another length), a scan of components the frame lacks or
// names twice, of a precision other than 8 bits or of
// other than 1, 3 or 4 components, a marker the decoder does not take, more
// than kMaxJpegScans scans or more than kMaxJpegScanPixels scans times
// pixels, more entropy-coded data than any encoder makes of its pixels
// (fill bytes and bytes between segments counted with them), or a first
// scan whose entropy-coded data hold fewer bits than the 8 x 8 blocks of
// the components it codes (no encoder writes less: each block's DC
// difference takes a Huffman code of at least one bit).
std::optional<CheckedImage> CheckJpeg(ImageInput& input);

}  // namespace ornivel
