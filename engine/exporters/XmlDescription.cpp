// The item element and the commit that the two XML descriptions share.
#include "engine/exporters/XmlDescription.h"

namespace ornivel {

int CommitXmlDescription(const TXmlDocument& document, TAtlasOutput& output, std::string& message) {
  // The failure text is built once so the same wording reaches message in both cases: when the
  // document gives no text, and when Commit receives it as its failure text.
  const std::string failure = "Unable to save XML '" + output.descriptionPath() + "'";
  const std::optional<std::string> text = document.FormattedText();
  if (!text) {
    message = failure;
    return 0;
  }
  return output.Commit(*text, failure, message);
}

void AddItemElement(TXmlElement parent, const std::string& elementName, const std::string& itemName,
                    const TItemGeometry& geometry) {
  TXmlElement element = parent.AddChild(elementName);
  element.SetAttribute("name", itemName);
  element.SetAttribute("x", geometry.x);
  element.SetAttribute("y", geometry.y);
  element.SetAttribute("width", geometry.width);
  element.SetAttribute("height", geometry.height);
  // Untrimmed items stop here with only name, x, y, width and height. The four frame attributes
  // are written for trimmed items only.
  if (!geometry.trimmed) return;
  element.SetAttribute("frameX", geometry.frameX);
  element.SetAttribute("frameY", geometry.frameY);
  element.SetAttribute("frameWidth", geometry.frameWidth);
  element.SetAttribute("frameHeight", geometry.frameHeight);
}

}  // namespace ornivel
