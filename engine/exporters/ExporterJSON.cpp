#include "engine/exporters/ExporterJSON.h"

#include <memory>

#include "engine/build/Atlas.h"
#include "engine/exporters/PageOutput.h"
#include "engine/json/JSONValue.h"
#include "engine/packer/QuorPacker.h"

namespace ornivel {
namespace {

// Fills one slot of the page array per page and one member of its "items"
// object per page item while the pages are made.
class TPageObjectWriter : public TPageWriter {
 public:
  explicit TPageObjectWriter(std::shared_ptr<TJSONArray> pages) : pages_(std::move(pages)) {}

  void BeginPage(int page, const std::string& pageFileName) override {
    auto pageObject = std::make_shared<TJSONObject>();
    pageObject->SetByName("file", TJSONString::Create(pageFileName));
    pages_->SetByIndex(page, pageObject);
    items_ = std::make_shared<TJSONObject>();
    pageObject->SetByName("items", items_);
  }

  void WriteItem(const TImportedImage& item, const TItemGeometry& geometry) override {
    // The item object takes its place under the name first and its members
    // after, so a second item of the same name keeps the first one's place.
    auto itemObject = std::make_shared<TJSONObject>();
    items_->SetByName(std::string_view(item.name), itemObject);
    SetNumber(*itemObject, "x", geometry.x);
    SetNumber(*itemObject, "y", geometry.y);
    SetNumber(*itemObject, "width", geometry.width);
    SetNumber(*itemObject, "height", geometry.height);
    if (!geometry.trimmed) return;
    SetNumber(*itemObject, "frameX", geometry.frameX);
    SetNumber(*itemObject, "frameY", geometry.frameY);
    SetNumber(*itemObject, "frameWidth", geometry.frameWidth);
    SetNumber(*itemObject, "frameHeight", geometry.frameHeight);
  }

 private:
  static void SetNumber(TJSONObject& object, std::string_view key, int value) {
    object.SetByName(key, TJSONNumber::Create(value));
  }

  std::shared_ptr<TJSONArray> pages_;
  std::shared_ptr<TJSONObject> items_;
};

}  // namespace

std::string TExporterJSON::GetExtension(int forDialog) const {
  return forDialog ? "Generic JSON File:json" : "json";
}

int TExporterJSON::SaveAtlas(const TAtlas& atlas, const QuorPacker& packer, std::string& message) {
  const std::optional<TOutputNames> names = OutputNamesFor(atlas.destinationPath, message);
  if (!names) return 0;
  auto pages = TJSONArray::Create(packer.sheetTotal);

  TAtlasOutput output(*names, "json");
  TPageObjectWriter writer(pages);
  if (!WritePages(output, packer, packer.sheetTotal, atlas.bleeding, writer, message)) return 0;

  return output.Commit(pages->ToSource(0), "Unable to save JSON '" + output.descriptionPath() + "'", message);
}

}  // namespace ornivel
