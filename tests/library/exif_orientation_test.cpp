/*
 * Checks how picture headers are read, mostly on JPEG and PNG bytes assembled in memory, with
 * fixture files as a cross-check. The builders nest: a TIFF block with one IFD goes behind the
 * Exif mark, and that body goes into an APP1 segment of a small JPEG. Tests then spoil one field
 * at one of these levels. Unreadable orientation data must give 1, the upright value, and an
 * unreadable size must give no value, in neither case an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/exif_orientation.h"
#include "test_support.h"

namespace quillmar {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, std::uint32_t v, bool little) {
  if (little) {
    out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  } else {
    out.insert(out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
  }
}

// Both halves follow the same flag: 0x12345678 is written 78 56 34 12 when little and 12 34 56 78
// otherwise.
void put32(Bytes& out, std::uint32_t v, bool little) {
  if (little) {
    put16(out, v & 0xFFFF, true);
    put16(out, v >> 16, true);
  } else {
    put16(out, v >> 16, false);
    put16(out, v & 0xFFFF, false);
  }
}

struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};

// A TIFF block with IFD0 at offset 8 holding `entries`; SHORT values sit in
// the first two bytes of the value field, as cameras write them.
Bytes tiff(bool little, const std::vector<Entry>& entries, std::uint32_t nextIfd = 0) {
  Bytes out = little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
  put16(out, 42, little);
  // Two order bytes, the 42 and this four-byte field make 8, so the IFD starts right behind it.
  put32(out, 8, little);
  put16(out, static_cast<std::uint32_t>(entries.size()), little);
  for (const Entry& e : entries) {
    put16(out, e.tag, little);
    put16(out, e.type, little);
    put32(out, e.count, little);
    // The two zero bytes keep each entry at 12 bytes. In big-endian order a SHORT 6 is 00 06 00 00
    // while a LONG 6 is 00 00 00 06, so a reader that takes the whole field as one number fails on
    // it.
    if (e.type == 3) {
      put16(out, e.value, little);
      put16(out, 0, little);
    } else {
      put32(out, e.value, little);
    }
  }
  put32(out, nextIfd, little);
  return out;
}

// JPEG lengths are big-endian in both TIFF byte orders. They count their own two bytes but not the
// marker, hence size + 2, which limits a body to 65,533 bytes.
void segment(Bytes& out, std::uint8_t marker, const Bytes& body) {
  out.insert(out.end(), {0xFF, marker});
  put16(out, static_cast<std::uint32_t>(body.size() + 2), false);
  out.insert(out.end(), body.begin(), body.end());
}

// Offsets inside the TIFF block count from its own first byte, not from the Exif mark put before
// it here.
Bytes exifBody(const Bytes& tiffBlock) {
  Bytes body = {'E', 'x', 'i', 'f', 0, 0};
  body.insert(body.end(), tiffBlock.begin(), tiffBlock.end());
  return body;
}

// SOI, a JFIF APP0, the given APP1 bodies, a 3 x 2 baseline frame, SOS, EOI.
Bytes jpeg(const std::vector<Bytes>& app1Bodies, std::uint16_t width = 3,
           std::uint16_t height = 2) {
  Bytes out = {0xFF, 0xD8};
  segment(out, 0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  for (const Bytes& body : app1Bodies) segment(out, 0xE1, body);
  // A frame starts with the sample precision, and height comes before width.
  Bytes frame = {8};
  put16(frame, height, false);
  put16(frame, width, false);
  frame.insert(frame.end(), {1, 1, 0x11, 0});
  segment(out, 0xC0, frame);
  segment(out, 0xDA, {1, 1, 0, 0, 63, 0});
  out.insert(out.end(), {0x12, 0x34, 0xFF, 0xD9});
  return out;
}

Bytes oriented(int value, bool little) {
  // Another tag comes first, so the reader has to step over an entry to reach the orientation at
  // 0x0112.
  return jpeg({exifBody(tiff(little, {{0x010F, 2, 4, 0}, {0x0112, 3, 1, std::uint32_t(value)}}))});
}

TEST(ExifOrientation, EveryValueInBothByteOrders) {
  for (const bool little : {true, false}) {
    for (int value = 1; value <= 8; ++value) {
      SCOPED_TRACE(std::to_string(value) + (little ? " II" : " MM"));
      EXPECT_EQ(exifOrientation(oriented(value, little)), value);
    }
  }
}

// The picture fixtures, as an outside writer made them.
TEST(ExifOrientation, FixtureFiles) {
  for (int value = 1; value <= 8; ++value) {
    SCOPED_TRACE(value);
    const std::string text =
        test::readBytes(test::corpusFile("../pictures/oriented-" + std::to_string(value) + ".jpg"));
    const Bytes bytes(text.begin(), text.end());
    EXPECT_EQ(exifOrientation(bytes), value);
    // The size is the same for all eight values because it is the stored one, before any turning.
    EXPECT_EQ(headerPixelSize(bytes), (PixelSize{48, 32}));
  }
}

TEST(ExifOrientation, ExifAfterAnXmpBlockAndFillBytes) {
  // XMP also travels in APP1, so the marker alone does not prove Exif: the reader has to look at
  // the start of the body and go on to the next segment.
  Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 0};
  Bytes bytes = jpeg({xmp, exifBody(tiff(false, {{0x0112, 3, 1, 6}}))});
  EXPECT_EQ(exifOrientation(bytes), 6);
  bytes.insert(bytes.begin() + 2, {0xFF, 0xFF});  // fill bytes before APP0
  EXPECT_EQ(exifOrientation(bytes), 6);
}

// Everything that is not a readable tag leaves the picture as stored.
TEST(ExifOrientation, MalformedBlocksGiveUpright) {
  const Bytes good = oriented(6, true);
  struct Row {
    const char* name;
    Bytes bytes;
  };
  Bytes noSoi = good;
  // The file now opens with EOI instead of SOI. The Exif block behind it is intact but must not be
  // used.
  noSoi[1] = 0xD9;
  Bytes longSegment = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f', 0, 0};
  // The last row gives its own IFD as the next one, so a reader that followed such links without a
  // limit would never return.
  const Row rows[] = {
      {"empty", {}},
      {"not a jpeg", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
      {"no SOI", noSoi},
      {"segment longer than the file", longSegment},
      {"segment length below 2", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xD9}},
      {"no exif", jpeg({})},
      {"value 0", jpeg({exifBody(tiff(true, {{0x0112, 3, 1, 0}}))})},
      {"value 9", jpeg({exifBody(tiff(true, {{0x0112, 3, 1, 9}}))})},
      {"LONG instead of SHORT", jpeg({exifBody(tiff(true, {{0x0112, 4, 1, 6}}))})},
      {"two values", jpeg({exifBody(tiff(true, {{0x0112, 3, 2, 6}}))})},
      {"bad byte order mark", [] {
         Bytes t = tiff(true, {{0x0112, 3, 1, 6}});
         t[0] = t[1] = 'X';
         return jpeg({exifBody(t)});
       }()},
      {"IFD offset outside", [] {
         Bytes t = tiff(true, {{0x0112, 3, 1, 6}});
         // The little-endian offset in bytes 4 to 7 becomes 0x7F0000F0, far past the end but still
         // positive as a signed number.
         t[4] = 0xF0;
         t[7] = 0x7F;
         return jpeg({exifBody(t)});
       }()},
      {"entry count past the end", [] {
         Bytes t = tiff(false, {{0x010F, 2, 4, 0}});
         t[8] = 0x01;  // 300 entries announced, one present
         t[9] = 0x2C;
         return jpeg({exifBody(t)});
       }()},
      {"next IFD points back at IFD0", jpeg({exifBody(tiff(true, {{0x010F, 2, 4, 0}}, 8))})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(exifOrientation(row.bytes), 1);
  }
  // Every truncation of a good file is read without going past its end.
  for (std::size_t n = 0; n < good.size(); ++n) {
    // A cut before the tag is complete gives 1 and a later one gives 6; another value would mean
    // that bytes were misread.
    const int value = exifOrientation(std::span(good).first(n));
    EXPECT_TRUE(value == 1 || value == 6) << n;
  }
}

TEST(ExifOrientation, SwappedSides) {
  // Values 5 to 8 turn the picture by a quarter, so width and height trade places. 0 and 9 lie
  // outside the valid range and swap nothing.
  for (int value = 0; value <= 9; ++value)
    EXPECT_EQ(orientationSwapsSides(value), value >= 5 && value <= 8) << value;
}

TEST(HeaderPixelSize, JpegFrameAndPngHeader) {
  EXPECT_EQ(headerPixelSize(jpeg({}, 4000, 3000)), (PixelSize{4000, 3000}));
  EXPECT_EQ(headerPixelSize(oriented(6, false)), (PixelSize{3, 2}));  // stored, not upright

  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  put32(png, 5000, false);
  put32(png, 3300, false);
  // The bytes end here without the chunk's CRC, so the size has to be readable from the header
  // fields alone.
  png.insert(png.end(), {8, 6, 0, 0, 0});
  EXPECT_EQ(headerPixelSize(png), (PixelSize{5000, 3300}));

  Bytes zeroPng = png;
  zeroPng[16] = zeroPng[17] = zeroPng[18] = zeroPng[19] = 0;
  Bytes truncatedFrame = jpeg({}, 4000, 3000);
  // Scan bytes and EOI take 4 bytes and the SOS segment 10, so the fifteenth removed is the last
  // byte of SOF0. Both sides are still present, yet an incomplete frame gives no size.
  truncatedFrame.resize(truncatedFrame.size() - 15);  // ends inside SOF0
  for (const Bytes& bad : {zeroPng, jpeg({}, 0, 3000), truncatedFrame, Bytes{'B', 'M', 0, 0}})
    EXPECT_EQ(headerPixelSize(bad), std::nullopt);
}

}  // namespace
}  // namespace quillmar
