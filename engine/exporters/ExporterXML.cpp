/*
 * Writes the generic XML description as atlas > sheets > one sheet per page > items > item. The
 * sheet writer adds each page's sheet when WritePages begins that page and sends the page's items
 * into that sheet's items element. CommitXmlDescription puts the document in place with the pages.
 */
#include "engine/exporters/ExporterXML.h"

#include "engine/build/Atlas.h"
#include "engine/exporters/PageOutput.h"
#include "engine/exporters/XmlDescription.h"
#include "engine/packer/QuorPacker.h"

namespace ornivel {
namespace {

// Adds each page's sheet element and its items while the pages are made.
class TSheetWriter : public TPageWriter {
 public:
  // items_ starts as the sheets element only so that it holds a value. WritePages calls BeginPage
  // before any WriteItem of a page, so it is replaced before use.
  explicit TSheetWriter(TXmlElement sheets) : sheets_(sheets), items_(sheets) {}

  void BeginPage(int page, const std::string& pageFileName) override {
    TXmlElement sheet = sheets_.AddChild("sheet");
    sheet.SetAttribute("index", page);
    sheet.SetAttribute("file", pageFileName);
    items_ = sheet.AddChild("items");
  }

  void WriteItem(const TImportedImage& item, const TItemGeometry& geometry) override {
    AddItemElement(items_, "item", item.name, geometry);
  }

 private:
  TXmlElement sheets_;
  TXmlElement items_;
};

}  // namespace

std::string TExporterXML::GetExtension(int forDialog) const {
  return forDialog ? "Generic XML File:xml" : "xml";
}

int TExporterXML::SaveAtlas(const TAtlas& atlas, const QuorPacker& packer, std::string& message) {
  const std::optional<TOutputNames> names = OutputNamesFor(atlas.destinationPath, message);
  if (!names) return 0;
  TXmlDocument document;
  TXmlElement root = document.SetRoot("atlas");
  root.SetAttribute("version", "1.0");
  TXmlElement sheets = root.AddChild("sheets");
  // The total is set from the packer before any page is made; a page that fails later fails the
  // whole make.
  sheets.SetAttribute("total", packer.sheetTotal);

  TAtlasOutput output(*names, "xml");
  TSheetWriter writer(sheets);
  if (!WritePages(output, packer, packer.sheetTotal, atlas.bleeding, writer, message)) return 0;

  return CommitXmlDescription(document, output, message);
}

}  // namespace ornivel
