// The make pipeline: collects the current atlas's images, trims, bleeds and
// packs them, hands the layout to the atlas's exporter and words the outcome
// the user sees; plus the checks the editor and "Make All" run first. Works
// on the shared state of MakeState.h. The packer is engine/packer, the
// formats engine/exporters.
//
// Calling order. "Make This": CollectImages, then BuildAtlas when that
// succeeded, then FreeImages whatever happened. "Make All", per atlas as
// currentAtlas: ValidateAtlas, CollectImages, BuildAtlas, each only after the
// one before succeeded, then FreeImages.
#pragma once

#include <string>

#include "engine/build/Atlas.h"
#include "engine/build/ImportedImage.h"

namespace ornivel {

// Begins a make of the current atlas: first settles what an earlier make of
// it left when it was cut short (SettleAtlasLeftovers, OutputNames.h),
// failing with "Unable to remove '<record path>'" when that record stays;
// then loads every image the current atlas's source paths name into
// importedImages, in source-path order; a folder gives its image files
// directly inside it (no sub-folders) in sorted name order; an entry that
// is a device, pipe or socket is no image file and is passed over. 1 when
// at least one image was collected. 0 with the message set at the first
// source path that names nothing, a single file of a type the atlas does not
// import, a folder that cannot be listed or an image that cannot be loaded,
// or when nothing was collected. The images collected before a failure stay
// in the list until FreeImages. The files are read and measured on worker
// threads, one per core; the records still enter the list in the order
// above, and a failure is reported at the same path as by a load of one
// file after another (no file after it is reported or kept).
// The images are collected for a make of the current atlas, within its
// budget (makeBudget, made here): every file is first read, checked and
// measured (trimmed, when the atlas trims) without keeping its pixels, and
// the make's plan is made from the layout of those sizes (makePlan,
// MakePlan.h). When they cannot be placed, nothing is decoded (the pack then
// fails as it would); else every image is decoded, its pixels kept where the
// plan keeps them: in the order of their pages while they leave room for
// the pages in work (the others are decoded again by their page). An image that
// no page can place (a side, after trimming when the atlas trims, beyond the
// largest page's usable side, bleeding aside) is measured and let go (a
// record marked tooLarge); trimmed records are marked trimmedOnLoad.
// ImportedImage.h says what each record holds when.
int CollectImages(std::string& message);

// Makes the current atlas from importedImages: 1 with the message
// "Success!"; 0 with "Failed: " + the reason, or "Failed!" without one.
int BuildAtlas(std::string& message);

// Trims and bleeds importedImages as the atlas asks, orders them by trimmed
// area (largest first, equal areas in collection order), places them on the
// smallest square power-of-two page up to atlas.size and gives the layout to
// the atlas's exporter; the layout is the one the collection's plan found
// for the same sizes, when there is one not packed yet. The exporter's
// SaveAtlas result, or 0 with the message set; nothing is written before the
// exporter runs. An image that
// cannot be bled (no memory for its larger canvas) keeps its pixels and
// fails the make with "Unable to create image '<item name>'". A format that
// describes one page only is packed with splitting off. A record that
// CollectImages let go as too large fails the layout with "Not enough space,
// increase the size!", as the image itself would; records it trimmed
// already are not trimmed again. A record whose pixels were not kept is
// placed at its measured size (plus the bleed) and bled by its page.
int PackAtlas(const TAtlas& atlas, std::string& message);

// Lets go of every image of importedImages (OnFree) and empties the list.
void FreeImages();

// The check "Make All" runs before collecting: 1 when the current atlas can
// be made, else 0 with the message of the first rule that fails.
int ValidateAtlas(std::string& message);

// 1 when a destination path can name a make's outputs: it is not empty,
// does not name an existing folder and ends in a file name ("out/" does not).
int IsUsableDestination(const std::string& path);

// The make's own check of its destination, with its one text: 1 when
// IsUsableDestination(path), else 0 with message "Invalid destination path".
// "Make All"'s ValidateAtlas states the same rule as "Invalid destination".
int CheckDestinationPath(const std::string& path, std::string& message);

// 1 when the current atlas has at least one source path.
int HasSourcePaths();

// 1 when the path's extension (any case) is the one of the current atlas's
// exporter; with no such exporter, 1 for any non-empty extension.
int DestinationExtensionMatches(const std::string& path);

// 1 when the path's extension (any case) is one the current atlas imports:
// png, or jpg and jpeg.
int IsImageFile(const std::string& path);

// The item name of an image file: its base name (its whole file name after
// the last "/" without the extension, "\" included: "a\icon.png" gives
// "a\icon"), with the base name of its folder and "/" in front when the
// current atlas asks for the prefix and the folder has a name
// ("art/icons.hd/ok.png" gives "icons/ok").
std::string ItemNameFromPath(const std::string& path);

// The text of an image file that cannot be loaded, at collection or when
// its page decodes it again: "Couldn't open source path '" + path + "'".
std::string CouldNotOpenSourcePath(const std::string& path);

// -1, 0 or 1 as a's Area is smaller than, equal to or larger than b's.
int CompareImagesByArea(const TImportedImage& a, const TImportedImage& b);

}  // namespace ornivel
