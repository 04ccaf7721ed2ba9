#include "engine/exporters/ExporterLibGDX.h"

#include "engine/build/Atlas.h"
#include "engine/exporters/PageOutput.h"
#include "engine/json/JSONText.h"
#include "engine/packer/QuorPacker.h"
#include "platform/text/TextConvert.h"
#include "platform/text/Utf8Text.h"

namespace ornivel {
namespace {

std::string Pair(int a, int b) { return platform::IntToText(a) + ", " + platform::IntToText(b); }

bool IsLineBreak(char32_t code) { return code == '\n' || code == '\r'; }

// A page or region name as its line holds it: valid UTF-8, and no CR or LF
// that would start a line of its own.
std::string NameLine(const std::string& name) { return platform::ReplaceMalformedUtf8(name, IsLineBreak); }

// Adds each page's header and each placed item's region entry to the text
// as the pages are made.
class TRegionWriter : public TPageWriter {
 public:
  explicit TRegionWriter(std::string& text) : text_(text) {}

  void BeginPage(int page, const std::string& pageFileName) override {
    if (page > 0) Line("");
    Line(NameLine(pageFileName));
    Line("format: RGBA8888");
    Line("filter: Linear,Linear");
    Line("Repeat: none");
  }

  void WriteItem(const TImportedImage& item, const TItemGeometry& geometry) override {
    if (!item.rect) return;
    const TRegionName region = RegionNameOf(item.name);
    // LibGDX readers measure the offset from the bottom edge of the image as
    // loaded, so the y offset is the trim at the bottom.
    const int bottomTrim = item.sourceHeight - item.Y - item.Height;
    Line(NameLine(region.name));
    Line("  rotate: false");
    Line("  xy: " + Pair(geometry.x, geometry.y));
    Line("  size: " + Pair(geometry.width, geometry.height));
    Line("  orig: " + Pair(item.sourceWidth, item.sourceHeight));
    Line("  offset: " + Pair(item.X, bottomTrim));
    Line("  index: " + platform::IntToText(region.index));
  }


 private:
  void Line(const std::string& line) { text_ += line + "\r\n"; }

  std::string& text_;
};

}  // namespace

TRegionName RegionNameOf(const std::string& itemName) {
  TRegionName region{itemName, -1};
  const std::size_t underscore = itemName.rfind('_');
  if (underscore == std::string::npos) return region;
  const std::string_view tail = std::string_view(itemName).substr(underscore + 1);
  if (!IsAllDigits(tail)) return region;
  std::uint32_t value = 0;
  for (char c : tail) {
    if (c < '0' || c > '9') break;
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  const auto index = static_cast<std::int32_t>(value);
  if (index < 0) return region;
  return TRegionName{itemName.substr(0, underscore), index};
}

std::string TExporterLibGDX::GetExtension(int forDialog) const {
  return forDialog ? "LibGDX File:txt" : "txt";
}

int TExporterLibGDX::SaveAtlas(const TAtlas& atlas, const QuorPacker& packer,
                               std::string& message) {
  const std::optional<TOutputNames> names = OutputNamesFor(atlas.destinationPath, message);
  if (!names) return 0;
  TAtlasOutput output(*names, "txt");
  // The data file is known to be writable before any page is made.
  const std::string failure = "Unable to create data file '" + output.descriptionPath() + "'";
  if (!output.OpenDescription()) {
    message = failure;
    return 0;
  }

  std::string text;
  TRegionWriter writer(text);
  if (!WritePages(output, packer, packer.sheetTotal, atlas.bleeding, writer, message)) return 0;
  return output.Commit(text, failure, message);
}

}  // namespace ornivel
