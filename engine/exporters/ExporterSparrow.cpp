/*
 * Writes the Sparrow description. A TextureAtlas root names page 0's file, and a page writer adds
 * one SubTexture per item of page 0 while WritePages makes that single page. CommitXmlDescription
 * then puts the document in place together with the page.
 */
#include "engine/exporters/ExporterSparrow.h"

#include "engine/build/Atlas.h"
#include "engine/exporters/PageOutput.h"
#include "engine/exporters/XmlDescription.h"
#include "engine/packer/QuorPacker.h"

namespace ornivel {
namespace {

// Adds a SubTexture for each item of the one page.
class TSubTextureWriter : public TPageWriter {
 public:
  explicit TSubTextureWriter(TXmlElement atlas) : atlas_(atlas) {}

  // Nothing is added per page, because the root already names the only page.
  void BeginPage(int, const std::string&) override {}

  void WriteItem(const TImportedImage& item, const TItemGeometry& geometry) override {
    AddItemElement(atlas_, "SubTexture", item.name, geometry);
  }

 private:
  TXmlElement atlas_;
};

}  // namespace

std::string TExporterSparrow::GetExtension(int forDialog) const {
  return forDialog ? "Sparrow XML File:xml" : "xml";
}

int TExporterSparrow::SaveAtlas(const TAtlas& atlas, const QuorPacker& packer, std::string& message) {
  const std::optional<TOutputNames> names = OutputNamesFor(atlas.destinationPath, message);
  if (!names) return 0;
  TXmlDocument document;

  TAtlasOutput output(*names, "xml");
  TXmlElement root = document.SetRoot("TextureAtlas");
  root.SetAttribute("imagePath", names->PageFileName(0));
  TSubTextureWriter writer(root);
  // A page count of 1 makes only page 0, so items placed on later pages are neither pasted nor
  // listed.
  if (!WritePages(output, packer, 1, atlas.bleeding, writer, message)) return 0;

  return CommitXmlDescription(document, output, message);
}

}  // namespace ornivel
