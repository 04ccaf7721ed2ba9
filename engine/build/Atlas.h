// TAtlas: one atlas's settings as the project keeps them and a make reads
// them. Editing, saving and loading atlases is the application's; the make
// pipeline (MakePipeline.h) only reads them.
#pragma once

#include <string>
#include <vector>

namespace ornivel {

struct TAtlas {
  // The atlas's display name.
  std::string name;
  // Key of its exporter in the exporter registry (MakeState.h).
  std::string exporterName = "XML";
  // Full path of the description file; its folder and base name also name
  // the page images.
  std::string destinationPath;
  // Largest page side in pixels.
  int size = 512;
  // Pixels kept empty along every page edge.
  int border = 3;
  // Pixels by which every image grows on each side with its edge pixels.
  int bleeding = 0;
  // Pixels kept empty between images and inside the border.
  int spacing = 3;
  // Flags (0 or 1): take files with the extension png; jpg or jpeg.
  int importPNG = 1;
  int importJPEG = 1;
  // The atlas may be split onto several pages, as far as the exporter can
  // describe them (the make reads this one); multiplePagesReal is the user's
  // own choice, which the editor keeps the effective flag in step with.
  int multiplePages = 1;
  int multiplePagesReal = 1;
  // Fully transparent edges are cut from the images, as far as the exporter
  // can describe it (the make reads this one); trimImagesReal is the user's.
  int trimImages = 0;
  int trimImagesReal = 0;
  // Item names carry their source folder's name and "/" in front.
  int prefixItemNames = 0;
  // Image files and folders to take images from, in the order added.
  std::vector<std::string> sourcePaths;
};

}  // namespace ornivel
