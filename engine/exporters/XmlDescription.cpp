// The item element and the save that the two XML descriptions share.
#include "engine/exporters/XmlDescription.h"

namespace ornivel {

int SaveXmlDescription(const TXmlDocument& document, const TOutputNames& names, std::string& message) {
  const std::string path = names.DescriptionPath("xml");
  if (document.Save(path)) return 1;
  message = "Unable to save XML '" + path + "'";
  return 0;
}

void AddItemElement(TXmlElement parent, const std::string& elementName, const std::string& itemName,
                    const TItemGeometry& geometry) {
  TXmlElement element = parent.AddChild(elementName);
  element.SetAttribute("name", itemName);
  element.SetAttribute("x", geometry.x);
  element.SetAttribute("y", geometry.y);
  element.SetAttribute("width", geometry.width);
  element.SetAttribute("height", geometry.height);
  if (!geometry.trimmed) return;
  element.SetAttribute("frameX", geometry.frameX);
  element.SetAttribute("frameY", geometry.frameY);
  element.SetAttribute("frameWidth", geometry.frameWidth);
  element.SetAttribute("frameHeight", geometry.frameHeight);
}

}  // namespace ornivel
