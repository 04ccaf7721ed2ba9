// What the generic XML and the Sparrow descriptions share beyond the XML
// document itself (toolkit/xml/XmlDocument.h): the item element with its
// geometry attributes and the save under the description's name.
#pragma once

#include <string>

#include "engine/exporters/PageOutput.h"
#include "toolkit/xml/XmlDocument.h"

namespace ornivel {

// Saves the document at names' description path with the extension "xml".
// 1, or 0 with "Unable to save XML '<path>'" when it cannot be written.
int SaveXmlDescription(const TXmlDocument& document, const TOutputNames& names, std::string& message);

// Adds an element with the attributes the generic XML item and the Sparrow
// SubTexture share: name, x, y, width, height and, for a trimmed item only,
// frameX, frameY, frameWidth, frameHeight.
void AddItemElement(TXmlElement parent, const std::string& elementName, const std::string& itemName,
                    const TItemGeometry& geometry);

}  // namespace ornivel
