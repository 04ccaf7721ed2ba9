// Moving a shared image toolkit to another path and frame in
// SharedImageToolKits, announced through the "Shared Image Toolkit Changed"
// callback (SharedImageToolKitChangedId). Loading and registering shared
// toolkits is ImageToolKit.h.
#pragma once

#include <memory>
#include <string>

#include "toolkit/image/ImageToolKit.h"

namespace ornivel {

// Registers the toolkit's image under the key of newPath (as given) and
// newFrame and loads that path and frame into the toolkit now registered
// there, which is returned. A toolkit merged away earlier (see below) stands
// for the toolkit at the end of its chain of merges.
// - Another toolkit already registered there takes over every use counted
//   on this toolkit (its entry's, which goes; an unregistered toolkit's own
//   refCount, at least one) and is returned. The toolkit given is merged
//   into it: its pixels go, and its holders' Free and Use count on the
//   returned toolkit's entry, so that the last holder to let go, through
//   either object, releases the pixels.
// - Otherwise this toolkit's entry moves to the new key (an unregistered
//   toolkit is registered there with the uses it counts, at least one).
// Either way the toolkit returned reloads, also when the key is unchanged.
// The callback then fires with object1 the toolkit returned, string1 the
// given toolkit's path before the move, string2 newPath, int1 its Frame
// before the move and int2 newFrame. A failed load leaves the returned
// toolkit without an image, registered all the same. nullptr (and nothing
// fired) only for a toolkit that is nullptr.
std::shared_ptr<QuorImageToolKit> ChangeSharedImageToolKit(
    const std::shared_ptr<QuorImageToolKit>& toolkit, const std::string& newPath, int newFrame);

}  // namespace ornivel
