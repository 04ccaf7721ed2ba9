// What the generic XML and the Sparrow descriptions share beyond the XML
// document itself (toolkit/xml/XmlDocument.h): the item element with its
// geometry attributes and the commit of the document with the pages.
#pragma once

#include <string>

#include "engine/exporters/PageOutput.h"
#include "toolkit/xml/XmlDocument.h"

namespace ornivel {

// Commits the output (TAtlasOutput::Commit) with the document's formatted
// text as its description. 1, or 0 with the page message of the commit or
// "Unable to save XML '<description path>'" when the document gives no text
// or cannot be written.
int CommitXmlDescription(const TXmlDocument& document, TAtlasOutput& output, std::string& message);

// Adds an element with the attributes the generic XML item and the Sparrow
// SubTexture share: name, x, y, width, height and, for a trimmed item only,
// frameX, frameY, frameWidth, frameHeight.
void AddItemElement(TXmlElement parent, const std::string& elementName, const std::string& itemName,
                    const TItemGeometry& geometry);

}  // namespace ornivel
